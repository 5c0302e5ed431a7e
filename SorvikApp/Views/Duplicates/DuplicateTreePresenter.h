#pragma once
// The duplicate tree's texts, colours and geometry that follow from a row's
// values alone: the colour of a duplicate group, the badge of a copy, how
// far a row is indented, and the labels of the controls and the warning
// banner in the interface language. Pure functions, tested in tables without
// a display; the delegate and the view draw what they return.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik::DuplicateTreePresenter {

// Eight colours of the disk palette (its entries 0, 2, 5, 7, 8, 6, 4, 9), so
// that a group's colour never clashes with the map's own.
const std::array<vorn::VornColor, 8>& hashPalette();
// h = h × 31 + byte over the first 8 bytes of the hash (wrapping), modulo 8:
// the empty hash gives 0, "abc" gives 2. Hashes sharing their first 8 bytes
// share a colour.
size_t hashPaletteIndex(std::string_view hash);
vorn::VornColor colorForHash(std::string_view hash);

// "#<first 6 characters of the hash> • <copies>×"; the same in every language.
QString hashBadge(std::string_view hash, int64_t groupCopyCount);

enum class RowPart { folderRow, fileRow, copyList };
// min(depth, 10) × 18 plus 6 for a folder row, 14 for a file row and 42 for
// the list of a file's other copies; a negative depth counts as 0.
double leadingInset(int64_t depth, RowPart part);

// How many other copies a file row lists when its list is open.
constexpr size_t shownSiblingLimit = 20;

// "<count> rows" with the system's digit grouping.
QString rowCountText(int64_t count, vorn::VornLanguage language);
// "<n> dups" on a folder row.
QString duplicateCountText(int64_t count, vorn::VornLanguage language);
// "<n> other copy" (always singular), on a file row's button.
QString otherCopiesText(int64_t count, vorn::VornLanguage language);
// The over-selection banner's message for `groupCount` fully selected groups.
QString overSelectionWarning(int64_t groupCount, vorn::VornLanguage language);

// The fixed texts of the tree.
struct Texts {
  QString filterPlaceholder;
  QString expandAll;
  QString collapse;
  QString clearSelection;
  QString keepOneEach;
  QString selectCopies;
  QString keepMaster;
  QString quickLook;
  QString reveal;        // the tooltip and accessible name of a reveal button
  QString revealCopy;    // the title of the button that reveals one other copy
  QString noMatch;
  QString clearFilter;   // accessible name of the filter's clear button
  QString filterName;    // accessible name of the filter field
  QString selectFile;    // accessible name of a copy's checkbox
  QString listName;      // accessible name of the list
};
Texts texts(vorn::VornLanguage language);

}  // namespace sorvik::DuplicateTreePresenter
