/*
 * Works out what a group of similar photos would free and how alike its photos are, all measured
 * against one kept photo. That photo is not stored: it is found anew from the files and their
 * sizes on each call, so a change to either can move it. The space figures remove every photo but
 * the kept one, and the percentages rest on the photo farthest from it.
 */
#include "SorvikCore/Models/SimilarPhotoGroup.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "SorvikCore/Scanner/RemovalFigure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvik {
namespace {

// Plain byte order: the id must not depend on the user's locale.
std::string joinedSortedPaths(std::vector<std::string> paths) {
  // The list is a copy taken by value, so sorting it leaves the group's own order alone, and that
  // order decides which of several equally large photos is kept.
  std::sort(paths.begin(), paths.end());
  std::string joined;
  for (size_t index = 0; index < paths.size(); ++index) {
    if (index > 0) {
      joined += '|';
    }
    joined += paths[index];
  }
  return joined;
}

}  // namespace

// The id must be built before `files` is moved into its member. This holds because `id` is
// declared first in the struct; with the two members swapped, the id would be joined from an
// emptied list.
SimilarPhotoGroup::SimilarPhotoGroup(std::optional<std::string> id, std::vector<std::string> files,
                                     std::map<std::string, int64_t> fileSizes, float averageDistance,
                                     std::map<std::string, float> distancesFromKept)
    : id(id ? std::move(*id) : joinedSortedPaths(files)),
      files(std::move(files)),
      fileSizes(std::move(fileSizes)),
      averageDistance(averageDistance),
      distancesFromKept(std::move(distancesFromKept)) {}

size_t SimilarPhotoGroup::defaultKept() const {
  size_t kept = 0;
  int64_t largest = std::numeric_limits<int64_t>::min();
  for (size_t index = 0; index < files.size(); ++index) {
    const auto found = fileSizes.find(files[index]);
    const int64_t size = found == fileSizes.end() ? 0 : found->second;
    // Strictly greater, so the earlier of two equal sizes stays: sizes 5, 9, 9 give index 1.
    if (size > largest) {
      largest = size;
      kept = index;
    }
  }
  return kept;
}

int64_t SimilarPhotoGroup::freedRemoving(const std::set<std::string>& going) const {
  if (sharedPhotos.empty()) {
    // Summed in 128 bits, so no order of absurd sizes can wrap.
    __int128 total = 0;
    for (const std::string& file : files) {
      const auto found = fileSizes.find(file);
      if (going.contains(file) && found != fileSizes.end()) {
        total += found->second;
      }
    }
    // A negative sum becomes 0 and one too large for 64 bits becomes the largest int64_t.
    return static_cast<int64_t>(std::clamp<__int128>(total, 0, std::numeric_limits<int64_t>::max()));
  }
  RemovalTally tally;
  for (const std::string& file : files) {
    const bool goes = going.contains(file);
    const auto shared = sharedPhotos.find(file);
    if (shared == sharedPhotos.end()) {
      const auto found = fileSizes.find(file);
      if (goes && found != fileSizes.end()) {
        tally.add(PlaceBlocks::ofOwnBytes(found->second));
      }
      continue;
    }
    PlaceBlocks place = PlaceBlocks::ofOwnBytes(shared->second.ownBytes);
    place.sharedExtents = shared->second.held;
    place.sharedExtentsGone = shared->second.gone;
    if (goes) {
      tally.add(place);
    } else {
      // Photos that stay are told to the tally too, since an extent they hold is not freed by
      // removing another photo that shares it.
      tally.keep(place);
    }
  }
  return tally.bytes();
}

int64_t SimilarPhotoGroup::reclaimableBytes() const {
  if (files.empty()) {
    return 0;
  }
  std::set<std::string> going(files.begin(), files.end());
  // Erased by path, so a kept path listed twice would stay out of the removal altogether.
  going.erase(files[defaultKept()]);
  return freedRemoving(going);
}

std::optional<std::string> SimilarPhotoGroup::keptFile() const {
  return files.empty() ? std::nullopt : std::optional<std::string>(files[defaultKept()]);
}

float SimilarPhotoGroup::farthestDistance() const {
  if (distancesFromKept.empty()) {
    return averageDistance;
  }
  const std::optional<std::string> kept = keptFile();
  float farthest = 0;
  for (const std::string& file : files) {
    if (file == kept) {
      continue;
    }
    const auto found = distancesFromKept.find(file);
    const float distance = found == distancesFromKept.end() ? averageDistance : found->second;
    // A distance that is no number is as far as any.
    farthest = std::isnan(distance) ? std::numeric_limits<float>::infinity() : std::max(farthest, distance);
  }
  return farthest;
}

double SimilarPhotoGroup::similarityPercent() const {
  // Distance 0 gives 100, 0.5 gives 75, and 2 or more gives 0 after the clamp; an infinite
  // distance also ends at 0.
  const double percent = (1.0 - static_cast<double>(farthestDistance()) * 0.5) * 100.0;
  if (std::isnan(percent)) {
    return 0;
  }
  return std::clamp(percent, 0.0, 100.0);
}

int SimilarPhotoGroup::matchPercent() const {
  return static_cast<int>(std::min(100.0, std::floor(similarityPercent() + 1e-4)));
}

// The kept photo is looked up before anything is erased, because erasing first would make another
// photo the largest. When it stays, it is still the first of the largest afterwards. The id and
// the maps keep their entries for photos taken out.
void SimilarPhotoGroup::removeFiles(const std::function<bool(const std::string&)>& leaves) {
  const std::optional<std::string> kept = keptFile();
  if (kept && leaves(*kept)) {
    files.clear();
    return;
  }
  std::erase_if(files, leaves);
}

}  // namespace sorvik

size_t std::hash<sorvik::SimilarPhotoGroup>::operator()(const sorvik::SimilarPhotoGroup& group) const noexcept {
  sorvik::ValueHasher hasher;
  // `sharedPhotos` is compared by equality but not hashed: equal groups still hash alike, and
  // groups that differ only there share a hash.
  hasher.combine(group.id, group.files, group.fileSizes, group.averageDistance, group.distancesFromKept);
  return hasher.value();
}
