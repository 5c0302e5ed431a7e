#pragma once
// The three settings the workspace keeps in the application's settings file
// (the kit's JSON settings store): the App Trash Guard switch, the low-disk
// threshold and the smart-care reminder. Each key is read the way start-up
// applies it, leniently about the JSON type of a hand-edited value. Stateless.

#include "VornKit/Platform/VornUserDefaults.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace sorvik::StoredWorkspaceSettings {

inline constexpr std::string_view trashGuardEnabledKey = "com.velmora.sorvik.trashGuardEnabled";
inline constexpr std::string_view lowDiskThresholdGBKey = "com.velmora.sorvik.lowDiskThresholdGB";
inline constexpr std::string_view reminderDaysKey = "com.velmora.sorvik.reminderDays";

// The low-disk threshold in GiB: at least 5, and at most 2^20 GiB (2^50
// bytes), so that converting it to bytes can never overflow.
inline constexpr int64_t minimumLowDiskThresholdGB = 5;
inline constexpr int64_t maximumLowDiskThresholdGB = 1'048'576;
int64_t clampedLowDiskThresholdGB(int64_t gigabytes);
// The threshold field (which views may set to anything) in bytes: clamped to
// 0...2^20 GiB first.
int64_t lowDiskThresholdBytes(int64_t gigabytes);

// What start-up applies; nothing leaves the declared value in place.
struct StoredValues {
  std::optional<bool> trashGuardEnabled;     // whenever the key holds a value
  std::optional<int64_t> lowDiskThresholdGB;  // when the integer is at least 5 (then clamped)
  std::optional<int64_t> reminderIntervalDays;  // whenever the key holds a value, as stored
};
StoredValues read(const vorn::VornUserDefaults& settings);

// A stored value read as a Boolean: a Boolean as it is; a number, true
// unless 0; a text, true when its first character after blanks, a sign and
// leading zeros is Y, y, T, t or a digit 1-9; anything else false.
bool booleanReading(const nlohmann::json& value);
// A stored value read as an integer: a number truncated toward zero and held
// within 64 bits; a Boolean as 0 or 1; a text by its leading decimal integer
// (after blanks and a sign), 0 when it has none; anything else 0.
int64_t integerReading(const nlohmann::json& value);

}  // namespace sorvik::StoredWorkspaceSettings
