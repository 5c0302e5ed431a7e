#pragma once
// A compact description of what a picture looks like, compared with another
// one as a distance: 0 for identical pictures, small for a resized,
// recompressed or slightly cropped copy, large for unrelated pictures, never
// above 2. It joins the picture's coarse layout (the low-frequency cosine
// transform of a 32 × 32 luma thumbnail, without its mean) with its colours (a
// soft 4 × 4 × 4 RGB histogram, square-rooted), and the whole vector has unit
// length, so the Euclidean distance of two prints lies in [0, 2].
// A plain value, safe to share between threads.

#include "VornKit/Vision/VornImage.h"

#include <vector>

namespace vorn {

class VornFeaturePrint {
 public:
  // Nothing to compare for an empty image: the caller reports that.
  static VornFeaturePrint compute(const VornImage& image);

  // Euclidean distance; throws VornVisionError when the two prints were made
  // by different versions of the print (their lengths differ).
  float distance(const VornFeaturePrint& other) const;

  const std::vector<float>& values() const { return values_; }
  bool isEmpty() const { return values_.empty(); }

  friend bool operator==(const VornFeaturePrint&, const VornFeaturePrint&) = default;

 private:
  std::vector<float> values_;
};

}  // namespace vorn
