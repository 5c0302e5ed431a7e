#pragma once
// The interface language: one of 37 languages, the user's stored choice (one
// explicit language or "system"), and how the effective language follows from
// that choice and the system's preferred-language list. Every function is
// safe from any thread. Changing the language posts "com.velmora.languageDidChange"
// on VornNotificationCenter::shared() with the new VornLanguage as its object.

#include "VornKit/Platform/VornUserDefaults.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::string_view vornLanguageDidChange = "com.velmora.languageDidChange";

class VornLanguage {
 public:
  // Declaration order is the order of allCases() and the order in which
  // match() tries the codes.
  enum Code : uint8_t {
    ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it,
    ja, ko, ms, nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant,
  };
  static constexpr size_t caseCount = 37;

  constexpr VornLanguage(Code code) : code_(code) {}  // NOLINT: a language is its code
  constexpr operator Code() const { return code_; }   // NOLINT: allows switch and ==

  // The BCP-47 code: "de", "pt-BR", "zh-Hant".
  std::string_view rawValue() const;
  // (The identity of a language is its raw code; the Indonesian case owns the name "id".)
  std::string_view nativeName() const;
  std::string_view englishName() const;
  // "Deutsch (German)"; the native name alone for English.
  std::string displayName() const;
  bool isRTL() const;
  // "DE", "PT" for pt-BR, "PT-PT", "ZH" for zh-Hans, "ZH-TW" for zh-Hant.
  std::string shortCode() const;
  // The locale identifier of the language (its raw code).
  std::string_view localeIdentifier() const { return rawValue(); }
  // pt-BR for pt-PT, zh-Hans for zh-Hant; nothing for every other language.
  std::optional<VornLanguage> fallbackParent() const;

  static const std::array<VornLanguage, caseCount>& allCases();
  // allCases() ordered by English name, as the language pickers list them.
  static const std::vector<VornLanguage>& sortedCases();

  static constexpr std::string_view defaultsKey = "com.velmora.preferredLanguage";
  static constexpr std::string_view systemPreferenceCode = "system";

  // Exact, case-sensitive match against the 37 codes.
  static std::optional<VornLanguage> fromRawValue(std::string_view code);
  // Maps any locale tag onto a language: "en_US" → en, "zh-HK" → zhHant,
  // "iw" → he, "pt-AO" → ptBR; nothing for "sr-Latn" or "xx".
  static std::optional<VornLanguage> match(std::string_view tag);
  // The first tag that matches; English when none does.
  static VornLanguage resolve(const std::vector<std::string>& tags);
  // resolve() over the system's preferred languages.
  static VornLanguage systemResolved();

  // The stored preference, trimmed; "system" when absent or blank.
  static std::string storedPreferenceCode(const VornUserDefaults& defaults = VornUserDefaults::standard());
  static bool isFollowingSystem(const VornUserDefaults& defaults = VornUserDefaults::standard());
  // The effective language; reads the store on every call.
  static VornLanguage current(const VornUserDefaults& defaults = VornUserDefaults::standard());

  // Chooses an explicit language: stores it (unless a follow-system body is
  // running), preloads its texts and posts the change.
  static void setCurrent(VornLanguage language, VornUserDefaults& defaults = VornUserDefaults::standard());
  // As setCurrent, but the choice is stored in the store's memory only: the
  // caller has the file written (VornUserDefaults::flush) on a thread that
  // may wait for the disk.
  static void setCurrentInMemory(VornLanguage language, VornUserDefaults& defaults);
  // Stores "system", preloads the system language's texts and posts it.
  static void setFollowSystem(VornUserDefaults& defaults = VornUserDefaults::standard());
  // setFollowSystem(), then runs `body` while setCurrent() leaves the stored
  // "system" alone (it still applies and announces the language).
  static void applyFollowSystem(const std::function<void()>& body,
                                VornUserDefaults& defaults = VornUserDefaults::standard());
  // As applyFollowSystem, but "system" is stored in the store's memory
  // only, as setCurrentInMemory stores a language: the caller has the file
  // written (VornUserDefaults::flush) on a thread that may wait for the disk.
  static void applyFollowSystemInMemory(const std::function<void()>& body, VornUserDefaults& defaults);

  // Lenient decoding of a stored value: a known code or any matching tag;
  // "system", blank, unknown or non-string values give systemResolved().
  static VornLanguage decode(const nlohmann::json& value);

 private:
  Code code_;
};

std::ostream& operator<<(std::ostream& stream, VornLanguage language);


// The user's choice: an explicit language, or following the system.
class VornLanguageSelection {
 public:
  static VornLanguageSelection system() { return VornLanguageSelection(std::nullopt); }
  static VornLanguageSelection explicitLanguage(VornLanguage language) {
    return VornLanguageSelection(language);
  }
  // `system` when the stored code is "system", else the current language.
  static VornLanguageSelection current(const VornUserDefaults& defaults = VornUserDefaults::standard());

  bool isSystem() const { return !language_.has_value(); }
  std::optional<VornLanguage> language() const { return language_; }
  VornLanguage resolvedLanguage() const;

  friend bool operator==(const VornLanguageSelection&, const VornLanguageSelection&) = default;

 private:
  explicit VornLanguageSelection(std::optional<VornLanguage> language) : language_(language) {}
  std::optional<VornLanguage> language_;
};

}  // namespace vorn

// Encoded as its raw code; decoded leniently (VornLanguage::decode).
template <>
struct nlohmann::adl_serializer<vorn::VornLanguage> {
  static vorn::VornLanguage from_json(const nlohmann::json& json);
  static void to_json(nlohmann::json& json, vorn::VornLanguage language);
};

template <>
struct std::hash<vorn::VornLanguage> {
  size_t operator()(vorn::VornLanguage language) const noexcept {
    return static_cast<size_t>(static_cast<vorn::VornLanguage::Code>(language));
  }
};
