#pragma once
// What each item of a run of removals frees as the run goes (a move to the
// Trash, an emptying of the Trash, a shred, a chore): the names each item
// takes away are noted in the run's order and, by the one rule
// (RemovalFigure), a file's blocks count once, with the item that takes the
// last of its names. A run that moves names into a Trash also knows the
// names earlier runs moved there: those are gone from the user's view
// already, so the bytes count with the last name still outside a Trash,
// whichever run moves it. What a row offers or a selection frees before
// anything is removed is RemovalFigure's, not a run's. A plain value; not
// thread-safe.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"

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
  // in a Trash at the moment of asking, and which shared extents its files
  // hold.
  using TrashedNameCount = RemovalFigure::TrashedNameCount;
  // That count for this user's Trashes on `device` (the home Trash at
  // `homeTrashRoot`, resolved, and those at the top of every mount of the
  // file system): every name found in their "files" folders.
  static RemovalFigure::TrashedHolders holdersInUsersTrashes(dev_t device, std::string_view homeTrashRoot);

  LinkedFileRelease() = default;
  // For a run of moves into a Trash: the names already there (asked once a
  // file system, when a file of it first needs them) count as gone.
  explicit LinkedFileRelease(TrashedNameCount namesInTrash) : namesInTrash_(std::move(namesInTrash)) {}
  // Notes that `names` go, with one item (already moved, when the run moves
  // into a Trash), and the files holding `shared`, and returns the bytes of
  // the files whose last name this took (each file's allocated size, or
  // its length when nothing is allocated) and of the shared data whose last
  // holder went.
  int64_t release(const std::vector<BulkDirectoryReader::LinkedFileName>& names,
                  const std::vector<SharedExtent>& shared = {});

  // The same for one place of the run: the files of one name that its size
  // walk counted in `measured`, and the files whose last name goes with it
  // among `names`, the names of files of several names the walk left to the
  // caller.
  int64_t release(const DirectorySizeSummary& measured,
                  const std::vector<BulkDirectoryReader::LinkedFileName>& names);
  int64_t release(const PlaceBlocks& place);
  // Files known to stay that hold data the run's items may share: that
  // data stays with them.
  void keep(const std::vector<SharedExtent>& extents) { noted_.keep(extents); }

 private:
  using FileKey = std::pair<dev_t, ino_t>;
  void countNamesInTrash(dev_t device);

  // The names noted so far, by the one rule (RemovalFigure).
  RemovalTally noted_;
  std::map<FileKey, uint64_t> namesGone_;
  TrashedNameCount namesInTrash_;
  std::set<dev_t> devicesCounted_;
  // Names that lay in a Trash before this run moved any of them.
  std::map<FileKey, uint64_t> namesTrashedBefore_;
  // The shared extents files in a Trash held when first asked, by device
  // (those this run moved there since are its own holders anyway).
  std::map<dev_t, std::vector<SharedExtent>> extentsTrashedBefore_;
};

}  // namespace sorvik
