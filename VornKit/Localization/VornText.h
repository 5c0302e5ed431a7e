#pragma once
// The one entry point for user-visible text. Every text is written in the
// code in English and Turkish; other languages come from language packs, and
// English is the last fallback. Safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

std::string vornText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                     VornLanguage language);

inline std::string vornText(std::string_view en, std::string_view tr, VornLanguage language) {
  return vornText(en, tr, std::nullopt, language);
}

// In the current interface language.
inline std::string vornText(std::string_view en, std::string_view tr) {
  return vornText(en, tr, std::nullopt, VornLanguage::current());
}

}  // namespace vorn
