/*
 * Asks the file system through FIEMAP where a file's data lies and keeps the ranges flagged as
 * shared. One walk, visitSharedExtents, fetches the extents in batches and serves both the byte
 * total and the list of ranges. The walk does not call the statfs checks itself; a caller can use
 * them first to spare files the query.
 */
#include "SorvikCore/Platform/SharedExtents.h"

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace sorvik {
namespace {

constexpr long btrfsMagic = 0x9123683e;
constexpr long xfsMagic = 0x58465342;
constexpr long bcachefsMagic = 0xca451a4e;
constexpr long ocfs2Magic = 0x7461636f;

// Extents asked for at a time.
constexpr unsigned extentsPerCall = 64;

}  // namespace

namespace {

bool sharesExtents(const struct statfs& info) {
  const long type = static_cast<long>(info.f_type);
  return type == btrfsMagic || type == xfsMagic || type == bcachefsMagic || type == ocfs2Magic;
}

}  // namespace

bool mayShareExtents(int descriptor) {
  struct statfs info {};
  return ::fstatfs(descriptor, &info) == 0 && sharesExtents(info);
}

bool mayShareExtentsAt(const char* path) {
  struct statfs info {};
  return ::statfs(path, &info) == 0 && sharesExtents(info);
}

namespace {

// Calls `visit(extent)` for each extent of the regular file `name` of the
// open folder `directory` that the file system marks shared.
template <typename Visit>
void visitSharedExtents(int directory, const char* name, Visit&& visit) {
  const vorn::UniqueDescriptor file(::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return;
  }
  // struct fiemap ends in a flexible array, so one buffer holds the header and, behind it, room
  // for 64 extent records.
  std::vector<std::byte> buffer(sizeof(struct fiemap) + extentsPerCall * sizeof(struct fiemap_extent));
  auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
  uint64_t start = 0;
  for (;;) {
    // The kernel writes its answer into this same buffer, so the request is rebuilt from zero each
    // round.
    std::memset(buffer.data(), 0, buffer.size());
    map->fm_start = start;
    map->fm_length = std::numeric_limits<uint64_t>::max() - start;
    map->fm_extent_count = extentsPerCall;
    // A failure part-way ends the walk but keeps the ranges already visited.
    if (::ioctl(file.get(), FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) {
      break;
    }
    bool last = false;
    for (unsigned index = 0; index < map->fm_mapped_extents; ++index) {
      const struct fiemap_extent& extent = map->fm_extents[index];
      if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0 && extent.fe_length > 0) {
        visit(ExtentRange{extent.fe_physical, extent.fe_length});
      }
      last = last || (extent.fe_flags & FIEMAP_EXTENT_LAST) != 0;
      // Shared or not, each extent moves the start on, so the next batch begins where this one
      // ended.
      start = extent.fe_logical + extent.fe_length;
    }
    // A batch that is not full is the last: 150 extents come as 64, 64 and 22. The last-extent
    // flag ends a file of exactly 128 without a third call.
    if (last || map->fm_mapped_extents < extentsPerCall) {
      break;
    }
  }
}

}  // namespace

int64_t sharedExtentBytes(int directory, const char* name) {
  uint64_t shared = 0;
  visitSharedExtents(directory, name, [&](const ExtentRange& extent) { shared += extent.length; });
  // Clamped, as a larger sum would not fit the signed result.
  return shared > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(shared);
}

std::vector<ExtentRange> sharedExtentsOf(int directory, const char* name) {
  std::vector<ExtentRange> extents;
  visitSharedExtents(directory, name, [&](const ExtentRange& extent) { extents.push_back(extent); });
  return extents;
}

}  // namespace sorvik
