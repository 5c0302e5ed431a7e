#pragma once
// What removing files of several names (hard links) frees: a file's blocks
// are freed only with its last name, and while one of its names stays
// anywhere it frees nothing. One value follows one run (a move to the
// Trash, an emptying of the Trash, the rows of one junk scan); the names
// each item takes away are noted in the run's order, and a file's bytes
// count once, with the item that takes the last of its names. A run that
// moves names into a Trash also knows the names earlier runs moved there:
// those are gone from the user's view already, so the bytes count with the
// last name still outside a Trash, whichever run moves it. A plain value;
// not thread-safe.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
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

  // How many names of each file (by inode) of the file system `device` lie
  // in a Trash at the moment of asking.
  using TrashedNameCount = std::function<std::map<ino_t, uint64_t>(dev_t device)>;
  // That count for this user's Trashes on `device` (the home Trash at
  // `homeTrashRoot`, resolved, and those at the top of every mount of the
  // file system): every name found in their "files" folders.
  static std::map<ino_t, uint64_t> namesInUsersTrashes(dev_t device, std::string_view homeTrashRoot);

  LinkedFileRelease() = default;
  // For a run of moves into a Trash: the names already there (asked once a
  // file system, when a file of it first needs them) count as gone.
  explicit LinkedFileRelease(TrashedNameCount namesInTrash) : namesInTrash_(std::move(namesInTrash)) {}
  // For the figure of a move not made yet: every name a Trash holds is an
  // earlier run's, none of the names noted here.
  static LinkedFileRelease beforeMoving(TrashedNameCount namesInTrash) {
    LinkedFileRelease run(std::move(namesInTrash));
    run.movesAreMade_ = false;
    return run;
  }

  // Notes that `names` go, with one item (already moved, when the run moves
  // into a Trash), and returns the bytes of the files whose last name this
  // took (each file's allocated size, or its length when nothing is
  // allocated).
  int64_t release(const std::vector<BulkDirectoryReader::LinkedFileName>& names);

  // What removing one place of the run frees: the files of one name that
  // its size walk counted in `measured` (each file's allocated size, or its
  // length when nothing is allocated), and the files whose last name goes
  // with it among `names`, the names of files of several names the walk
  // left to the caller. The one rule of every figure a place is offered or
  // cleaned with.
  int64_t release(const DirectorySizeSummary& measured,
                  const std::vector<BulkDirectoryReader::LinkedFileName>& names);

  // The same for a place removed on its own, in a run of its own: a file
  // of several names counts only when all its names lie inside it.
  static int64_t releaseAlone(const DirectorySizeSummary& measured,
                              const std::vector<BulkDirectoryReader::LinkedFileName>& names);

 private:
  using FileKey = std::pair<dev_t, ino_t>;
  void countNamesInTrash(dev_t device);

  std::map<FileKey, uint64_t> namesGone_;
  std::set<FileKey> counted_;
  TrashedNameCount namesInTrash_;
  std::set<dev_t> devicesCounted_;
  // Names that lay in a Trash before this run moved any of them.
  std::map<FileKey, uint64_t> namesTrashedBefore_;
  // Whether the names noted lie in a Trash already when it is asked.
  bool movesAreMade_ = true;
};

}  // namespace sorvik
