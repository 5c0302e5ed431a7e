#pragma once
// Where the virtual-memory read gets its figures on Linux, every source
// injectable so tests run on fixture files:
// - the kernel's memory: /proc/meminfo. Physical memory in use is the
//   anonymous memory (Active(anon) + Inactive(anon)) plus memory the kernel
//   cannot reclaim (KernelStack, PageTables, SecPageTables, SUnreclaim,
//   Hugetlb, Unevictable) plus the compressed store (Zswap), at most MemTotal;
// - swap: the areas of /proc/swaps; swap counts as encrypted when every area
//   lies on a dm-crypt device (directly or below the device mapper, read
//   from /sys/class/block) or is a zram device, which never reaches a disk;
//   with no area at all nothing can leave memory unencrypted;
// - pressure: the kernel's pressure stall figures (/proc/pressure/memory):
//   "critical" when all tasks stalled at least 10 % of the last ten seconds,
//   "warning" when some did, else "normal";
// - the memory sibling's disk images: "*.sparsebundle" entries of its pool
//   folders ("Tindle/Pools" in the cache home, and the "customPoolDirectory"
//   of "Tindle/config.json" in the application-support folder), counted
//   while a mount point of that name sits in one of the volume folders
//   (/media/<user>, /run/media/<user>, /media, /mnt), sized by statvfs.
// Every read falls back as the suite's rules say and never fails. Stateless
// apart from its sources; safe from any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct VornKernelMemoryFigures {
  int64_t physicalTotal = 0;
  int64_t physicalUsed = 0;
  int64_t compressed = 0;
  int64_t swapTotal = 0;
  int64_t swapUsed = 0;
  bool swapEncrypted = true;
  std::string pressureLevel = "normal";  // "normal", "warning" or "critical"

  friend bool operator==(const VornKernelMemoryFigures&, const VornKernelMemoryFigures&) = default;
};

struct VornMountedDiskImages {
  int64_t count = 0;
  int64_t totalCapacityBytes = 0;
  int64_t usedBytes = 0;
  std::vector<std::string> names;

  friend bool operator==(const VornMountedDiskImages&, const VornMountedDiskImages&) = default;
};

// A volume's size; a figure the system does not give is missing.
struct VornVolumeCapacity {
  std::optional<int64_t> totalBytes;
  std::optional<int64_t> availableBytes;
};

class VornVirtualMemoryProbe {
 public:
  struct Sources {
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path sysRoot = "/sys";
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
    // Nothing: the user's folders at the moment of each read.
    std::optional<std::filesystem::path> cacheHome = std::nullopt;
    std::optional<std::filesystem::path> applicationSupport = std::nullopt;
    // Empty: /media/<user>, /run/media/<user>, /media and /mnt.
    std::vector<std::filesystem::path> volumeFolders = {};
    // Empty: statvfs. Nothing when the volume cannot be asked.
    std::function<std::optional<VornVolumeCapacity>(const std::filesystem::path& mountPoint)> volumeCapacity = {};
  };

  VornVirtualMemoryProbe() = default;
  explicit VornVirtualMemoryProbe(Sources sources) : sources_(std::move(sources)) {}

  VornKernelMemoryFigures readKernelMemoryAndSwap() const;
  VornMountedDiskImages detectMountedTindleSparseDisks() const;

 private:
  Sources sources_;
};

}  // namespace vorn
