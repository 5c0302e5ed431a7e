/*
 * Turns loosely typed JSON settings into the Boolean and integer values that start-up applies. The
 * read function fetches three keys and passes each present, non-null value to booleanReading or
 * integerReading, which pick a conversion by JSON type and share one helper for skipping blanks
 * and a sign in text. A missing or null setting leaves its optional empty, so a caller can tell it
 * from a stored false or 0. No state is kept between calls.
 */
#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace sorvik::StoredWorkspaceSettings {
namespace {

constexpr int64_t bytesPerGigabyte = int64_t{1} << 30;

bool isBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\f' ||
         character == '\v';
}

// Index of the first character after leading blanks and one sign; whether
// that sign was a minus.
size_t skipBlanksAndSign(const std::string& text, bool& negative) {
  size_t index = 0;
  while (index < text.size() && isBlank(text[index])) {
    ++index;
  }
  negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }
  return index;
}

// The checks must come before the cast, because converting NaN or an out-of-range double to
// int64_t is undefined behaviour. 7.9 gives 7 and -7.9 gives -7.
int64_t truncatedToInteger(double number) {
  if (std::isnan(number)) {
    return 0;
  }
  // ±2^63 as doubles: beyond them the value does not fit.
  constexpr double limit = 9223372036854775808.0;
  // Equality counts as too large: 2^63 is one more than the largest int64_t.
  if (number >= limit) {
    return std::numeric_limits<int64_t>::max();
  }
  if (number <= -limit) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(number);
}

// Stops at the first character that is not a digit, so " -12.7 GB" gives -12 and "abc" gives 0.
int64_t leadingInteger(const std::string& text) {
  bool negative = false;
  size_t index = skipBlanksAndSign(text, negative);
  int64_t magnitude = 0;
  for (; index < text.size() && text[index] >= '0' && text[index] <= '9'; ++index) {
    const int64_t digit = text[index] - '0';
    magnitude = saturatingAdd(saturatingMultiply(magnitude, 10), digit);
  }
  return negative ? saturatingSubtract(0, magnitude) : magnitude;
}

}  // namespace

int64_t clampedLowDiskThresholdGB(int64_t gigabytes) {
  return std::clamp(gigabytes, minimumLowDiskThresholdGB, maximumLowDiskThresholdGB);
}

int64_t lowDiskThresholdBytes(int64_t gigabytes) {
  // The floor is 0 here, not 5, so -3 gives 0 bytes. The largest product is 2^20 * 2^30 = 2^50,
  // which fits.
  return std::clamp<int64_t>(gigabytes, 0, maximumLowDiskThresholdGB) * bytesPerGigabyte;
}

bool booleanReading(const nlohmann::json& value) {
  if (value.is_boolean()) {
    return value.get<bool>();
  }
  // Unsigned numbers enter here too; one above the signed range changes sign in the conversion but
  // stays nonzero, so it still reads as true.
  if (value.is_number_integer()) {
    return value.get<int64_t>() != 0;
  }
  if (value.is_number_unsigned()) {
    return value.get<uint64_t>() != 0;
  }
  if (value.is_number_float()) {
    return value.get<double>() != 0;
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    bool negative = false;
    size_t index = skipBlanksAndSign(text, negative);
    // " -007" reaches the 7 and is true, "000" runs out of characters and is false, and "on" stops
    // at the o and is false.
    while (index < text.size() && text[index] == '0') {
      ++index;
    }
    if (index == text.size()) {
      return false;
    }
    const char first = text[index];
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
  }
  return false;
}

int64_t integerReading(const nlohmann::json& value) {
  // Unsigned first: the JSON library counts unsigned numbers as integers too.
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                 : static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) {
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    return truncatedToInteger(value.get<double>());
  }
  if (value.is_boolean()) {
    return value.get<bool>() ? 1 : 0;
  }
  if (value.is_string()) {
    return leadingInteger(value.get_ref<const std::string&>());
  }
  return 0;
}

StoredValues read(const vorn::VornUserDefaults& settings) {
  StoredValues values;
  if (const auto stored = settings.value(trashGuardEnabledKey); stored && !stored->is_null()) {
    values.trashGuardEnabled = booleanReading(*stored);
  }
  const auto threshold = settings.value(lowDiskThresholdGBKey);
  const int64_t gigabytes = threshold && !threshold->is_null() ? integerReading(*threshold) : 0;
  // A missing or null threshold became 0 and fails this test. A stored 3 is ignored rather than
  // raised to 5, so the clamp below can only lower a value.
  if (gigabytes >= minimumLowDiskThresholdGB) {
    values.lowDiskThresholdGB = clampedLowDiskThresholdGB(gigabytes);
  }
  if (const auto stored = settings.value(reminderDaysKey); stored && !stored->is_null()) {
    values.reminderIntervalDays = integerReading(*stored);
  }
  return values;
}

}  // namespace sorvik::StoredWorkspaceSettings
