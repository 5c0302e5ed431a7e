/*
 * Formats numbers through std::to_chars, which ignores the locale, into a stack buffer; the string
 * then runs up to the returned end pointer, since no terminating zero is written.
 */
#include "VornKit/Utilities/NumberText.h"

#include <charconv>

namespace vorn::number {

std::string fixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so 400 characters hold it with sign, point
  // and 89 decimals.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string significant(double value, int digits) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits < 1 ? 1 : digits);
  return std::string(buffer, result.ptr);
}

std::string integer(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string zeroPadded(int64_t value, int width) {
  std::string digits = integer(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  }
  // The sign is added after padding and not counted in the width: -5 at width 2 gives "-05".
  return value < 0 ? "-" + digits : digits;
}

}  // namespace vorn::number
