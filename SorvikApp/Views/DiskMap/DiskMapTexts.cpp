/*
 * Builds the map's short texts by joining grouped numbers, formatted sizes and item names with
 * words in the requested language. Each function depends only on its arguments.
 */
#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"

#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

namespace sorvik::DiskMapTexts {

// The noun is chosen by the same count that is printed; Turkish passes a single form because its
// nouns stay singular after a number.
std::string fileCount(int64_t count, vorn::VornLanguage language) {
  return vorn::vornGroupedCount(count, language) + " " + vorn::vornCountNoun(count, "file", "files", "dosya", language);
}

std::string entryCount(int64_t count, vorn::VornLanguage language) {
  return vorn::vornGroupedCount(count, language) + " " +
         vorn::vornCountNoun(count, "entry", "entries", "öğe", language);
}

std::string styleName(DiskMapVisualStyle style, vorn::VornLanguage language) {
  return style == DiskMapVisualStyle::sunburst ? vorn::vornText("Sunburst", "Halkalar", language)
                                               : vorn::vornText("Treemap", "Kareler", language);
}

std::string largestItems(const DiskNode& folder, vorn::VornLanguage language, size_t count) {
  std::string text;
  size_t listed = 0;
  for (const DiskNode& child : folder.children()) {
    // Tested before an item is added, so a count of 0 gives an empty text without the heading,
    // which is written only with the first item.
    if (listed == count) {
      break;
    }
    text += (listed == 0 ? vorn::vornText("Largest items: ", "En büyük öğeler: ", language) : std::string("; ")) +
            vorn::unicode::displayText(child.name()) + ", " +
            vorn::VornByteFormatter::format(child.effectiveSize(), language);
    ++listed;
  }
  return text;
}

}  // namespace sorvik::DiskMapTexts
