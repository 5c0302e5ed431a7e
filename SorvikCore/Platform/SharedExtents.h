#pragma once
// Files whose data is shared with others on the disk: a copy made by
// reference (a reflink, what `cp` makes on btrfs and XFS) or a file of a
// snapshot holds extents that another file holds too, and removing it frees
// none of them while the other remains. The file system says which of a
// file's extents are shared (FIEMAP's shared flag). Safe from any thread.

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace sorvik {

// Where on its disk a part of a file's data lies: `length` bytes from the
// address `physical` of the file system holding it.
struct ExtentRange {
  uint64_t physical = 0;
  uint64_t length = 0;

  friend bool operator==(const ExtentRange&, const ExtentRange&) = default;
};

// Whether the file system holding the open `descriptor` can share a file's
// extents with another file: btrfs, XFS, bcachefs, OCFS2. Other file systems
// are not asked of each file.
bool mayShareExtents(int descriptor);
// The same for the file system holding `path` (links followed).
bool mayShareExtentsAt(const char* path);

// The bytes of the regular file `name` in the open folder `directory` that
// lie in extents the file system marks shared; 0 when none are, or when it
// cannot be asked (a file it cannot open, a file system without FIEMAP).
int64_t sharedExtentBytes(int directory, const char* name);

// The extents of that file the file system marks shared, in the file's
// order; none when none are or when it cannot be asked. Two files holding
// one extent name the same range: what removing them frees counts it once.
std::vector<ExtentRange> sharedExtentsOf(int directory, const char* name);

}  // namespace sorvik
