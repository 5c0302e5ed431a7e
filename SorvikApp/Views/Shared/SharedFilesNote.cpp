#include "SorvikApp/Views/Shared/SharedFilesNote.h"

#include "VornKit/Localization/VornText.h"

namespace sorvik::SharedFilesNote {

std::string note(const PlaceBlocks& blocks, vorn::VornLanguage language) {
  if (blocks.linkedNames.empty() && blocks.sharedExtents.empty()) {
    return {};
  }
  RemovalTally alone;
  alone.add(blocks);
  // Files of several names, and files whose data a copy by reference keeps
  // elsewhere: the place frees less than they take.
  const int64_t shared = alone.filesKeptByOtherNames() + alone.filesSharingDataKeptElsewhere();
  // Files sharing data with another file the place holds: it counts once.
  const int64_t once = alone.filesSharingDataCountedOnce();
  std::string note;
  if (shared >= 1) {
    const std::string count = std::to_string(shared);
    note = vorn::vornText("shares " + count + " file(s) with other places",
                          count + " dosyayı başka yerlerle paylaşıyor", language);
  }
  if (once >= 1) {
    const std::string count = std::to_string(once);
    note += (note.empty() ? "" : " · ") + vorn::vornText("counts the data " + count + " file(s) share by reference once",
                                                          count + " dosyanın başvuruyla paylaştığı veriyi bir kez sayar",
                                                          language);
  }
  return note;
}

std::string withNote(const std::string& line, const PlaceBlocks& blocks, vorn::VornLanguage language) {
  const std::string shared = note(blocks, language);
  if (shared.empty()) {
    return line;
  }
  return line.empty() ? shared : line + " · " + shared;
}

}  // namespace sorvik::SharedFilesNote
