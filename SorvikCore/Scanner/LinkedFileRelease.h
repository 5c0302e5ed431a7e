#pragma once
// What removing files of several names (hard links) frees: a file's blocks
// are freed only with its last name, and while one of its names stays
// anywhere it frees nothing. One value follows one run (a move to the
// Trash, an emptying of the Trash, the rows of one junk scan); the names
// each item takes away are noted in the run's order, and a file's bytes
// count once, with the item that takes the last of its names. A plain
// value; not thread-safe.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik {

class LinkedFileRelease {
 public:
  // The listed entry's name when it is one of a regular file of several
  // names (a RawBulkEntry or a BulkDirectoryEntry); nothing otherwise.
  template <typename Entry>
  static std::optional<BulkDirectoryReader::LinkedFileName> linkedName(const Entry& entry) {
    if (!entry.isRegularFile || entry.isSymbolicLink || entry.linkCount < 2 || !entry.deviceID) {
      return std::nullopt;
    }
    return BulkDirectoryReader::LinkedFileName{*entry.deviceID, entry.inode, entry.linkCount, entry.allocatedSize,
                                               entry.logicalSize};
  }

  // Notes that `names` go, with one item, and returns the bytes of the files
  // whose last name this took (each file's allocated size, or its length
  // when nothing is allocated).
  int64_t release(const std::vector<BulkDirectoryReader::LinkedFileName>& names);

 private:
  std::map<std::pair<dev_t, ino_t>, uint64_t> namesGone_;
};

}  // namespace sorvik
