/*
 * Maps locale tags onto the 37 interface languages and keeps the user's choice in the defaults
 * store as a raw code or "system". Reading goes from the trimmed stored code through match(), and
 * falls back to the system's preferred tags and finally to English. Writing goes the other way:
 * the code is stored first, then announce() loads the language's texts and posts the change.
 * PersistenceGuard is the one piece of mutable state here; while its count is above zero, the two
 * setters still announce but leave the stored choice alone.
 */
#include "VornKit/Localization/VornLanguage.h"

#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Platform/PreferredLanguages.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <ostream>
#include <utility>

namespace vorn {
namespace {

struct LanguageInfo {
  std::string_view code;
  std::string_view nativeName;
  std::string_view englishName;
};

// Indexed by VornLanguage::Code, so the rows must stay in the order of the enum: de is the seventh
// enumerator, value 6, and finds its row at index 6. A new language needs its enumerator, its row
// at the same position and a larger caseCount together. A row left out would not stop the build,
// because the array fills up with empty views at its end.
constexpr std::array<LanguageInfo, VornLanguage::caseCount> languageTable{{
    {"ar", "العربية", "Arabic"},
    {"az", "Azərbaycanca", "Azerbaijani"},
    {"bg", "Български", "Bulgarian"},
    {"ca", "Català", "Catalan"},
    {"cs", "Čeština", "Czech"},
    {"da", "Dansk", "Danish"},
    {"de", "Deutsch", "German"},
    {"el", "Ελληνικά", "Greek"},
    {"en", "English", "English"},
    {"es", "Español", "Spanish"},
    {"fa", "فارسی", "Persian"},
    {"fi", "Suomi", "Finnish"},
    {"fr", "Français", "French"},
    {"he", "עברית", "Hebrew"},
    {"hi", "हिन्दी", "Hindi"},
    {"hr", "Hrvatski", "Croatian"},
    {"hu", "Magyar", "Hungarian"},
    {"id", "Bahasa Indonesia", "Indonesian"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"ms", "Bahasa Melayu", "Malay"},
    {"nb", "Norsk Bokmål", "Norwegian Bokmål"},
    {"nl", "Nederlands", "Dutch"},
    {"pl", "Polski", "Polish"},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)"},
    {"pt-PT", "Português (Portugal)", "Portuguese (Portugal)"},
    {"ro", "Română", "Romanian"},
    {"ru", "Русский", "Russian"},
    {"sk", "Slovenčina", "Slovak"},
    {"sv", "Svenska", "Swedish"},
    {"th", "ไทย", "Thai"},
    {"tr", "Türkçe", "Turkish"},
    {"uk", "Українська", "Ukrainian"},
    {"vi", "Tiếng Việt", "Vietnamese"},
    {"zh-Hans", "简体中文", "Chinese (Simplified)"},
    {"zh-Hant", "繁體中文", "Chinese (Traditional)"},
}};

// The index is not checked, so the language must hold one of the declared codes.
const LanguageInfo& info(VornLanguage language) {
  return languageTable[static_cast<VornLanguage::Code>(language)];
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  return left.size() == right.size() && ascii::lowercased(left) == ascii::lowercased(right);
}

bool isWhitespaceOrNewline(unsigned char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' ||
         character == '\v' || character == '\f';
}

// Returns a view into the caller's text, which must outlive the result; nothing is copied. Text
// made of whitespace alone gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isWhitespaceOrNewline(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isWhitespaceOrNewline(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// substr() cuts at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// While a follow-system body runs, setCurrent() applies a language without
// storing it, so that "system" stays the stored choice.
class PersistenceGuard {
 public:
  static PersistenceGuard& shared() {
    static PersistenceGuard guard;
    return guard;
  }
  int64_t depth() {
    std::lock_guard lock(mutex_);
    return suppressDepth_;
  }
  void raise() {
    std::lock_guard lock(mutex_);
    ++suppressDepth_;
  }
  // Stops at 0: a negative count would fail the depth() == 0 test of the setters and keep them
  // from storing.
  void lower() {
    std::lock_guard lock(mutex_);
    suppressDepth_ = std::max<int64_t>(0, suppressDepth_ - 1);
  }

 private:
  std::mutex mutex_;
  // A count and not a flag, so that bodies can nest: 0, 1, 2, back to 1, and storing resumes only
  // at 0. It belongs to the process, so setters on other threads are held back too while a body
  // runs.
  int64_t suppressDepth_ = 0;
};

// Loads before posting, so that a listener asking for texts need not be the first to read the
// packs. Any file reading happens on the calling thread.
void announce(VornLanguage language) {
  VornLocalizationStore::shared().preloadIfNeeded(language);
  VornNotificationCenter::shared().post(vornLanguageDidChange, language);
}

// Runs `body` while setCurrent() and setCurrentInMemory() store nothing.
void runWithStoresHeldBack(const std::function<void()>& body) {
  PersistenceGuard::shared().raise();
  // Lowers the count in a destructor, so it also drops when the body throws; otherwise no later
  // choice would be stored.
  struct Lower {
    ~Lower() { PersistenceGuard::shared().lower(); }
  } lowerOnExit;
  body();
}

}  // namespace

