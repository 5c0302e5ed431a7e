#pragma once
// The folders and files one duplicate scan could not read, gathered from any
// of its threads. A place that disappeared, or was replaced by a link or by
// something other than a file, while the scan ran is no unreadable place:
// nothing of it was missed (UnreadablePlaceNotes::isGoneOrReplaced).
// Internal to SorvikCore/Duplicates.

#include "SorvikCore/Models/UnreadablePlace.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sorvik::duplicates_detail {

// The system's description of `error`; a general one when it is 0 (not known).
std::string unreadableReason(int error);

class UnreadablePlaceLog {
 public:
  // Notes a candidate file that could not be opened or read; ignores 0 and
  // the errors of a file that is gone or replaced. Any thread.
  void noteFile(const std::string& path, int error);
  // Adds what the folder walk could not read.
  void noteWalk(int64_t skippedEntries, std::vector<UnreadablePlace> places);

  int64_t skippedEntries() const;
  // Every place once, in path order.
  std::vector<UnreadablePlace> placesInPathOrder() const;

 private:
  mutable std::mutex lock_;  // guards the two below
  int64_t skippedEntries_ = 0;
  std::vector<UnreadablePlace> places_;
};

}  // namespace sorvik::duplicates_detail
