/*
 * Writes counts and decimals by a language's conventions, as ICU gives them. A locale tag leads
 * through a per-thread cache to a formatter or a decimal sign, and a tag that yields nothing hands
 * over to the next choice, down to plain digits or a dot. The system's tag is read from the
 * environment again at each call and the caches are keyed by tag, so a changed variable leads to
 * another entry, not a stale one. No cache is shared between threads, so none needs a lock.
 */
#include "VornKit/Localization/VornNumberText.h"

#include "VornKit/Localization/VornDateText.h"
#include "VornKit/Utilities/NumberText.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

// One formatter per locale and thread: making one reads the locale's data.
const icu::number::LocalizedNumberFormatter* formatterFor(const std::string& tag) {
  // A tag that cannot be read is kept as an empty optional, so its failure is not worked out again
  // on this thread.
  thread_local std::map<std::string, std::optional<icu::number::LocalizedNumberFormatter>> formatters;
  auto found = formatters.find(tag);
  if (found == formatters.end()) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    std::optional<icu::number::LocalizedNumberFormatter> format;
    if (U_SUCCESS(status) && !locale.isBogus()) {
      format = icu::number::NumberFormatter::withLocale(locale).grouping(UNUM_GROUPING_AUTO);
    }
    found = formatters.emplace(tag, std::move(format)).first;
  }
  // Points into the map's own node, which later insertions do not move; it must not outlive the
  // thread that asked.
  return found->second ? &*found->second : nullptr;
}

std::optional<std::string> formatted(const icu::number::LocalizedNumberFormatter* format, int64_t count) {
  if (format == nullptr) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::number::FormattedNumber number = format->formatInt(count, status);
  std::string text;
  if (U_SUCCESS(status)) {
    number.toString(status).toUTF8String(text);
  }
  // An empty text counts as a failure too, so that the caller goes on to its next choice.
  if (U_FAILURE(status) || text.empty()) {
    return std::nullopt;
  }
  return text;
}

// The locales a language's numbers are written by, the first readable one
// counting: its own with the system's region where that is of the same
// language, then its own.
std::vector<std::string> numberLocaleTags(VornLanguage language) {
  return {dateLocaleTag(language, systemNumberLocaleTag()), std::string(language.localeIdentifier())};
}

// Cached as in formatterFor, failures included, but handed out as a copy that is not tied to the
// thread.
std::optional<std::string> decimalSignOf(const std::string& tag) {
  thread_local std::map<std::string, std::optional<std::string>> signs;
  auto found = signs.find(tag);
  if (found == signs.end()) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    std::optional<std::string> sign;
    if (U_SUCCESS(status) && !locale.isBogus()) {
      const icu::DecimalFormatSymbols symbols(locale, status);
      std::string text;
      symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(text);
      if (U_SUCCESS(status) && !text.empty()) {
        sign = std::move(text);
      }
    }
    found = signs.emplace(tag, std::move(sign)).first;
  }
  return found->second;
}

}  // namespace

std::string systemNumberLocaleTag() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    // A variable set to nothing counts as unset: with LC_ALL empty, LC_NUMERIC unset and
    // LANG=tr_TR.UTF-8 the result is "tr_TR.UTF-8", encoding suffix included.
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      return value;
    }
  }
  return {};
}

std::string vornGroupedCount(int64_t count, VornLanguage language) {
  // The same choice of conventions as the dates' (the language's own, or
  // its region on this system), then the language's own, then none.
  if (auto text = formatted(formatterFor(dateLocaleTag(language, systemNumberLocaleTag())), count)) {
    return std::move(*text);
  }
  if (auto text = formatted(formatterFor(std::string(language.localeIdentifier())), count)) {
    return std::move(*text);
  }
  return number::integer(count);
}

std::string vornDecimalSign(VornLanguage language) {
  for (const std::string& tag : numberLocaleTags(language)) {
    if (std::optional<std::string> sign = decimalSignOf(tag)) {
      return std::move(*sign);
    }
  }
  return ".";
}

std::string vornDecimalText(std::string text, VornLanguage language) {
  // Only the first point is replaced and a text without one passes unchanged, so the number must
  // come ungrouped.
  if (const size_t point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, vornDecimalSign(language));
  }
  return text;
}

std::string vornDecimal(double value, int decimals, VornLanguage language) {
  return vornDecimalText(number::fixed(value, decimals), language);
}

}  // namespace vorn
