#include "SorvikCore/Platform/LinuxVolumeInfoSource.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace sorvik {
namespace {

constexpr std::string_view pseudoFileSystems[] = {
    "proc",      "sysfs",     "devtmpfs",   "devpts",     "tmpfs",       "ramfs",
    "cgroup",    "cgroup2",   "securityfs", "debugfs",    "tracefs",     "configfs",
    "fusectl",   "mqueue",    "hugetlbfs",  "pstore",     "bpf",         "autofs",
    "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",      "nfsd",        "selinuxfs",
    "squashfs",  "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "fuse.snapfuse",
};

constexpr std::string_view remoteFileSystems[] = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "ceph", "glusterfs", "davfs", "davfs2", "9p",
};

bool liesInSystemTree(std::string_view mountPoint) {
  if (vorn::pathLiesUnder(mountPoint, "/run/media")) {
    return false;
  }
  for (const std::string_view tree : {"/proc", "/sys", "/dev", "/run", "/snap"}) {
    if (vorn::pathLiesUnder(mountPoint, tree)) {
      return true;
    }
  }
  return false;
}

// udev writes unusual bytes of a label as "\x20" and the like.
std::string decodedLabel(std::string_view name) {
  std::string label;
  for (size_t index = 0; index < name.size(); ++index) {
    if (name[index] == '\\' && index + 3 < name.size() && name[index + 1] == 'x') {
      const std::string digits(name.substr(index + 2, 2));
      if (digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        label.push_back(static_cast<char>(std::stoi(digits, nullptr, 16)));
        index += 3;
        continue;
      }
    }
    label.push_back(name[index]);
  }
  return label;
}

int64_t bytesOf(fsblkcnt_t blocks, unsigned long blockSize) {
  return saturatingMultiply(static_cast<int64_t>(std::min<uint64_t>(blocks, INT64_MAX)),
                            static_cast<int64_t>(std::min<uint64_t>(blockSize, INT64_MAX)));
}

// btrfs (and any file system that may span several disks) is listed with an
// anonymous 0:N number that no label or sysfs entry knows; the disk named as
// its source does. Only sources under /dev are looked at, so that a FUSE
// source path on a network mount is never touched.
std::pair<unsigned, unsigned> backingDevice(const MountInfoEntry& entry) {
  if (entry.major == 0 && vorn::pathLiesUnder(entry.source, "/dev")) {
    struct stat status {};
    if (::stat(entry.source.c_str(), &status) == 0 && S_ISBLK(status.st_mode)) {
      return {major(status.st_rdev), minor(status.st_rdev)};
    }
  }
  return {entry.major, entry.minor};
}

}  // namespace

LinuxVolumeInfoSource::LinuxVolumeInfoSource(std::filesystem::path mountInfoFile,
                                             std::filesystem::path labelFolder,
                                             std::filesystem::path blockDeviceFolder)
    : mountInfoFile_(std::move(mountInfoFile)),
      labelFolder_(std::move(labelFolder)),
      blockDeviceFolder_(std::move(blockDeviceFolder)) {}

const LinuxVolumeInfoSource& LinuxVolumeInfoSource::shared() {
  static const LinuxVolumeInfoSource source;
  return source;
}

bool LinuxVolumeInfoSource::isRemoteFileSystem(std::string_view type) {
  if (type.substr(0, 5) == "fuse.") {
    type.remove_prefix(5);
  }
  return std::find(std::begin(remoteFileSystems), std::end(remoteFileSystems), type) != std::end(remoteFileSystems);
}

std::vector<const MountInfoEntry*> LinuxVolumeInfoSource::visibleMounts(
    const std::vector<MountInfoEntry>& entries, const std::function<bool(const std::string&)>& isFolder) {
  // A later mount over the same point hides the earlier ones: every path
  // under that point, and every stat or statvfs of it, reaches the last one.
  // So each mount point is judged by its last entry; a local disk below a
  // network mount must not let the network mount be touched.
  std::map<std::string, const MountInfoEntry*> topmost;
  for (const MountInfoEntry& entry : entries) {
    topmost[entry.mountPoint] = &entry;
  }
  std::vector<const MountInfoEntry*> visible;
  std::set<std::pair<unsigned, unsigned>> devicesSeen;
  std::set<std::string> mountPointsSeen;
  for (const MountInfoEntry& listed : entries) {
    // Each point keeps the place of its first listing in the list.
    if (!mountPointsSeen.insert(listed.mountPoint).second) {
      continue;
    }
    const MountInfoEntry& entry = *topmost.at(listed.mountPoint);
    if (std::find(std::begin(pseudoFileSystems), std::end(pseudoFileSystems), entry.fileSystemType) !=
            std::end(pseudoFileSystems) ||
        liesInSystemTree(entry.mountPoint) || isRemoteFileSystem(entry.fileSystemType)) {
      continue;
    }
    if (isFolder && !isFolder(entry.mountPoint)) {
      continue;
    }
    // A file system mounted twice (a bind mount, a second subvolume of the
    // same disk) has the same capacity: it is listed once. Device 0:N
    // numbers are per mount for remote and FUSE file systems, so they count
    // too.
    if (!devicesSeen.insert({entry.major, entry.minor}).second) {
      continue;
    }
    visible.push_back(&entry);
  }
  return visible;
}

