#pragma once
// The memory picture of this machine at one moment: the kernel's physical,
// compressed and swap figures, merged with the memory sibling's pools, disk
// images, RAM disks and frozen applications when it publishes a fresh status
// (VornSuiteTelemetryBus::readVirtualMemorySummary builds it). Never stored.
// The derived members are the figures and short texts the suite's memory
// badges show; sums stop at the 64-bit limits, percentages are 0 to 100 and
// never divide by zero, byte texts use VornByteFormatter and read the same in
// every language. A plain value.


#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct VornVirtualMemorySummary {
  int64_t physicalTotalBytes = 0;
  int64_t physicalUsedBytes = 0;
  int64_t compressedBytes = 0;
  int64_t swapTotalBytes = 0;
  int64_t swapUsedBytes = 0;
  int64_t swapFileCount = 0;
  bool swapEncrypted = false;
  std::string pressureLevel = {};
  bool isTindleRunning = false;  // the figures include a fresh status of the memory sibling
  int64_t activeDiskPoolCount = 0;
  int64_t diskPoolVirtualBytes = 0;
  int64_t diskPoolActualDiskBytes = 0;
  std::vector<std::string> diskPoolNames = {};
  int64_t mountedSparseDiskCount = 0;
  int64_t sparseDiskVirtualBytes = 0;
  int64_t sparseDiskActualBytes = 0;
  std::vector<std::string> sparseDiskNames = {};
  int64_t mountedRAMDiskCount = 0;
  int64_t ramDiskTotalBytes = 0;
  std::vector<std::string> ramDiskNames = {};
  int64_t frozenAppCount = 0;
  std::vector<int32_t> frozenPIDs = {};
  int64_t reclaimedFromFrozenBytes = 0;

  bool isTindleVirtualExpansionActive() const;
  // Any of the sibling's expansions, or swap in use.
  bool isAnyVirtualMemoryActive() const;
  bool isSwapActive() const;
  double physicalUsedPercent() const;
  double swapUsedPercent() const;
  // Pools + disk images + RAM disks.
  int64_t totalTindleVirtualCapacityBytes() const;
  // The sibling's capacity plus the larger of swap total and swap in use.
  int64_t totalVirtualAllocatedBytes() const;
  // Swap in use + pool and disk-image bytes on disk + RAM disks (wholly used).
  int64_t totalVirtualUsedBytes() const;
  double virtualUsedPercent() const;
  int64_t totalEffectiveMemoryCapacityBytes() const;
  int64_t totalEffectiveUsedBytes() const;
  // "1.50 GB / 3.00 GB", or "0 B" with nothing allocated.
  std::string virtualSpaceUsageText() const;
  // "Pool 8.00 GB + RAMDisk 2.00 GB + Swap 1.50 GB", "Swap 0 B / 2.00 GB", or
  // empty; the same in every interface language, as the memory sibling's own
  // badge reads.
  std::string compactBadgeText() const;
  // "150G", "1.5G", "500M"; with nothing used the allocation ("4.0G", "12G", "0G").
  std::string compactVirtualUsedToken() const;

  friend bool operator==(const VornVirtualMemorySummary&, const VornVirtualMemorySummary&) = default;
};

}  // namespace vorn
