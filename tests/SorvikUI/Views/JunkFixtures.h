#pragma once
// Junk items and reports for the system-junk panel's tests: items under a
// made-up home (nothing here touches the disk), a report around them, and
// a report of many items in many cache folders for the large-list cases.

#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvik::testing {

inline SystemJunkItem junkItem(SystemJunkCategory category, const std::string& name, int64_t sizeBytes,
                               JunkSafetyLevel level = JunkSafetyLevel::safe, bool evictable = false,
                               bool running = false) {
  return SystemJunkItem(category, name, "~/.cache/" + name, "/home/tester/.cache/" + name, sizeBytes, 1, std::nullopt,
                        level, evictable, running);
}

inline SystemJunkScanReport junkReport(std::vector<SystemJunkItem> items, int64_t purgeable = 0) {
  return SystemJunkScanReport(std::move(items), purgeable, std::chrono::system_clock::time_point{}, 1.0);
}

// `count` items spread over `folders` cache folders (one category per
// folder, round the categories), the largest first, every third one for
// review; the Trash and cloud categories hold nothing.
inline SystemJunkScanReport manyJunkItems(size_t count, size_t folders) {
  static constexpr SystemJunkCategory categories[] = {
      SystemJunkCategory::userCaches,    SystemJunkCategory::browserCaches, SystemJunkCategory::systemAndAppLogs,
      SystemJunkCategory::aiAndMLCaches, SystemJunkCategory::installersAndArchives,
  };
  std::vector<SystemJunkItem> items;
  items.reserve(count);
  for (size_t index = 0; index < count; ++index) {
    const size_t folder = index % folders;
    const std::string name = "folder" + std::to_string(folder) + "/entry" + std::to_string(index);
    items.emplace_back(categories[folder % std::size(categories)], name, "~/.cache/" + name,
                       "/home/tester/.cache/" + name, static_cast<int64_t>(count - index) * 1000, 1, std::nullopt,
                       index % 3 == 0 ? JunkSafetyLevel::review : JunkSafetyLevel::safe);
  }
  return junkReport(std::move(items));
}

}  // namespace sorvik::testing