std::optional<std::vector<std::string>> LinuxVolumeInfoSource::mountedVolumePaths() const {
  const auto entries = readMountInfo(mountInfoFile_);
  if (!entries) {
    return std::nullopt;
  }
  // Containers bind single files (/etc/hosts) from the host's disk.
  const auto isFolder = [](const std::string& mountPoint) {
    struct stat status {};
    return ::stat(mountPoint.c_str(), &status) != 0 || S_ISDIR(status.st_mode);
  };
  std::vector<std::string> paths;
  for (const MountInfoEntry* entry : visibleMounts(*entries, isFolder)) {
    paths.push_back(entry->mountPoint);
  }
  return paths;
}

std::optional<VolumeResourceValues> LinuxVolumeInfoSource::resourceValues(const std::string& mountPoint) const {
  struct statvfs capacity {};
  if (::statvfs(mountPoint.c_str(), &capacity) != 0) {
    return std::nullopt;
  }
  const unsigned long blockSize = capacity.f_frsize != 0 ? capacity.f_frsize : capacity.f_bsize;
  VolumeResourceValues values;
  values.totalCapacity = bytesOf(capacity.f_blocks, blockSize);
  // What an ordinary user may still write: blocks reserved for root do not count.
  values.availableCapacity = bytesOf(capacity.f_bavail, blockSize);

  // The last mount at this point is the one statvfs answered for.
  if (const auto entries = readMountInfo(mountInfoFile_)) {
    const std::string standardized = vorn::standardizedPath(mountPoint);
    const MountInfoEntry* mounted = nullptr;
    for (const MountInfoEntry& entry : *entries) {
      if (entry.mountPoint == standardized) {
        mounted = &entry;
      }
    }
    if (mounted != nullptr) {
      values.isLocal = !isRemoteFileSystem(mounted->fileSystemType);
      const auto [deviceMajor, deviceMinor] =
          *values.isLocal ? backingDevice(*mounted) : std::pair{mounted->major, mounted->minor};
      values.name = label(deviceMajor, deviceMinor);
      values.isInternal = isInternalDevice(deviceMajor, deviceMinor);
    }
  }
  return values;
}

std::optional<std::string> LinuxVolumeInfoSource::label(unsigned major, unsigned minor) const {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(labelFolder_, error), end; !error && entry != end;
       entry.increment(error)) {
    struct stat status {};
    if (::stat(entry->path().c_str(), &status) == 0 && S_ISBLK(status.st_mode) &&
        status.st_rdev == makedev(major, minor)) {
      const std::string name = decodedLabel(entry->path().filename().string());
      if (!name.empty()) {
        return name;
      }
    }
  }
  return std::nullopt;
}

std::optional<bool> LinuxVolumeInfoSource::isInternalDevice(unsigned major, unsigned minor) const {
  const std::filesystem::path link = blockDeviceFolder_ / (std::to_string(major) + ":" + std::to_string(minor));
  const std::optional<std::string> resolved = vorn::realPath(link);
  if (!resolved) {
    return std::nullopt;  // not a block device (overlay, FUSE, network)
  }
  const std::filesystem::path device = *resolved;
  if (device.string().find("/usb") != std::string::npos) {
    return false;
  }
  // A partition's removable flag sits on its disk, one folder up.
  for (const std::filesystem::path& folder : {device, device.parent_path()}) {
    std::error_code readError;
    if (const auto flag = vorn::readWholeFile(folder / "removable", readError)) {
      return flag->empty() || (*flag)[0] != '1';
    }
  }
  return true;
}

}  // namespace sorvik
