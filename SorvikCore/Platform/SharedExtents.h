#pragma once
// Files whose data is shared with others on the disk: a copy made by
// reference (a reflink, what `cp` makes on btrfs and XFS) or a file of a
// snapshot holds extents that another file holds too, and removing it frees
// none of them while the other remains. The file system says which of a
// file's extents are shared (FIEMAP's shared flag). Safe from any thread.

#include <sys/types.h>

#include <cstdint>

namespace sorvik {

// Whether the file system holding the open `descriptor` can share a file's
// extents with another file: btrfs, XFS, bcachefs, OCFS2. Other file systems
// are not asked of each file.
bool mayShareExtents(int descriptor);

// The bytes of the regular file `name` in the open folder `directory` that
// lie in extents the file system marks shared; 0 when none are, or when it
// cannot be asked (a file it cannot open, a file system without FIEMAP).
int64_t sharedExtentBytes(int directory, const char* name);

}  // namespace sorvik
