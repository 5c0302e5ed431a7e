/*
 * Takes one sample from the performance service at each call and hands it out as a shared
 * immutable value, never null.
 */
#include "SorvikApp/ViewModels/MemoryTelemetrySource.h"

#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include <memory>

namespace sorvik {

Shared<MemoryTelemetrySnapshot> LinuxMemoryTelemetrySource::currentMemoryTelemetry() const {
  return std::make_shared<const MemoryTelemetrySnapshot>(PerformanceAndMaintenanceService::currentMemoryTelemetry());
}

}  // namespace sorvik
