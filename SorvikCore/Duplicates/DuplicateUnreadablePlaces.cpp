/*
 * Gathers the places a duplicate scan failed to read, appending under one mutex in the order they
 * arrive; a reader gets a copy, which is sorted and merged only then.
 */
#include "SorvikCore/Duplicates/DuplicateUnreadablePlaces.h"

#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Localization/VornText.h"

#include <iterator>

namespace sorvik::duplicates_detail {

std::string unreadableReason(int error) {
  if (error == 0) {
    return vorn::vornText("It could not be read completely.", "Tamamı okunamadı.");
  }
  return UnreadablePlaceNotes::errorText(error);
}

void UnreadablePlaceLog::noteFile(const std::string& path, int error) {
  if (error == 0 || UnreadablePlaceNotes::isGoneOrReplaced(error)) {
    return;
  }
  const std::lock_guard lock(lock_);
  ++skippedEntries_;
  places_.push_back({path, unreadableReason(error)});
}

void UnreadablePlaceLog::noteWalk(int64_t skippedEntries, std::vector<UnreadablePlace> places) {
  const std::lock_guard lock(lock_);
  // The walk's count is added as given, not taken from the size of its list, and merging places
  // later does not lower it.
  skippedEntries_ += skippedEntries;
  std::move(places.begin(), places.end(), std::back_inserter(places_));
}

int64_t UnreadablePlaceLog::skippedEntries() const {
  const std::lock_guard lock(lock_);
  return skippedEntries_;
}

std::vector<UnreadablePlace> UnreadablePlaceLog::placesInPathOrder() const {
  std::vector<UnreadablePlace> places;
  {
    const std::lock_guard lock(lock_);
    // Only the copy is made under the lock, so sorting does not hold up threads still noting
    // places.
    places = places_;
  }
  UnreadablePlaceNotes::sortAndMerge(places);
  return places;
}

}  // namespace sorvik::duplicates_detail
