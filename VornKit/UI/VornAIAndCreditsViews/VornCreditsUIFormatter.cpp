/*
 * Writes credits, context windows, byte sizes and caps as text, and reads a typed cap back.
 * Credits go through ICU in the interface language, with a plain fixed text as the fallback. Typed
 * caps go through a strtod bound to the C locale, so the process locale can't change what a "."
 * means. Near-whole values are detected by one shared tolerance test, which decides how many
 * decimals a text gets.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"

#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorn::VornCreditsUIFormatter {
namespace {

// The whole number nearest to `value`, halves away from zero.
double nearestWhole(double value) { return std::round(value); }

// The comparison is strict and works on both sides of the whole number: with 0.005, both 2.996 and
// 3.004 count as 3.
bool isNearWhole(double value, double tolerance) { return std::fabs(value - nearestWhole(value)) < tolerance; }

// Whole numbers that fit a signed 64-bit integer are written as one.
std::optional<int64_t> asInteger(double whole) {
  constexpr double limit = 9'223'372'036'854'775'808.0;  // 2^63
  // The upper bound is exclusive because 2^63 is one more than int64_t can hold, and casting it
  // would be undefined. The negated form also turns NaN away, since each comparison with NaN is
  // false.
  if (!(whole >= -limit && whole < limit)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(whole);
}

std::optional<std::string> localeFormatted(double value, VornLanguage language, int minFraction, int maxFraction) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(std::string(language.localeIdentifier()), status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  const icu::number::FormattedNumber formatted =
      icu::number::NumberFormatter::withLocale(locale)
          .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction))
          .roundingMode(UNUM_ROUND_HALFEVEN)
          .formatDouble(value, status);
  std::string text;
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  formatted.toString(status).toUTF8String(text);
  if (U_FAILURE(status) || text.empty()) {
    return std::nullopt;
  }
  return text;
}

// strtod's reading of a number, in the C locale whatever the process's is.
std::optional<double> readCNumber(const std::string& text) {
  // Created on first use and kept for the life of the process; a function-local static is
  // initialised once even when threads race for it.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (text.empty() || cLocale == static_cast<locale_t>(nullptr)) {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const double value = ::strtod_l(text.c_str(), &end, cLocale);
  // The whole text must be a number: "12abc" stops strtod at "a" and is refused.
  if (end != text.c_str() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string formatCredits(double credits, VornLanguage language) {
  const double value = std::isfinite(credits) && credits >= 0 ? credits : 0;
  int minFraction = 1;
  int maxFraction = 2;
  // Two examples below 100: 12.34 is not near a whole number and keeps two digits, while 99.999
  // is, gets at most one, and reads 100.
  if (value >= 100) {
    minFraction = 0;
    maxFraction = 0;
  } else if (isNearWhole(value, 0.005)) {
    minFraction = 0;
    maxFraction = 1;
  }
  if (auto text = localeFormatted(value, language, minFraction, maxFraction)) {
    return std::move(*text);
  }
  return number::fixed(value, 0);
}

std::string formatContextWindow(int64_t tokens) {
  if (tokens < 1) {
    return {};
  }
  if (tokens < 1'000) {
    return number::integer(tokens) + " ctx";
  }
  if (tokens < 1'000'000) {
    // Integer division cuts the rest off instead of rounding: 131,072 tokens read 131K, and 1,999
    // read 1K.
    return number::integer(tokens / 1'000) + "K ctx";
  }
  const double millions = static_cast<double>(tokens) / 1'000'000.0;
  // The wide tolerance lets binary sizes read as whole: 1,048,576 tokens are 1.048576 million,
  // within 0.05 of 1, so "1M ctx". At 1,100,000 the distance is 0.1 and the text is "1.1M ctx".
  if (isNearWhole(millions, 0.05)) {
    if (const auto whole = asInteger(nearestWhole(millions))) {
      return number::integer(*whole) + "M ctx";
    }
  }
  return number::fixed(millions, 1) + "M ctx";
}

std::string formatBytes(int64_t bytes, VornLanguage language) {
  if (bytes < 1) {
    return {};
  }
  // The units are binary (2^30 and 2^20 bytes) although the labels say GB and MB: 524,288,000
  // bytes read "500 MB".
  const double gib = static_cast<double>(bytes) / 1'073'741'824.0;
  if (gib >= 1) {
    return vornDecimal(gib, 1, language) + " GB";
  }
  return number::fixed(static_cast<double>(bytes) / 1'048'576.0, 0) + " MB";
}

LimitInput parseLimitInput(std::string_view text) {
  const std::string_view trimmed = unicode::trimmingWhitespace(text);
  if (trimmed.empty()) {
    return {true, std::nullopt};
  }
  std::string number;
  number.reserve(trimmed.size());
  for (const char c : trimmed) {
    if (c == ' ') {
      continue;
    }
    // Each comma becomes a point, so "1,000.5" turns into "1.000.5"; strtod stops at the second
    // point and the text is refused.
    number.push_back(c == ',' ? '.' : c);
  }
  const std::optional<double> value = readCNumber(number);
  // strtod also reads "nan" and "inf", and a number too large, such as "1e999", comes back
  // infinite. NaN needs its own test because it is not less than zero.
  if (!value || std::isnan(*value) || *value < 0 || std::isinf(*value)) {
    return {false, std::nullopt};
  }
  if (*value == 0) {
    return {true, std::nullopt};
  }
  return {true, *value};
}

std::string editableNumberText(std::optional<double> value) {
  // Written as !(x > 0) to leave the field empty for zero and negatives alike, the values that
  // parseLimitInput never returns as a cap.
  if (!value || !std::isfinite(*value) || !(*value > 0)) {
    return {};
  }
  if (isNearWhole(*value, 0.005)) {
    if (const auto whole = asInteger(nearestWhole(*value))) {
      return number::integer(*whole);
    }
  }
  return number::fixed(*value, 2);
}

}  // namespace vorn::VornCreditsUIFormatter
