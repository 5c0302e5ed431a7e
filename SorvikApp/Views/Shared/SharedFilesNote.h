#pragma once
// What a row says when removing its place alone leaves files of several
// names (hard links) behind for their other names, in another row or
// elsewhere, or data its files share by reference with files elsewhere:
// its figure is then less than the place holds, and the row says why, as
// Large & Old says how many names a file has. A place holding a file and a
// copy of it by reference frees their data once, less than they take: the
// row says that too.

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Localization/VornLanguage.h"

#include <string>

namespace sorvik::SharedFilesNote {

// "shares 2 file(s) with other places" (files of several names, and files
// whose data a copy by reference keeps elsewhere), "counts the data 2
// file(s) share by reference once" (files sharing data with another file
// of the place), both after a middle dot, or empty when removing the place
// alone frees every file it holds, each once.
std::string note(const PlaceBlocks& blocks, vorn::VornLanguage language);

// `line` with the note after a middle dot, when there is one.
std::string withNote(const std::string& line, const PlaceBlocks& blocks, vorn::VornLanguage language);

}  // namespace sorvik::SharedFilesNote
