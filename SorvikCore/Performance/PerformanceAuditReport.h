#pragma once
// One performance audit: a memory sample, the startup items and the local
// snapshots of the start-up volume. A plain value.

#include "SorvikCore/Performance/APFSSnapshotItem.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/StartupAgentItem.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <vector>

namespace sorvik {

struct PerformanceAuditReport {
  MemoryTelemetrySnapshot memory;
  std::vector<StartupAgentItem> startupAgents;   // in the startup list's order
  std::vector<APFSSnapshotItem> localSnapshots;  // oldest first
  vorn::Date scannedAt;

  // Items that are neither the system's own nor disabled.
  int64_t enabledThirdPartyAgentsCount() const;
};

}  // namespace sorvik
