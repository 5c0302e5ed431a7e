#include "VornKit/Localization/VornNumberText.h"

#include "VornKit/Localization/VornDateText.h"
#include "VornKit/Utilities/NumberText.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace vorn {
namespace {

// One formatter per locale and thread: making one reads the locale's data.
const icu::number::LocalizedNumberFormatter* formatterFor(const std::string& tag) {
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
  if (U_FAILURE(status) || text.empty()) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::string systemNumberLocaleTag() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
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

}  // namespace vorn
