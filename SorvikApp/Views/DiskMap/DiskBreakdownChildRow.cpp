/*
 * Turns one child node into the texts, colours and actions of its row, and applies the row's hover
 * changes to the shared monitor. present fills in the ordinary look first, then lets special cases
 * replace parts of it, so the order of its steps decides what wins. The functions keep no state of
 * their own.
 */
#include "SorvikApp/Views/DiskMap/DiskBreakdownChildRow.h"

#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <cmath>

namespace sorvik::DiskBreakdownChildRow {

// For a parent of 1000, a size of 50 gives 0.05, while 5 gives 0.005 and is raised to 0.02.
double share(int64_t size, int64_t parentTotal) {
  const double quotient = static_cast<double>(size) / static_cast<double>(parentTotal);
  // Tested before the clamp, which would hand NaN back unchanged because its comparisons are all
  // false. Zero divided by zero gets here.
  if (std::isnan(quotient)) {
    return 0.02;
  }
  return std::clamp(quotient, 0.02, 1.0);
}

DiskBreakdownRowPresentation present(const DiskNode& child, long long colorIndex, int64_t parentTotal,
                                     vorn::VornLanguage language, uint64_t linkCount) {
  DiskBreakdownRowPresentation row;
  row.size = child.effectiveSize();
  row.sizeText = vorn::VornByteFormatter::format(row.size, language);
  row.share = share(row.size, parentTotal);
  // Worked out apart from the bar's share, so 5 of 1000 reads 0.5% although its bar is drawn at
  // 2%.
  row.percentage = static_cast<double>(row.size) / static_cast<double>(parentTotal) * 100.0;
  row.percentageText = vorn::vornDecimal(row.percentage, 1, language) + "%";
  row.color = SunburstLayoutCache::paletteColor(colorIndex);
  if (child.isDirectory()) {
    row.symbol = "folder.fill";
    row.symbolColor = row.color;
    row.actions = {DiskBreakdownAction::reveal, DiskBreakdownAction::trash};
  } else {
    row.symbol = "doc.fill";
    row.symbolColor = vorn::VornGlassTokens::textSecondary;
    row.actions = {DiskBreakdownAction::quickLook, DiskBreakdownAction::reveal, DiskBreakdownAction::trash};
  }
  // With three names the note begins "one file of 3 names". Directories are left out whatever
  // their link count.
  if (!child.isDirectory() && linkCount > 1) {
    const std::string names = vorn::vornGroupedCount(static_cast<int64_t>(linkCount), language);
    row.note = vorn::vornText("one file of " + names + " names: freed only with its last name",
                              names + " adlı tek dosya: yalnızca son adıyla boşalır", language);
  }
  // Comes last so that its colour and note replace those set above, the hard link note included.
  if (child.isUnreadable()) {
    // Marked in the map's colour for it, whatever its place in the palette.
    row.color = SunburstLayoutCache::unreadableColor;
    // Set again because a folder's symbol colour was copied earlier and would keep the palette
    // entry.
    row.symbolColor = row.color;
    row.note = DiskMapParts::unreadableText(child, language);
  }
  return row;
}

std::string actionText(DiskBreakdownAction action, vorn::VornLanguage language) {
  switch (action) {
    case DiskBreakdownAction::quickLook:
      return vorn::vornText("Quick Look (Space)", "Hızlı Önizleme (Space)", language);
    case DiskBreakdownAction::reveal:
      // There is no Finder here: the desktop's file manager shows the item.
      return vorn::vornText("Show in File Manager", "Dosya Yöneticisinde Göster", language);
    case DiskBreakdownAction::trash:
      return vorn::vornText("Move to Trash", "Çöp Sepetine Taşı", language);
  }
  // Reached only by a value outside the enumerators.
  return {};
}

std::string_view actionSymbol(DiskBreakdownAction action) {
  switch (action) {
    case DiskBreakdownAction::quickLook:
      return "eye";
    case DiskBreakdownAction::reveal:
      return "magnifyingglass.circle";
    case DiskBreakdownAction::trash:
      return "trash";
  }
  return {};
}

void pointerEntered(DiskHoverMonitor& monitor, const std::string& childID) {
  if (monitor.hoveredNodeID.get() != childID) {
    monitor.hoveredNodeID.set(childID);
  }
}

void pointerLeft(DiskHoverMonitor& monitor, const std::string& childID) {
  // If row B is entered before row A's leave arrives, the monitor holds B, and A's leave changes
  // nothing.
  if (monitor.hoveredNodeID.get() == childID) {
    monitor.hoveredNodeID.set(std::nullopt);
  }
}

}  // namespace sorvik::DiskBreakdownChildRow
