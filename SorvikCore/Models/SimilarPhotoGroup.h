#pragma once
// A group of visually similar photos as the similar-photo finder reports it.
// The group is formed around the photo it keeps (the first of its largest):
// every other photo lies within the finder's threshold of that one, and
// `distancesFromKept` says how far. Two other photos of a group need not be
// near each other. A plain value; without a given id its identity is the
// sorted paths of its photos joined with "|".

#include "SorvikCore/Models/SharedExtent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct SimilarPhotoGroup {
  SimilarPhotoGroup(std::optional<std::string> id, std::vector<std::string> files,
                    std::map<std::string, int64_t> fileSizes, float averageDistance,
                    std::map<std::string, float> distancesFromKept = {});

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
  float averageDistance = 0;                 // mean feature-print distance from the kept photo, 0 = identical
  // Each photo's feature-print distance from the kept one (the kept one
  // itself is not listed); empty for a group made without them.
  std::map<std::string, float> distancesFromKept;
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

  // The photo the group keeps: the first of its largest (a photo without a
  // size counts 0); nothing for an empty group.
  std::optional<std::string> keptFile() const;
  // The largest distance of another photo of the group from the kept one
  // (0 when it has no other photo); `averageDistance` for a group made
  // without distances, and for a photo missing from them.
  float farthestDistance() const;
  // (1 − farthestDistance / 2) × 100, clamped to 0...100: how alike the
  // least alike photo is to the kept one.
  double similarityPercent() const;
  // similarityPercent in whole percent, rounded down, so that "<n>% match"
  // holds for every photo of the group. Float noise in a distance (0.2 is
  // stored as 0.2000000030) is taken off first: a ten-thousandth of a point
  // is added before rounding down.
  int matchPercent() const;

  // Takes out the photos `leaves` names. When the kept photo is among them
  // the group is no group any more and is emptied: its other photos were
  // each near the kept one, not necessarily near each other.
  void removeFiles(const std::function<bool(const std::string&)>& leaves);

  friend bool operator==(const SimilarPhotoGroup&, const SimilarPhotoGroup&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::SimilarPhotoGroup> {
  size_t operator()(const sorvik::SimilarPhotoGroup& group) const noexcept;
};
