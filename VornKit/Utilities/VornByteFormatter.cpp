#include "VornKit/Utilities/VornByteFormatter.h"

#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <cmath>
#include <limits>

namespace vorn::VornByteFormatter {

std::string format(int64_t bytes) {
  const int64_t count = bytes < 0 ? 0 : bytes;
  const auto value = static_cast<double>(count);
  if (count < 1'000) {
    return number::integer(count) + " B";
  }
  if (count < 1'000'000) {
    return number::fixed(value / 1e3, 1) + " KB";
  }
  if (count < 1'000'000'000) {
    return number::fixed(value / 1e6, 1) + " MB";
  }
  if (count < 1'000'000'000'000) {
    return number::fixed(value / 1e9, 2) + " GB";
  }
  return number::fixed(value / 1e12, 2) + " TB";
}

std::string format(int64_t bytes, VornLanguage language) { return vornDecimalText(format(bytes), language); }

VornBilingualText formatBilingual(int64_t bytes) {
  return {format(bytes, VornLanguage::en), format(bytes, VornLanguage::tr)};
}

std::string formatDuration(double seconds) {
  const double rounded = std::round(seconds);  // halves away from zero
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) {
    return "--:--";
  }
  const auto total = static_cast<int64_t>(rounded);
  const int64_t clamped = total < 0 ? 0 : total;
  const int64_t hours = clamped / 3600;
  const int64_t minutes = (clamped % 3600) / 60;
  const int64_t secs = clamped % 60;
  if (total < 3600) {
    return number::zeroPadded(minutes, 2) + ":" + number::zeroPadded(secs, 2);
  }
  return number::integer(hours) + ":" + number::zeroPadded(minutes, 2) + ":" +
         number::zeroPadded(secs, 2);
}

std::string formatRate(double bytesPerSecond) {
  // Only negative and not-a-number rates count as 0. An infinite rate (bytes
  // over no elapsed time) is past every threshold and shows as "inf GB/s";
  // even the largest finite rate prints in full (303 characters).
  const double rate = (std::isnan(bytesPerSecond) || bytesPerSecond < 0) ? 0 : bytesPerSecond;
  if (rate < 1e3) {
    return number::fixed(std::round(rate), 0) + " B/s";
  }
  if (rate < 1e6) {
    return number::fixed(rate / 1e3, 1) + " KB/s";
  }
  if (rate < 1e9) {
    return number::fixed(rate / 1e6, 1) + " MB/s";
  }
  return number::fixed(rate / 1e9, 2) + " GB/s";
}

std::string formatRate(double bytesPerSecond, VornLanguage language) {
  return vornDecimalText(formatRate(bytesPerSecond), language);
}

double savingsPercent(int64_t original, int64_t optimized) {
  if (original < 1) {
    return 0;
  }
  // The difference is taken in doubles: it can exceed the 64-bit range.
  return (static_cast<double>(original) - static_cast<double>(optimized)) / static_cast<double>(original) *
         100.0;
}

std::string csvSafeField(std::string_view text) {
  // Spreadsheets decide by the first code point: an "=" carrying a combining
  // mark or a joiner still starts a formula, so the first byte decides.
  const bool looksLikeFormula =
      !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  std::string field = "\"";
  if (looksLikeFormula) {
    field.push_back('\'');
  }
  for (const char character : text) {
    if (character == '"') {
      field.push_back('"');
    }
    field.push_back(character);
  }
  field.push_back('"');
  return field;
}

}  // namespace vorn::VornByteFormatter
