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
//
// Pictures whose look the three views cannot tell apart are no photos: a
// picture with transparent parts (an icon: its shape may lie in its alpha
// alone), a tiny one (too few pixels to see a scene in), a flat one (hardly
// any light and dark). Their prints keep a small copy of the picture as it
// is seen, transparency included, and such a picture lies within reach of
// another only as a copy of it, when the two small copies agree nearly pixel
// for pixel; its distance then grows with their difference up to
// `copyDistance`, and is `unrelatedDistance` otherwise. Different icons are
// never similar photos, whatever their views say. Transparent parts are
// seen over mid-grey, so that a dark shape and a light one both stand out.
// A plain value, safe to share between threads.

#include "VornKit/Vision/VornImage.h"

#include <cstdint>
#include <optional>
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

  // The distance at which a picture whose look the views cannot tell apart
  // lies from any picture it is no copy of, and the farthest it lies from a
  // copy.
  static constexpr float unrelatedDistance = 2.0f;
  static constexpr float copyDistance = 0.1f;
  // Sides of the small copy kept for such pictures, and how far two copies
  // may differ to count as one picture: their root-mean-square difference
  // and their largest difference in any value, in levels of 255.
  static constexpr int appearanceSide = 32;
  static constexpr double appearanceRmsTolerance = 6.0;
  static constexpr int appearanceMaximumTolerance = 48;

  // Throws VornVisionError when the two prints were made by different
  // versions of the print (their lengths differ).
  float distance(const VornFeaturePrint& other) const;

  const std::vector<float>& values() const { return values_; }
  bool isEmpty() const { return values_.empty(); }
  // Transparent, tiny or flat: compared by its small copy alone.
  bool lacksDetail() const { return lacksDetail_; }

  friend bool operator==(const VornFeaturePrint&, const VornFeaturePrint&) = default;

 private:
  // The root-mean-square difference of the two small copies, or nothing
  // when they are no copies of one picture.
  std::optional<double> appearanceDifference(const VornFeaturePrint& other) const;

  std::vector<float> values_;
  bool lacksDetail_ = false;
  // appearanceSide² pixels of RGB seen over mid-grey and alpha; kept only
  // for a print that lacks detail.
  std::vector<uint8_t> appearance_;
};

}  // namespace vorn
