#pragma once
// A group of visually similar photos as the similar-photo finder reports it.
// A plain value; without a given id its identity is the sorted paths of its
// photos joined with "|".

#include "SorvikCore/Models/SharedExtent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct SimilarPhotoGroup {
  SimilarPhotoGroup(std::optional<std::string> id, std::vector<std::string> files,
                    std::map<std::string, int64_t> fileSizes, float averageDistance);

  // A photo that shares its data with other files by reference (a copy by
  // reference of another photo, say), as its blocks count for a removal:
  // what it frees of its own, the shared extents it holds and their
  // holders that lay in a Trash when it was measured.
  struct SharedPhoto {
    int64_t ownBytes = 0;
    std::vector<SharedExtent> held;
    std::vector<SharedExtent> gone;
    friend bool operator==(const SharedPhoto&, const SharedPhoto&) = default;
  };

  std::string id;
  std::vector<std::string> files;           // the photos' paths
  std::map<std::string, int64_t> fileSizes;  // what removing each photo alone frees
  float averageDistance = 0;                 // mean feature-print distance, 0 = identical
  // The photos that share data by reference, by path; empty for nearly
  // every group.
  std::map<std::string, SharedPhoto> sharedPhotos = {};

  // The photo a default keep keeps (as Keep Largest does): the first of
  // the largest; 0 for a group of none.
  size_t defaultKept() const;
  // What deleting the photos in `going` frees, by the one rule: each
  // photo's own figure (a photo without a size counts 0), and data a photo
  // shares by reference with another once, or not at all while a photo
  // that stays holds it.
  int64_t freedRemoving(const std::set<std::string>& going) const;
  // What the default keep frees: deleting every photo but that one; never
  // below 0.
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
