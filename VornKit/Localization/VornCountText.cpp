/*
 * Picks the noun by comparing the count with exactly 1, so 0, 2 and -1 take the plural, and leaves
 * the language to vornText().
 */
#include "VornKit/Localization/VornCountText.h"

#include "VornKit/Localization/VornText.h"

namespace vorn {

std::string englishNoun(int64_t count, std::string_view singular, std::string_view plural) {
  return std::string(count == 1 ? singular : plural);
}

std::string vornCountNoun(int64_t count, std::string_view enSingular, std::string_view enPlural, std::string_view tr,
                          VornLanguage language) {
  return vornText(englishNoun(count, enSingular, enPlural), tr, language);
}

}  // namespace vorn
