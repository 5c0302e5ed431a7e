#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"

#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"

namespace sorvik::DiskMapTexts {

std::string fileCount(int64_t count, vorn::VornLanguage language) {
  return vorn::vornGroupedCount(count, language) + " " + vorn::vornCountNoun(count, "file", "files", "dosya", language);
}

std::string entryCount(int64_t count, vorn::VornLanguage language) {
  return vorn::number::integer(count) + " " + vorn::vornCountNoun(count, "entry", "entries", "öğe", language);
}

}  // namespace sorvik::DiskMapTexts
