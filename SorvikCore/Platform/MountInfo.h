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

// The folders an overlay shows as one, as its super options name them, each
// path as the mount was given it (relative when it was given so): the upper
// layer, where writes go (empty for a read-only overlay), and the lower
// layers from the top down, those that hold data only last. Names, not
// places: a layer named through a link, or moved since the mount was made,
// lies elsewhere now, so whoever judges by a layer proves it first.
struct OverlayLayers {
  std::string upper;
  std::vector<std::string> lowers;

  friend bool operator==(const OverlayLayers&, const OverlayLayers&) = default;
};

// Nothing when `entry` is not an overlay. Both ways the kernel lists lower
// layers are read: "lowerdir=" with the layers joined by ":", and one
// "lowerdir+=" (or "datadir+=", a layer of data only) per layer, as the
// newer mount interface gives them.
std::optional<OverlayLayers> overlayLayerFolders(const MountInfoEntry& entry);

// Lines that do not have the mountinfo form are skipped.
std::vector<MountInfoEntry> parseMountInfo(std::string_view text);

// Nothing when the table cannot be read.
std::optional<std::vector<MountInfoEntry>> readMountInfo(
    const std::filesystem::path& file = "/proc/self/mountinfo");

}  // namespace sorvik
