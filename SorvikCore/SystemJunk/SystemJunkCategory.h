#pragma once
// The ten kinds of system junk, in the order of the category filter, with
// their labels, subtitles, symbols and accent colours. A plain enumeration;
// its identity, JSON form and raw value are the case name.

#include "SorvikCore/SystemJunk/JunkSafetyLevel.h"
#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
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

// In declaration order.
const std::array<SystemJunkCategory, 10>& allSystemJunkCategories();

// The case name.
std::string_view rawValue(SystemJunkCategory category);
// Exact and case-sensitive; nothing for any other text.
std::optional<SystemJunkCategory> systemJunkCategoryFromRawValue(std::string_view raw);

std::string displayName(SystemJunkCategory category, vorn::VornLanguage language);
std::string subtitle(SystemJunkCategory category, vorn::VornLanguage language);
std::string_view symbolName(SystemJunkCategory category);
uint32_t accentHex(SystemJunkCategory category);  // 0xRRGGBB

}  // namespace sorvik

template <>
struct nlohmann::adl_serializer<sorvik::SystemJunkCategory> {
  // Throws SystemJunkDecodingError for anything but a category's raw value.
  static sorvik::SystemJunkCategory from_json(const nlohmann::json& json);
  static void to_json(nlohmann::json& json, sorvik::SystemJunkCategory category);
};
