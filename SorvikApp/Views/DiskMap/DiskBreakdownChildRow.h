#pragma once
// One row of the largest-items list beside the disk map: a direct child of
// the folder shown, with its kind icon, name, size, its share of the folder
// as a bar and a percentage (or, for a child that could not be read, that),
// and its small actions (Quick Look for a file,
// show in the file manager, move to the Trash). What a row shows is worked
// out here, without a display; DiskBreakdownList draws it.
//
// A row writes the shared hovered node but never reads it for its own look:
// entering puts the child's id in the monitor, leaving takes it out only
// while it is still the row's own (another row, the sunburst or the treemap
// may have set theirs meanwhile). GUI thread.

#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikCore/Models/DiskNode.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

enum class DiskBreakdownAction { quickLook, reveal, trash };

struct DiskBreakdownRowPresentation {
  int64_t size = 0;               // the child's effective size
  std::string sizeText;           // through the byte formatter
  double share = 0.02;            // size ÷ folder total, clamped to 0.02...1 (the bar)
  double percentage = 0;          // not clamped
  std::string percentageText;     // "%.1f%%", locale-independent
  vorn::VornColor color;          // the palette entry of the row's index
  std::string_view symbol;        // "folder.fill" or "doc.fill"
  vorn::VornColor symbolColor;    // the palette colour for a folder, secondary text for a file
  std::vector<DiskBreakdownAction> actions;  // left to right
  // Shown in place of the share bar: why the child's figures fall short
  // (it could not be read). Empty for a child read whole.
  std::string note;
};

namespace DiskBreakdownChildRow {

// What the row of `child` shows at index `colorIndex` of a folder whose
// effective size (raised to at least 1) is `parentTotal`, texts in
// `language`. A file of `linkCount` names (hard links) says so in its
// note: its size is what it takes, and moving it to the Trash frees that
// only with its last name.
DiskBreakdownRowPresentation present(const DiskNode& child, long long colorIndex, int64_t parentTotal,
                                     vorn::VornLanguage language, uint64_t linkCount = 1);

// size ÷ parentTotal clamped to 0.02...1; NaN counts as 0.02.
double share(int64_t size, int64_t parentTotal);

// The button's tooltip and accessible name.
std::string actionText(DiskBreakdownAction action, vorn::VornLanguage language);
std::string_view actionSymbol(DiskBreakdownAction action);

// The hover rules above.
void pointerEntered(DiskHoverMonitor& monitor, const std::string& childID);
void pointerLeft(DiskHoverMonitor& monitor, const std::string& childID);

}  // namespace DiskBreakdownChildRow

}  // namespace sorvik
