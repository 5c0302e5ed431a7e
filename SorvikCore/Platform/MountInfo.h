#pragma once
// The mount table of the calling process as the kernel lists it in
// /proc/self/mountinfo: one entry per mount, in mount order, with the
// octal escapes of paths ("\040" for a space) decoded back to raw bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct MountInfoEntry {
  int mountId = 0;
  int parentId = 0;
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;        // the mounted folder inside its file system ("/" for a whole one)
  std::string mountPoint;  // where it is mounted
  std::string mountOptions;
  std::string fileSystemType;  // "ext4", "fuse.sshfs"
  std::string source;          // "/dev/sda1", "server:/export"
  std::string superOptions;

  friend bool operator==(const MountInfoEntry&, const MountInfoEntry&) = default;
};

// The folders an overlay shows as one, as its super options name them: the
// upper layer first (where it has one), then the lower layers from the top
// down, each path as the mount was given it (relative when it was given so);
// nothing when `entry` is not an overlay.
std::optional<std::vector<std::string>> overlayLayerFolders(const MountInfoEntry& entry);

// Lines that do not have the mountinfo form are skipped.
std::vector<MountInfoEntry> parseMountInfo(std::string_view text);

// Nothing when the table cannot be read.
std::optional<std::vector<MountInfoEntry>> readMountInfo(
    const std::filesystem::path& file = "/proc/self/mountinfo");

}  // namespace sorvik
