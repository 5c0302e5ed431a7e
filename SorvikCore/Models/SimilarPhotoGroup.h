#pragma once
// A group of visually similar photos as the similar-photo finder reports it.
// A plain value; without a given id its identity is the sorted paths of its
// photos joined with "|".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct SimilarPhotoGroup {
  SimilarPhotoGroup(std::optional<std::string> id, std::vector<std::string> files,
                    std::map<std::string, int64_t> fileSizes, float averageDistance);

  std::string id;
  std::vector<std::string> files;           // the photos' paths
  std::map<std::string, int64_t> fileSizes;  // size of each photo
  float averageDistance = 0;                 // mean feature-print distance, 0 = identical

  // What deleting all but the largest photo frees: the sum of the photos'
  // sizes (a photo without a size counts 0) minus the largest; never below 0.
  int64_t reclaimableBytes() const;
  // (1 − averageDistance / 2) × 100, clamped to 0...100.
  double similarityPercent() const;

  friend bool operator==(const SimilarPhotoGroup&, const SimilarPhotoGroup&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::SimilarPhotoGroup> {
  size_t operator()(const sorvik::SimilarPhotoGroup& group) const noexcept;
};
