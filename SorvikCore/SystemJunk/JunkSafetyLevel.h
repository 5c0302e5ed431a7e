#pragma once
// How freely a junk finding may be removed: `safe` items are rebuilt by
// their owner or hold nothing of value, `review` items may hold something
// the user wants (running applications' caches, downloads, models),
// `caution` items are local copies of files stored elsewhere. A plain
// enumeration; its JSON form and raw value are the case name.

#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvik {

enum class JunkSafetyLevel { safe, review, caution };

// In declaration order.
const std::array<JunkSafetyLevel, 3>& allJunkSafetyLevels();

// "safe", "review", "caution".
std::string_view rawValue(JunkSafetyLevel level);
// Exact and case-sensitive; nothing for any other text.
std::optional<JunkSafetyLevel> junkSafetyLevelFromRawValue(std::string_view raw);

std::string displayName(JunkSafetyLevel level, vorn::VornLanguage language);
uint32_t accentHex(JunkSafetyLevel level);  // 0xRRGGBB

// Thrown when decoding a JSON value that is not the raw value of a level or
// of a junk category.
struct SystemJunkDecodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace sorvik

template <>
struct nlohmann::adl_serializer<sorvik::JunkSafetyLevel> {
  // Throws SystemJunkDecodingError for anything but a level's raw value.
  static sorvik::JunkSafetyLevel from_json(const nlohmann::json& json);
  static void to_json(nlohmann::json& json, sorvik::JunkSafetyLevel level);
};
