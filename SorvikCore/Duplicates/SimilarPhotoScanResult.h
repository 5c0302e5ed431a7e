#pragma once
// What one similar-photo search returns: the groups, how many photos it
// found and how many of those it compared, and the places it could not read.
// A search compares at most its finder's cap of photos (the first by path):
// when it found more, its groups say nothing of the others, and whoever
// shows them says so. Nor do they speak of the photos in a folder it could
// not open, or of a photo it could not open.

#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "SorvikCore/Models/UnreadablePlace.h"

#include <cstdint>
#include <vector>

namespace sorvik {

struct SimilarPhotoCounts {
  int64_t found = 0;     // image files the search found
  int64_t compared = 0;  // of those, the ones it read to compare (one it could not decode too)

  bool leftPhotosOut() const { return compared < found; }

  friend bool operator==(const SimilarPhotoCounts&, const SimilarPhotoCounts&) = default;
};

struct SimilarPhotoScanResult {
  std::vector<SimilarPhotoGroup> groups;
  SimilarPhotoCounts counts;
  // In path order, each once, with the reason (UnreadablePlaceNotes).
  std::vector<UnreadablePlace> unreadablePlaces{};

  friend bool operator==(const SimilarPhotoScanResult&, const SimilarPhotoScanResult&) = default;
};

}  // namespace sorvik
