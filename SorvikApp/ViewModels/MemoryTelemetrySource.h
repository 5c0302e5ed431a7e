#pragma once
// Samples the machine's memory and swap. Cheap (two small reads of /proc):
// the view model samples on the GUI thread. The running application's source
// reads the kernel's figures through the performance engine's sampler; a
// source may give nothing, and the workspace then keeps the sample it holds.

#include "SorvikApp/ViewModels/PendingEngineResults.h"

namespace sorvik {

class MemoryTelemetrySource {
 public:
  virtual ~MemoryTelemetrySource() = default;
  virtual Shared<MemoryTelemetrySnapshot> currentMemoryTelemetry() const = 0;
};

// /proc/meminfo, /proc/pressure/memory and sysconf (LinuxMemoryReadings), as
// the performance audit samples them. Safe from any thread.
class LinuxMemoryTelemetrySource final : public MemoryTelemetrySource {
 public:
  Shared<MemoryTelemetrySnapshot> currentMemoryTelemetry() const override;
};

}  // namespace sorvik
