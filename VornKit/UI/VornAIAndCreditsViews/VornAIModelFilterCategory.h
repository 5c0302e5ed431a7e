#pragma once
// The filter chips of the unified model list, in their fixed order: every
// model, the maker's managed ones, hosted, local, installed on this machine,
// reasoning and vision models. The raw value is the chip's identity.
// Constants and pure functions; safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

enum class VornAIModelFilterCategory { all, velmora, cloud, local, installed, reasoning, vision };

namespace aiModelFilterCategory {

// Declaration order, the order of the chips.
const std::array<VornAIModelFilterCategory, 7>& allCases();

// "all", "velmora", "cloud", "local", "installed", "reasoning", "vision".
std::string_view rawValue(VornAIModelFilterCategory category);
// Exactly one of the raw values; nothing for any other text.
std::optional<VornAIModelFilterCategory> fromRawValue(std::string_view raw);

// The chip's title; the maker's name "Velmora" is the same in every language.
std::string title(VornAIModelFilterCategory category, VornLanguage language);

}  // namespace aiModelFilterCategory
}  // namespace vorn
