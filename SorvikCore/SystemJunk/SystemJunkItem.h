#pragma once
// One system-junk finding with its category and safety level, as far as the
// report export reads it today. The junk engine adds its other fields (id,
// detail, dates, cloud and running-app flags) when it arrives.

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik {

enum class SystemJunkCategory {
  userCaches,
  browserCaches,
  systemAndAppLogs,
  brokenPreferences,
  mailAndChatAttachments,
  installersAndArchives,
  iosBackups,
  trashBins,
  aiAndMLCaches,
  cloudLocalCaches,
};

// The case name.
std::string_view rawValue(SystemJunkCategory category);

enum class JunkSafetyLevel { safe, review, caution };

// "safe", "review", "caution".
std::string_view rawValue(JunkSafetyLevel level);

struct SystemJunkItem {
  SystemJunkCategory category = SystemJunkCategory::userCaches;
  std::string name;  // display name
  std::string url;   // the item's path
  int64_t sizeBytes = 0;
  int64_t fileCount = 0;
  JunkSafetyLevel safetyLevel = JunkSafetyLevel::safe;
};

}  // namespace sorvik
