/*
 * Turns one set of raw readings into a snapshot. Byte figures are derived first, then levelOf
 * judges the capped use and the swap, and stall figures can only raise its verdict. A missing
 * source leaves its figures at zero, which adds no pressure.
 */
#include "SorvikCore/Performance/MemoryReadings.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <algorithm>

namespace sorvik {
namespace {

MemoryPressureLevel levelOf(const MemoryReadings& readings, int64_t totalBytes, int64_t usedBytes,
                            int64_t swapUsedBytes) {
  using namespace MemoryPressureThresholds;
  // An unknown total of 0 gives a fraction of 0, so swap and stall alone decide.
  const double fraction =
      totalBytes != 0 ? static_cast<double>(usedBytes) / static_cast<double>(totalBytes) : 0.0;
  MemoryPressureLevel level = MemoryPressureLevel::nominal;
  if (fraction >= criticalFraction || swapUsedBytes >= criticalSwapBytes) {
    level = MemoryPressureLevel::critical;
  } else if (fraction >= warningFraction || swapUsedBytes >= warningSwapBytes) {
    level = MemoryPressureLevel::warning;
  }
  if (readings.stall) {
    if (readings.stall->fullAverage10 >= criticalStallFull) {
      level = MemoryPressureLevel::critical;
    } else if (readings.stall->someAverage10 >= warningStallSome) {
      // std::max relies on the enumerators being declared from mild to severe; it keeps a critical
      // level already set by use or swap.
      level = std::max(level, MemoryPressureLevel::warning);
    }
  }
  return level;
}

}  // namespace

MemoryTelemetrySnapshot memorySnapshot(const MemoryReadings& readings, vorn::Date capturedAt) {
  const int64_t totalBytes = std::max<int64_t>(readings.physicalMemoryBytes, 0);
  int64_t usedBytes = 0;
  int64_t activeBytes = 0;
  int64_t wiredBytes = 0;
  int64_t compressedBytes = 0;
  int64_t freeBytes = 0;
  if (readings.statistics) {
    const VirtualMemoryFigures& figures = *readings.statistics;
    activeBytes = figures.activeBytes;
    wiredBytes = figures.wiredBytes;
    compressedBytes = figures.compressedBytes;
    // With 6 GiB anonymous, 1 purgeable, 2 wired and 1 compressed, applications count 5 and used
    // is 8.
    const int64_t applicationBytes =
        std::max<int64_t>(saturatingSubtract(figures.anonymousBytes, figures.purgeableBytes), 0);
    const int64_t used = saturatingAdd(saturatingAdd(wiredBytes, applicationBytes), compressedBytes);
    // The cap keeps the fraction at or below 1 and free from going negative; a total of 0 also
    // forces used to 0.
    usedBytes = std::min(used, totalBytes);
    freeBytes = std::max<int64_t>(totalBytes - usedBytes, 0);
  }
  // Without statistics, free stays 0 just as used does, so zero free need not mean full memory.
  int64_t swapUsedBytes = 0;
  int64_t swapTotalBytes = 0;
  if (readings.swap) {
    swapUsedBytes = readings.swap->usedBytes;
    swapTotalBytes = readings.swap->totalBytes;
  }
  const MemoryPressureLevel pressure = levelOf(readings, totalBytes, usedBytes, swapUsedBytes);
  return MemoryTelemetrySnapshot(totalBytes, usedBytes, activeBytes, wiredBytes, compressedBytes, freeBytes,
                                 swapUsedBytes, swapTotalBytes, pressure, capturedAt);
}

}  // namespace sorvik
