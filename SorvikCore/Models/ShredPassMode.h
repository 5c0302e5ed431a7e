#pragma once
// How many times, and with which patterns, the shredder overwrites a file
// before it is unlinked. Raw values are the names stored and exchanged.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class ShredPassMode { singleZero, dod3Pass, gutmann7Pass };

inline constexpr std::array<ShredPassMode, 3> allShredPassModes{
    ShredPassMode::singleZero, ShredPassMode::dod3Pass, ShredPassMode::gutmann7Pass};

std::string_view rawValue(ShredPassMode mode);
// Exact and case-sensitive; nothing for any other text.
std::optional<ShredPassMode> shredPassModeFromRawValue(std::string_view raw);

int passCount(ShredPassMode mode);
// The byte written in pass `pass` (counted from 0), or nothing for a pass of
// fresh random bytes.
std::optional<uint8_t> passPattern(ShredPassMode mode, int pass);

std::string displayName(ShredPassMode mode, vorn::VornLanguage language);

}  // namespace sorvik