// The views point at string literals in the static table and stay valid for the whole run.
std::string_view VornLanguage::rawValue() const { return info(*this).code; }
std::string_view VornLanguage::nativeName() const { return info(*this).nativeName; }
std::string_view VornLanguage::englishName() const { return info(*this).englishName; }

std::string VornLanguage::displayName() const {
  if (equalsIgnoringAsciiCase(nativeName(), englishName())) {
    return std::string(nativeName());
  }
  return std::string(nativeName()) + " (" + std::string(englishName()) + ")";
}

bool VornLanguage::isRTL() const { return code_ == ar || code_ == fa || code_ == he; }

// The regional variants are spelled out because uppercasing their codes would give "PT-BR" or
// "ZH-HANS".
std::string VornLanguage::shortCode() const {
  switch (code_) {
    case ptBR: return "PT";
    case ptPT: return "PT-PT";
    case zhHans: return "ZH";
    case zhHant: return "ZH-TW";
    default: {
      return ascii::uppercased(rawValue());
    }
  }
}

// The chain is one step deep: neither parent has a parent of its own, and the store's lookup
// follows a single step. A longer chain would need a loop there.
std::optional<VornLanguage> VornLanguage::fallbackParent() const {
  switch (code_) {
    case ptPT: return VornLanguage(ptBR);
    case zhHant: return VornLanguage(zhHans);
    default: return std::nullopt;
  }
}

const std::array<VornLanguage, VornLanguage::caseCount>& VornLanguage::allCases() {
  // Builds the array at compile time from the indices 0 to 36, which relies on the enumerators
  // being consecutive from 0.
  static constexpr auto cases = []<size_t... Index>(std::index_sequence<Index...>) {
    return std::array<VornLanguage, caseCount>{VornLanguage(static_cast<Code>(Index))...};
  }(std::make_index_sequence<caseCount>{});
  return cases;
}

const std::vector<VornLanguage>& VornLanguage::sortedCases() {
  static const auto sorted = [] {
    std::vector<VornLanguage> cases(allCases().begin(), allCases().end());
    std::stable_sort(cases.begin(), cases.end(), [](VornLanguage left, VornLanguage right) {
      return unicode::localizedStandardLess(left.englishName(), right.englishName());
    });
    return cases;
  }();
  return sorted;
}

std::optional<VornLanguage> VornLanguage::fromRawValue(std::string_view code) {
  for (const VornLanguage language : allCases()) {
    if (language.rawValue() == code) {
      return language;
    }
  }
  return std::nullopt;
}

// Goes from the most exact rule to the loosest: whole code, then the Chinese, Portuguese and
// Norwegian families, then the base language alone. The families must come before the base step,
// since "zh", "pt", "no" and "nn" equal no code in the table.
std::optional<VornLanguage> VornLanguage::match(std::string_view rawTag) {
  std::string tag(trimmed(rawTag));
  std::replace(tag.begin(), tag.end(), '_', '-');
  if (tag.empty()) {
    return std::nullopt;
  }
  for (const VornLanguage language : allCases()) {
    if (equalsIgnoringAsciiCase(tag, language.rawValue())) {
      return language;
    }
  }
  tag = ascii::lowercased(tag);

  // "zh_TW" arrives here as "zh-tw", contains "-tw" and gives zhHant; "zh-SG" contains no marker
  // and gives zhHans.
  if (tag == "zh" || startsWith(tag, "zh-")) {
    for (const std::string_view marker : {"hant", "-tw", "-hk", "-mo"}) {
      if (tag.find(marker) != std::string::npos) {
        return VornLanguage(zhHant);
      }
    }
    return VornLanguage(zhHans);
  }
  if (tag == "pt" || startsWith(tag, "pt-")) {
    return VornLanguage(startsWith(tag, "pt-pt") ? ptPT : ptBR);
  }
  // The hyphen is part of the prefix so that a longer code that merely begins with "no", such as
  // "non", is not taken for Norwegian.
  for (const std::string_view norwegian : {"no", "nb", "nn"}) {
    if (tag == norwegian || startsWith(tag, std::string(norwegian) + "-")) {
      return VornLanguage(nb);
    }
  }

  // Finds the first non-empty piece between hyphens: "-de-at" skips the empty piece before the
  // first hyphen and yields "de". A tag of hyphens alone keeps itself as base and matches nothing.
  std::string_view base = tag;
  std::string_view rest = tag;
  while (!rest.empty()) {
    const size_t hyphen = rest.find('-');
    const std::string_view piece = rest.substr(0, hyphen);
    if (!piece.empty()) {
      base = piece;
      break;
    }
    rest = hyphen == std::string_view::npos ? std::string_view{} : rest.substr(hyphen + 1);
  }
  // "iw" and, below, "in" are the former ISO 639 codes of Hebrew and Indonesian, which some
  // systems still report.
  if (base == "iw") {
    return VornLanguage(he);
  }
  if (base == "in") {
    return VornLanguage(id);
  }
  for (const VornLanguage language : allCases()) {
    if (ascii::lowercased(language.rawValue()) == base) {
      return language;
    }
  }
  return std::nullopt;
}

