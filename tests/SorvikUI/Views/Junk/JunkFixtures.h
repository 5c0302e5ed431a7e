#pragma once
// Junk items and reports for the system-junk panel's tests: items under a
// made-up home (nothing here touches the disk) and a report around them.

#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// In a namespace of their own: the workspace fakes have helpers of these
// names with other arguments, and a unity build can see both.
namespace sorvik::testing::junkPanel {

inline SystemJunkItem junkItem(SystemJunkCategory category, const std::string& name, int64_t sizeBytes,
                               JunkSafetyLevel level = JunkSafetyLevel::safe, bool evictable = false,
                               bool running = false) {
  return SystemJunkItem(category, name, "~/.cache/" + name, "/home/tester/.cache/" + name, sizeBytes, 1, std::nullopt,
                        level, evictable, running);
}

inline SystemJunkScanReport junkReport(std::vector<SystemJunkItem> items, int64_t purgeable = 0) {
  return SystemJunkScanReport(std::move(items), purgeable, std::chrono::system_clock::time_point{}, 1.0);
}

}  // namespace sorvik::testing::junkPanel
