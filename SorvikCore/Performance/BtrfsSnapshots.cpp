#include "SorvikCore/Performance/BtrfsSnapshots.h"

#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <tuple>

namespace sorvik::BtrfsSnapshots {
namespace {

// Bounds against a file system built to make the walk run for ever.
constexpr int maximumDepth = 32;
constexpr size_t maximumSubvolumes = 100'000;

bool isBtrfs(int descriptor) {
  struct statfs info {};
  return ::fstatfs(descriptor, &info) == 0 && static_cast<uint64_t>(info.f_type) == BTRFS_SUPER_MAGIC;
}

// The subvolume queries answer with a negative value on failure only: a
// search that ended beside its key leaves a positive one (every subvolume
// but the top one answers GET_SUBVOL_INFO with 1), and that is a success.
bool failed(int result) { return result < 0; }

struct ChildReference {
  uint64_t treeID = 0;
  uint64_t directoryID = 0;
};

// The subvolumes directly below the one `descriptor` lies in.
std::vector<ChildReference> childReferences(int descriptor) {
  std::vector<ChildReference> children;
  auto arguments = std::make_unique<btrfs_ioctl_get_subvol_rootref_args>();
  arguments->min_treeid = 0;
  while (true) {
    const int result = ::ioctl(descriptor, BTRFS_IOC_GET_SUBVOL_ROOTREF, arguments.get());
    const bool bufferFull = failed(result) && errno == EOVERFLOW;
    if (failed(result) && !bufferFull) {
      return children;
    }
    for (uint8_t index = 0; index < arguments->num_items; ++index) {
      children.push_back({arguments->rootref[index].treeid, arguments->rootref[index].dirid});
    }
    if (!bufferFull || arguments->num_items == 0) {
      return children;
    }
    // More than one buffer's worth: continue after the last one returned.
    arguments->min_treeid = arguments->rootref[arguments->num_items - 1].treeid + 1;
  }
}

// The path of a child subvolume relative to `descriptor`'s folder.
std::optional<std::string> childPath(int descriptor, const ChildReference& child) {
  auto arguments = std::make_unique<btrfs_ioctl_ino_lookup_user_args>();
  arguments->dirid = child.directoryID;
  arguments->treeid = child.treeID;
  if (failed(::ioctl(descriptor, BTRFS_IOC_INO_LOOKUP_USER, arguments.get()))) {
    return std::nullopt;
  }
  const std::string folder(arguments->path, ::strnlen(arguments->path, sizeof arguments->path));
  const std::string name(arguments->name, ::strnlen(arguments->name, sizeof arguments->name));
  if (name.empty()) {
    return std::nullopt;
  }
  return folder + name;  // the folder part ends with "/" when not empty
}

bool isSnapshot(const btrfs_ioctl_get_subvol_info_args& info) {
  return std::any_of(std::begin(info.parent_uuid), std::end(info.parent_uuid),
                     [](uint8_t byte) { return byte != 0; });
}

void walk(int descriptor, const std::string& prefix, int depth, std::vector<Subvolume>& found) {
  if (depth > maximumDepth) {
    return;
  }
  for (const ChildReference& child : childReferences(descriptor)) {
    if (found.size() >= maximumSubvolumes) {
      return;
    }
    const std::optional<std::string> relative = childPath(descriptor, child);
    if (!relative) {
      continue;
    }
    const vorn::UniqueDescriptor opened(
        ::openat(descriptor, relative->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) {
      continue;
    }
    auto info = std::make_unique<btrfs_ioctl_get_subvol_info_args>();
    if (failed(::ioctl(opened.get(), BTRFS_IOC_GET_SUBVOL_INFO, info.get())) || info->treeid != child.treeID) {
      continue;  // not the subvolume the reference named (replaced meanwhile)
    }
    const std::string path = prefix + *relative;
    found.push_back({path, isSnapshot(*info), static_cast<int64_t>(info->otime.sec)});
    walk(opened.get(), path + "/", depth + 1, found);
  }
}

std::string localStamp(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (::localtime_r(&time, &parts) == nullptr) {
    return vorn::number::integer(seconds);
  }
  using vorn::number::zeroPadded;
  return zeroPadded(parts.tm_year + 1900, 4) + "-" + zeroPadded(parts.tm_mon + 1, 2) + "-" +
         zeroPadded(parts.tm_mday, 2) + "-" + zeroPadded(parts.tm_hour, 2) + zeroPadded(parts.tm_min, 2) +
         zeroPadded(parts.tm_sec, 2);
}

}  // namespace

std::vector<Subvolume> subvolumes(const std::filesystem::path& mountPoint) {
  std::vector<Subvolume> found;
  const vorn::UniqueDescriptor root(::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0 || !isBtrfs(root.get())) {
    return found;
  }
  walk(root.get(), "", 0, found);
  return found;
}

std::vector<APFSSnapshotItem> snapshotItems(std::vector<Subvolume> found) {
  std::erase_if(found, [](const Subvolume& subvolume) { return !subvolume.isSnapshot; });
  std::stable_sort(found.begin(), found.end(), [](const Subvolume& left, const Subvolume& right) {
    return std::tie(left.createdAtSeconds, left.path) < std::tie(right.createdAtSeconds, right.path);
  });
  std::vector<APFSSnapshotItem> items;
  items.reserve(found.size());
  for (const Subvolume& subvolume : found) {
    items.emplace_back(subvolume.path, localStamp(subvolume.createdAtSeconds));
  }
  return items;
}

}  // namespace sorvik::BtrfsSnapshots