// List order is preference order: "sr-Latn", "fr-CA", "de" gives French, because the first tag
// matches nothing and the second wins over the third.
VornLanguage VornLanguage::resolve(const std::vector<std::string>& tags) {
  for (const auto& tag : tags) {
    if (const auto language = match(tag)) {
      return *language;
    }
  }
  return VornLanguage(en);
}

VornLanguage VornLanguage::systemResolved() { return resolve(preferredLanguageTags()); }

std::string VornLanguage::storedPreferenceCode(const VornUserDefaults& defaults) {
  const auto stored = defaults.string(defaultsKey);
  const std::string_view code = stored ? trimmed(*stored) : std::string_view{};
  return code.empty() ? std::string(systemPreferenceCode) : std::string(code);
}

// A stored code that match() does not know, such as "xx", does not count as following the system,
// although current() then returns the system's language.
bool VornLanguage::isFollowingSystem(const VornUserDefaults& defaults) {
  return equalsIgnoringAsciiCase(storedPreferenceCode(defaults), systemPreferenceCode);
}

VornLanguage VornLanguage::current(const VornUserDefaults& defaults) {
  const std::string code = storedPreferenceCode(defaults);
  if (!equalsIgnoringAsciiCase(code, systemPreferenceCode)) {
    if (const auto language = match(code)) {
      return *language;
    }
  }
  return systemResolved();
}

void VornLanguage::setCurrent(VornLanguage language, VornUserDefaults& defaults) {
  if (PersistenceGuard::shared().depth() == 0) {
    // Stored before the announcement, so that a listener calling current() reads the new code and
    // not the old one.
    defaults.set(defaultsKey, std::string(language.rawValue()));
  }
  announce(language);
}

void VornLanguage::setCurrentInMemory(VornLanguage language, VornUserDefaults& defaults) {
  if (PersistenceGuard::shared().depth() == 0) {
    (void)defaults.setInMemory(defaultsKey, std::string(language.rawValue()));
  }
  announce(language);
}

// Ignores the guard's count, since "system" is the very value the guard protects.
void VornLanguage::setFollowSystem(VornUserDefaults& defaults) {
  defaults.set(defaultsKey, std::string(systemPreferenceCode));
  announce(systemResolved());
}

// With a body that calls setCurrent(de), two changes are posted, the system language and then
// German, while the stored code stays "system".
void VornLanguage::applyFollowSystem(const std::function<void()>& body, VornUserDefaults& defaults) {
  setFollowSystem(defaults);
  runWithStoresHeldBack(body);
}

void VornLanguage::applyFollowSystemInMemory(const std::function<void()>& body, VornUserDefaults& defaults) {
  (void)defaults.setInMemory(defaultsKey, std::string(systemPreferenceCode));
  announce(systemResolved());
  runWithStoresHeldBack(body);
}

VornLanguage VornLanguage::decode(const nlohmann::json& value) {
  // A non-string value becomes empty text and so takes the same path as a blank one. The text
  // needs its own variable because the trimmed code is a view into it.
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  const std::string_view code = trimmed(text);
  if (code.empty() || equalsIgnoringAsciiCase(code, systemPreferenceCode)) {
    return systemResolved();
  }
  if (const auto exact = fromRawValue(code)) {
    return *exact;
  }
  if (const auto matched = match(code)) {
    return *matched;
  }
  return systemResolved();
}

std::ostream& operator<<(std::ostream& stream, VornLanguage language) {
  return stream << language.rawValue();
}

VornLanguageSelection VornLanguageSelection::current(const VornUserDefaults& defaults) {
  if (VornLanguage::isFollowingSystem(defaults)) {
    return system();
  }
  return explicitLanguage(VornLanguage::current(defaults));
}

// The system choice is resolved anew on each call, so the result can change with the system's
// list; an explicit language stays fixed.
VornLanguage VornLanguageSelection::resolvedLanguage() const {
  return language_ ? *language_ : VornLanguage::systemResolved();
}

}  // namespace vorn

// Returns the language by value because VornLanguage has no default constructor, which the
// library's usual fill-in form of from_json needs.
vorn::VornLanguage nlohmann::adl_serializer<vorn::VornLanguage>::from_json(const nlohmann::json& json) {
  return vorn::VornLanguage::decode(json);
}

void nlohmann::adl_serializer<vorn::VornLanguage>::to_json(nlohmann::json& json,
                                                          vorn::VornLanguage language) {
  json = std::string(language.rawValue());
}
