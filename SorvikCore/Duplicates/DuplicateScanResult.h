#pragma once
// What one exact-duplicate scan returns: the groups, largest saving first,
// the scan's statistics, and what it could not read. Copies inside an
// unreadable folder, or an unreadable copy, are missing from the groups; the
// unreadable places say where.

#include "SorvikCore/Models/DuplicateGroup.h"
#include "SorvikCore/Models/UnreadablePlace.h"

#include <cstdint>
#include <vector>

namespace sorvik {

struct DuplicateScanResult {
  std::vector<DuplicateGroup> groups;
  DuplicateScanStats stats;
  // Entries of the walked folders that could not be opened, listed or
  // examined, as a disk scan counts them (a folder that could not be opened
  // counts once), plus candidate files that could not be opened or read.
  int64_t skippedEntries = 0;
  // The folders and files behind those, in path order, each once, with the
  // reason. Something that disappeared, or was replaced by a link, while
  // the scan ran was not missed: the walk still counts such an entry, but it
  // is no unreadable place, and a candidate file that went so is neither.
  // The walked folder itself is named whatever kept it from being opened.
  std::vector<UnreadablePlace> unreadablePlaces;

  friend bool operator==(const DuplicateScanResult&, const DuplicateScanResult&) = default;
};

}  // namespace sorvik
