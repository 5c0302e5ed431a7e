#pragma once
// Everything one smart-care run found, with the health score computed from
// it and the primary volume it was judged against, and the totals the
// dashboard and the safe clean read (computed on every call). An immutable
// value.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/VolumeTelemetry.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/SmartCare/SmartCareHealthBreakdown.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/Date.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct SmartCareReport {
  SmartCareHealthBreakdown health;
  SystemJunkScanReport systemJunk;
  std::vector<DevArtifactItem> devArtifacts;
  ProtectionScanReport protection;
  PerformanceAuditReport performance;
  std::vector<InstalledAppInfo> installedApps;
  std::vector<OrphanedLeftoverItem> orphanedLeftovers;
  std::optional<VolumeTelemetry> primaryVolume;  // nothing when no volume could be read
  vorn::Date scannedAt;
  double durationSeconds = 0.01;  // never below 0.01

  // The paths of the junk items safe to clean unlooked-at (isPreselectedJunk),
  // in item order, each path once.
  std::vector<std::string> safeAutoCleanURLs() const;
  // The sizes of the same items, a path listed twice counted twice.
  int64_t safeAutoCleanBytes() const;
  // Junk outside the cloud copies, developer artefacts and orphans, a place
  // found by two pillars (or lying inside another pillar's item) counted
  // once.
  int64_t totalReclaimablePotentialBytes() const;
  int64_t devArtifactsBytes() const;
  int64_t orphanedLeftoversBytes() const;
  // Applications last used 90 or more whole days before `now`.
  int64_t unusedAppsCount(vorn::Date now = std::chrono::system_clock::now()) const;
};

}  // namespace sorvik
