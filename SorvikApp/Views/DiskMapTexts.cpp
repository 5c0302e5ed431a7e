/*
 * Writes counts of files and entries as text with the noun for the language, the file counts with
 * their digits grouped in threes.
 */
#include "SorvikApp/Views/DiskMapTexts.h"

#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"

namespace sorvik::DiskMapTexts {

std::string groupedCount(int64_t count, vorn::VornLanguage language) {
  const std::string digits = vorn::number::integer(count);
  const size_t sign = (!digits.empty() && digits.front() == '-') ? 1 : 0;
  const char separator = language == vorn::VornLanguage::tr ? '.' : ',';
  std::string grouped;
  for (size_t index = 0; index < digits.size(); ++index) {
    const size_t remaining = digits.size() - index;
    // Separators go where a multiple of three digits is left, but not before the first digit:
    // "-123456" has six left right after the sign and gets none there, then one before the 4,
    // giving "-123,456".
    if (index > sign && remaining % 3 == 0) {
      grouped += separator;
    }
    grouped += digits[index];
  }
  return grouped;
}

std::string fileCount(int64_t count, vorn::VornLanguage language) {
  return groupedCount(count, language) + " " + vorn::vornCountNoun(count, "file", "files", "dosya", language);
}

std::string entryCount(int64_t count, vorn::VornLanguage language) {
  return vorn::number::integer(count) + " " + vorn::vornCountNoun(count, "entry", "entries", "öğe", language);
}

}  // namespace sorvik::DiskMapTexts
