#pragma once
// Everything one smart-care run found, with the health score computed from
// it and the primary volume it was judged against, and the totals the
// dashboard and the safe clean read (computed on every call). An immutable
// value.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/UnreadablePlace.h"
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
  // What the developer-artefact and orphan searches could not read (the
  // junk's and the protection scan's places are in their reports).
  std::vector<UnreadablePlace> devArtifactUnreadablePlaces{};
  std::vector<UnreadablePlace> orphanUnreadablePlaces{};

  // The paths of the junk items safe to clean unlooked-at (isPreselectedJunk),
  // in item order, each path once.
  std::vector<std::string> safeAutoCleanURLs() const;
  // What removing the same items together frees (RemovalFigure).
  int64_t safeAutoCleanBytes() const;
  // reclaimableAcrossJunkAndDevCaches of every junk item and artefact.
  int64_t totalReclaimablePotentialBytes() const;
  // The reclaimable total the smart-care summary names ("… total
  // reclaimable across System, AI & Dev caches") and its completion toast
  // shows: what removing the junk items and developer artefacts given
  // together frees (RemovalFigure): a place both hold, or one lying inside
  // an item of the other, counted once, and a file two of them hold names
  // of counted when both go. The orphaned leftovers have a card of their
  // own and are not in it.
  static int64_t reclaimableAcrossJunkAndDevCaches(const std::vector<const SystemJunkItem*>& junk,
                                                   const std::vector<const DevArtifactItem*>& artefacts);
  // What removing all of them together frees.
  int64_t devArtifactsBytes() const;
  int64_t orphanedLeftoversBytes() const;
  // Applications last used 90 or more whole days before `now`.
  int64_t unusedAppsCount(vorn::Date now = std::chrono::system_clock::now()) const;
};

}  // namespace sorvik
