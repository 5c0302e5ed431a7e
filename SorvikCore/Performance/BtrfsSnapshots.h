#pragma once
// The snapshots of a btrfs file system, listed read-only through the
// kernel's unprivileged subvolume queries: every subvolume below the one
// mounted at a folder that this user can reach, and of those the ones made
// as snapshots of another subvolume. Any other file system has none; a
// query the kernel refuses (an older kernel, a folder the user may not
// enter) leaves out what lies behind it. Nothing is ever changed. Safe from
// any thread.

#include "SorvikCore/Performance/APFSSnapshotItem.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::BtrfsSnapshots {

struct Subvolume {
  std::string path;  // from the mount point, without a leading "/"
  bool isSnapshot = false;
  int64_t createdAtSeconds = 0;  // since 1970
};

// The subvolumes below the one mounted at `mountPoint` (itself left out),
// parents before their children; empty when it is not btrfs.
std::vector<Subvolume> subvolumes(const std::filesystem::path& mountPoint);

// The snapshots among `found`, oldest first (then by path): named by their
// path, dated by their creation time in local time as "2024-05-01-101530".
std::vector<APFSSnapshotItem> snapshotItems(std::vector<Subvolume> found);

}  // namespace sorvik::BtrfsSnapshots
