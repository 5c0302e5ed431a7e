#pragma once
// How hard the machine is pressed for memory: healthy, elevated or critical,
// with the label and colour the views show. A plain enumeration; its raw
// value is the case name.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class MemoryPressureLevel { nominal, warning, critical };

std::string_view rawValue(MemoryPressureLevel level);
// Exact and case-sensitive; nothing for any other text.
std::optional<MemoryPressureLevel> memoryPressureLevelFromRawValue(std::string_view raw);

std::string displayName(MemoryPressureLevel level, vorn::VornLanguage language);
uint32_t accentHex(MemoryPressureLevel level);  // 0xRRGGBB

}  // namespace sorvik
