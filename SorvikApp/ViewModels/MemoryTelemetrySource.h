#pragma once
// Samples the machine's memory and swap. Cheap (two small reads of /proc):
// the view model samples on the GUI thread. The sample comes from the
// performance engine; a build without that engine has no source, and the
// workspace then holds no sample.

#include "SorvikApp/ViewModels/PendingEngineResults.h"

namespace sorvik {

class MemoryTelemetrySource {
 public:
  virtual ~MemoryTelemetrySource() = default;
  virtual Shared<MemoryTelemetrySnapshot> currentMemoryTelemetry() const = 0;
};

}  // namespace sorvik
