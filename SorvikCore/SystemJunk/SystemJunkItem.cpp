#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <array>
#include <utility>

namespace sorvik {
namespace {

constexpr std::array<std::pair<SystemJunkCategory, std::string_view>, 10> categoryNames{{
    {SystemJunkCategory::userCaches, "userCaches"},
    {SystemJunkCategory::browserCaches, "browserCaches"},
    {SystemJunkCategory::systemAndAppLogs, "systemAndAppLogs"},
    {SystemJunkCategory::brokenPreferences, "brokenPreferences"},
    {SystemJunkCategory::mailAndChatAttachments, "mailAndChatAttachments"},
    {SystemJunkCategory::installersAndArchives, "installersAndArchives"},
    {SystemJunkCategory::iosBackups, "iosBackups"},
    {SystemJunkCategory::trashBins, "trashBins"},
    {SystemJunkCategory::aiAndMLCaches, "aiAndMLCaches"},
    {SystemJunkCategory::cloudLocalCaches, "cloudLocalCaches"},
}};

}  // namespace

std::string_view rawValue(SystemJunkCategory category) {
  return categoryNames[static_cast<size_t>(category)].second;
}

std::string_view rawValue(JunkSafetyLevel level) {
  switch (level) {
    case JunkSafetyLevel::safe:
      return "safe";
    case JunkSafetyLevel::review:
      return "review";
    case JunkSafetyLevel::caution:
      return "caution";
  }
  return "safe";
}

}  // namespace sorvik
