#pragma once
// The raw figures a memory sample is made from, and the rule that turns them
// into a MemoryTelemetrySnapshot with its pressure level. Each source may
// fail on its own: a failed statistics query leaves only swap to judge by, a
// failed swap query only the share of memory in use. Pure functions.

#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <optional>

namespace sorvik {

// Bytes of memory by kind.
struct VirtualMemoryFigures {
  int64_t activeBytes = 0;
  int64_t wiredBytes = 0;       // kernel memory that cannot be reclaimed, and locked pages
  int64_t compressedBytes = 0;  // the compressed store
  int64_t anonymousBytes = 0;   // pages that only swap can take away (programs' own and shared memory)
  int64_t purgeableBytes = 0;   // anonymous pages the system may drop without swapping
};

struct SwapFigures {
  int64_t usedBytes = 0;
  int64_t totalBytes = 0;
};

// The kernel's pressure stall information: the share of the last ten
// seconds, in percent, in which some (or all non-idle) tasks waited for
// memory.
struct PressureStallFigures {
  double someAverage10 = 0;
  double fullAverage10 = 0;
};

struct MemoryReadings {
  int64_t physicalMemoryBytes = 0;
  std::optional<VirtualMemoryFigures> statistics;  // nothing: the query failed
  std::optional<SwapFigures> swap;                 // nothing: the query failed
  std::optional<PressureStallFigures> stall;       // nothing: not offered by the kernel
};

namespace MemoryPressureThresholds {
inline constexpr double warningFraction = 0.72;
inline constexpr double criticalFraction = 0.88;
inline constexpr int64_t warningSwapBytes = int64_t{1} << 30;   // 1 GiB
inline constexpr int64_t criticalSwapBytes = int64_t{1} << 32;  // 4 GiB
// Percent of the last ten seconds: some task stalled raises the level to
// warning, every task stalled to critical.
inline constexpr double warningStallSome = 10.0;
inline constexpr double criticalStallFull = 10.0;
}  // namespace MemoryPressureThresholds

// used = wired + (anonymous − purgeable, never negative) + compressed, at
// most the physical memory; free = physical − used. The level is critical
// when at least 88 % is used or 4 GiB of swap is in use, warning from 72 %
// or 1 GiB; the stall figures raise it further when tasks wait for memory.
MemoryTelemetrySnapshot memorySnapshot(const MemoryReadings& readings, vorn::Date capturedAt);

}  // namespace sorvik
