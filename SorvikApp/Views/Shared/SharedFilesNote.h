#pragma once
// What a row says when removing its place alone leaves files of several
// names (hard links) behind for their other names, in another row or
// elsewhere: its figure is then less than the place holds, and the row
// says why, as Large & Old says how many names a file has.

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Localization/VornLanguage.h"

#include <string>

namespace sorvik::SharedFilesNote {

// "shares 2 file(s) with other places", or empty when removing the place
// alone frees every file it holds.
std::string note(const PlaceBlocks& blocks, vorn::VornLanguage language);

// `line` with the note after a middle dot, when there is one.
std::string withNote(const std::string& line, const PlaceBlocks& blocks, vorn::VornLanguage language);

}  // namespace sorvik::SharedFilesNote
