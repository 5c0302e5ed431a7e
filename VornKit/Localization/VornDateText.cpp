/*
 * Writes a date and time through ICU in the conventions of a locale chosen from the interface
 * language and the environment. vornDateTimeText() reads the system's tag, lets dateLocaleTag()
 * choose between it and the language's own, and takes the formatter from a per-thread cache. If
 * none can be made for that tag it tries the language's own, and if that fails too the text is
 * empty.
 */
#include "VornKit/Localization/VornDateText.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

namespace vorn {
namespace {

// "en_GB.UTF-8@euro" → "en_GB"; "C" and "POSIX" name no language.
std::string_view withoutEncoding(std::string_view tag) {
  tag = tag.substr(0, tag.find_first_of(".@"));
  return tag == "C" || tag == "POSIX" ? std::string_view{} : tag;
}

std::string_view languagePart(std::string_view tag) { return tag.substr(0, tag.find_first_of("_-")); }

// One formatter per locale and thread: making one reads the locale's data,
// and a formatter is not to be shared between threads.
const icu::DateFormat* formatterFor(const std::string& tag) {
  thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> formatters;
  auto found = formatters.find(tag);
  if (found == formatters.end()) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    std::unique_ptr<icu::DateFormat> format;
    if (U_SUCCESS(status)) {
      format.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    }
    // A failure is stored too, as a null entry, so a bad tag is tried once per thread. The map
    // keeps ownership of the formatter.
    found = formatters.emplace(tag, std::move(format)).first;
  }
  return found->second.get();
}

}  // namespace

std::string dateLocaleTag(VornLanguage language, std::string_view systemTag) {
  const std::string_view own = language.localeIdentifier();
  const std::string_view system = withoutEncoding(systemTag);
  // For a language tagged "en", "en_GB.UTF-8" gives "en-GB", while "de_DE.UTF-8" gives "en".
  if (own.find('-') == std::string_view::npos && !system.empty() && languagePart(system) == own) {
    std::string tag(system);
    for (char& character : tag) {
      character = character == '_' ? '-' : character;
    }
    return tag;
  }
  return std::string(own);
}

std::string systemDateLocaleTag() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    // A variable set to nothing counts as unset. The value keeps its encoding, which
    // dateLocaleTag() cuts off.
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      return value;
    }
  }
  return {};
}

std::string vornDateTimeText(Date date, VornLanguage language) {
  const icu::DateFormat* format = formatterFor(dateLocaleTag(language, systemDateLocaleTag()));
  if (format == nullptr) {
    format = formatterFor(std::string(language.localeIdentifier()));
  }
  if (format == nullptr) {
    return {};
  }
  // UDate is a floating-point count of milliseconds, hence the duration in double.
  const auto milliseconds = std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(
      date.time_since_epoch());
  icu::UnicodeString formatted;
  format->format(static_cast<UDate>(milliseconds.count()), formatted);
  std::string text;
  formatted.toUTF8String(text);
  return text;
}

}  // namespace vorn
