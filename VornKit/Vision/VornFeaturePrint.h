#pragma once
// A compact description of what a picture looks like, compared with another
// one as a distance: 0 for identical pictures, small for a resized,
// recompressed, slightly cropped or brightened copy, large for unrelated
// pictures, never above 2. It joins three views of a small thumbnail:
//   - layout: the low-frequency cosine transform of a 32 × 32 luma thumbnail
//     without its mean (where the picture is light and dark);
//   - edges: a histogram of gradient directions, weighted by strength, in
//     each cell of a 4 × 4 grid over a 64 × 64 luma thumbnail (what the
//     picture's shapes are, and roughly where; a crop moves them by a
//     fraction of a cell);
//   - colours: a soft 4 × 4 × 4 RGB histogram, taken after the picture's
//     mean luma has been moved to mid-grey (which colours, whatever the
//     exposure).
// Each view is scaled to unit length and weighted, and the whole vector has
// unit length. The distance is the Euclidean distance times a calibration
// factor (measured on photos and their copies, so that copies fall well below
// 0.55 and distinct photos of the same kind of scene well above), at most 2.
// A plain value, safe to share between threads.

#include "VornKit/Vision/VornImage.h"

#include <vector>

namespace vorn {

class VornFeaturePrint {
 public:
  // How far apart two prints are for each unit of Euclidean distance.
  static constexpr float distanceScale = 1.6f;

  // Nothing to compare for an empty image: the caller reports that.
  static VornFeaturePrint compute(const VornImage& image);
  // A print from values kept earlier (or made up by a test), taken as they are.
  static VornFeaturePrint fromValues(std::vector<float> values);

  // Throws VornVisionError when the two prints were made by different
  // versions of the print (their lengths differ).
  float distance(const VornFeaturePrint& other) const;

  const std::vector<float>& values() const { return values_; }
  bool isEmpty() const { return values_.empty(); }

  friend bool operator==(const VornFeaturePrint&, const VornFeaturePrint&) = default;

 private:
  std::vector<float> values_;
};

}  // namespace vorn
