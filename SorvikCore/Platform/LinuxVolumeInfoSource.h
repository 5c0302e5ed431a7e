#pragma once
// Volumes on Linux: the mount table of /proc/self/mountinfo and statvfs.
// Hidden are pseudo and memory file systems (proc, sysfs, tmpfs, cgroup,
// squashfs images ...), the system trees /proc, /sys, /dev, /run (except
// removable media under /run/media) and /snap, mounts of single files, and
// second mounts of a file system already listed. A mount point is judged by
// the last mount made on it, the one its path reaches. Remote file systems
// (NFS, SMB/CIFS, SSHFS, Ceph, GlusterFS, WebDAV) are left out of the list
// before anything touches them (a hard mount whose server is gone blocks
// every call), also when one hides a local mount on the same point, and are
// reported as not local when asked about directly.
// Linux has no purgeable space, so only the plain free space is known.
// Stateless and safe from any thread.

#include "SorvikCore/Platform/MountInfo.h"
#include "SorvikCore/Platform/VolumeInfoSource.h"

#include <filesystem>
#include <functional>

namespace sorvik {

class LinuxVolumeInfoSource final : public VolumeInfoSource {
 public:
  explicit LinuxVolumeInfoSource(std::filesystem::path mountInfoFile = "/proc/self/mountinfo",
                                 std::filesystem::path labelFolder = "/dev/disk/by-label",
                                 std::filesystem::path blockDeviceFolder = "/sys/dev/block");

  std::optional<std::vector<std::string>> mountedVolumePaths() const override;
  std::optional<VolumeResourceValues> resourceValues(const std::string& mountPoint) const override;

  static const LinuxVolumeInfoSource& shared();

  // The rules above over a mount table. `isFolder`, when given, is asked
  // about each remaining mount point before repeats are dropped, so that a
  // single-file mount cannot hide a folder mount of the same disk.
  static std::vector<const MountInfoEntry*> visibleMounts(
      const std::vector<MountInfoEntry>& entries,
      const std::function<bool(const std::string& mountPoint)>& isFolder = {});
  static bool isRemoteFileSystem(std::string_view fileSystemType);

 private:
  std::optional<std::string> label(unsigned major, unsigned minor) const;
  std::optional<bool> isInternalDevice(unsigned major, unsigned minor) const;

  std::filesystem::path mountInfoFile_;
  std::filesystem::path labelFolder_;
  std::filesystem::path blockDeviceFolder_;
};

}  // namespace sorvik
