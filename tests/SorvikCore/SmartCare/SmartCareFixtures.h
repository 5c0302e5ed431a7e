/*
 * Builds in-memory inputs for the smart-care tests, with no file or process touched. The builders
 * fix the fields a test seldom cares about and leave as parameters the ones it varies, such as
 * size, safety level, pressure, score or a count. Larger builders lean on smaller ones: a
 * performance report embeds a memory snapshot, and a list of orphans repeats the single one. They
 * share one fixed date, so results do not depend on the clock.
 */
#pragma once
// Small results of the five smart-care engines, built in one call each.

#include "SorvikCore/SmartCare/SmartCareEngine.h"

#include <string>
#include <vector>

namespace sorvik::testing {

// The shift is done in 64 bits, so that products such as 16 * GiB (17,179,869,184) do not overflow
// an int.
constexpr int64_t GiB = int64_t{1} << 30;

inline vorn::Date someDate() { return vorn::dateFromTimeInterval(1'700'000'000); }

// Items built with the default path all share it; pass different paths where a test tells items
// apart by location.
inline SystemJunkItem junkItem(SystemJunkCategory category, int64_t size, JunkSafetyLevel level,
                               const std::string& path = "/home/u/.cache/x") {
  return SystemJunkItem(category, "name", "detail", path, size, 1, std::nullopt, level);
}

inline SystemJunkScanReport junkReport(std::vector<SystemJunkItem> items = {}) {
  return SystemJunkScanReport(std::move(items), 0, someDate(), 0.1);
}

// The score is set on its own, not worked out from the lists, so a low score can stand beside no
// findings.
inline ProtectionScanReport protectionReport(int64_t score = 100) {
  return ProtectionScanReport({}, {}, {}, {}, score, someDate(), 0.1);
}

inline MemoryTelemetrySnapshot memory(MemoryPressureLevel pressure = MemoryPressureLevel::nominal) {
  return MemoryTelemetrySnapshot(16 * GiB, 4 * GiB, 0, 0, 0, 12 * GiB, 0, 0, pressure, someDate());
}

// `enabledAgents` enabled items of the user's own, `snapshots` snapshots.
inline PerformanceAuditReport performanceReport(MemoryPressureLevel pressure = MemoryPressureLevel::nominal,
                                                int enabledAgents = 0, int snapshots = 0) {
  std::vector<StartupAgentItem> agents;
  // With enabledAgents = 3 the report lists five agents: these three and the two below that must
  // not be counted.
  for (int index = 0; index < enabledAgents; ++index) {
    agents.emplace_back("agent" + std::to_string(index), "/u/" + std::to_string(index) + ".service", "",
                        StartupItemScope::userLaunchAgent, true, false, false, CodeSignatureStatus::missingBinary(),
                        false);
  }
  // Neither the system's own nor disabled items count.
  agents.emplace_back("vendor", "/etc/vendor.service", "", StartupItemScope::globalLaunchDaemon, true, false, false,
                      CodeSignatureStatus::missingBinary(), true);
  agents.emplace_back("off", "/u/off.service", "", StartupItemScope::userLaunchAgent, true, false, true,
                      CodeSignatureStatus::missingBinary(), false);
  std::vector<APFSSnapshotItem> taken;
  for (int index = 0; index < snapshots; ++index) {
    taken.emplace_back(".snapshots/" + std::to_string(index) + "/snapshot", "2024-05-01-101530");
  }
  return PerformanceAuditReport{memory(pressure), std::move(agents), std::move(taken), someDate()};
}

inline DevArtifactItem devItem(int64_t bytes, const std::string& path = "/home/u/p/node_modules") {
  return DevArtifactItem(DevArtifactKind::nodeModules, path, "p", bytes, 1, std::nullopt, 0);
}

inline OrphanedLeftoverItem orphan(int64_t bytes, const std::string& name = "com.gone.app") {
  return OrphanedLeftoverItem(name, AppLeftoverCategory::applicationSupport, "/home/u/.config/" + name, bytes,
                              std::nullopt);
}

// The index goes into the name, and through it into the path, so the items stay distinct.
inline std::vector<OrphanedLeftoverItem> orphans(int count, int64_t bytesEach = 100'000) {
  std::vector<OrphanedLeftoverItem> items;
  for (int index = 0; index < count; ++index) {
    items.push_back(orphan(bytesEach, "com.gone.app" + std::to_string(index)));
  }
  return items;
}

// A volume `usedPercent` percent full (of 100 GB).
inline VolumeTelemetry volume(int64_t usedPercent, int64_t total = 100'000'000'000) {
  return VolumeTelemetry("Root", "/", total, total - total / 100 * usedPercent, 0, true, true);
}

}  // namespace sorvik::testing
