#include "SorvikCore/Duplicates/DuplicateUnreadablePlaces.h"

#include "VornKit/Localization/VornText.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace sorvik::duplicates_detail {

bool isGoneOrReplaced(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENXIO;
}

std::string unreadableReason(int error) {
  if (error == 0) {
    return vorn::vornText("It could not be read completely.", "Tamamı okunamadı.");
  }
  return std::generic_category().message(error);
}

void UnreadablePlaceLog::noteFile(const std::string& path, int error) {
  if (error == 0 || isGoneOrReplaced(error)) {
    return;
  }
  const std::lock_guard lock(lock_);
  ++skippedEntries_;
  places_.push_back({path, unreadableReason(error)});
}

void UnreadablePlaceLog::noteWalk(int64_t skippedEntries, std::vector<UnreadablePlace> places) {
  const std::lock_guard lock(lock_);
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
    places = places_;
  }
  std::stable_sort(places.begin(), places.end(),
                   [](const UnreadablePlace& left, const UnreadablePlace& right) { return left.path < right.path; });
  places.erase(std::unique(places.begin(), places.end(),
                           [](const UnreadablePlace& left, const UnreadablePlace& right) {
                             return left.path == right.path;
                           }),
               places.end());
  return places;
}

}  // namespace sorvik::duplicates_detail
