#include "SorvikApp/Views/Shared/SharedFilesNote.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Localization/VornNumberText.h"

namespace sorvik::SharedFilesNote {

std::string note(const PlaceBlocks& blocks, vorn::VornLanguage language) {
  if (blocks.linkedNames.empty()) {
    return {};
  }
  RemovalTally alone;
  alone.add(blocks);
  const int64_t shared = alone.filesKeptByOtherNames();
  if (shared < 1) {
    return {};
  }
  const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(shared), language);
  return vorn::vornText("shares " + count + " file(s) with other places",
                        count + " dosyayı başka yerlerle paylaşıyor", language);
}

std::string withNote(const std::string& line, const PlaceBlocks& blocks, vorn::VornLanguage language) {
  const std::string shared = note(blocks, language);
  if (shared.empty()) {
    return line;
  }
  return line.empty() ? shared : line + " · " + shared;
}

}  // namespace sorvik::SharedFilesNote
