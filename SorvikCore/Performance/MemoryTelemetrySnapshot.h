#pragma once
// One sample of physical memory and swap with its pressure level. A plain
// value: safe to hand from a worker to the interface thread.

#include "SorvikCore/Performance/MemoryPressureLevel.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>

namespace sorvik {

struct MemoryTelemetrySnapshot {
  // Stores every negative byte count as 0.
  MemoryTelemetrySnapshot(int64_t totalBytes, int64_t usedBytes, int64_t activeBytes, int64_t wiredBytes,
                          int64_t compressedBytes, int64_t freeBytes, int64_t swapUsedBytes, int64_t swapTotalBytes,
                          MemoryPressureLevel pressure, vorn::Date capturedAt);

  int64_t totalBytes = 0;       // physical memory
  int64_t usedBytes = 0;        // wired + compressed store + application memory, at most the total
  int64_t activeBytes = 0;      // recently used pages
  int64_t wiredBytes = 0;       // memory that is never paged out
  int64_t compressedBytes = 0;  // the compressed store itself, not what it stands for
  int64_t freeBytes = 0;        // total − used
  int64_t swapUsedBytes = 0;
  int64_t swapTotalBytes = 0;
  MemoryPressureLevel pressure;
  vorn::Date capturedAt;

  // used / total clamped to 0...1; 0 below 1 byte of memory.
  double usageFraction() const;

  friend bool operator==(const MemoryTelemetrySnapshot&, const MemoryTelemetrySnapshot&) = default;
};

}  // namespace sorvik
