#pragma once
// What the system-junk panel shows and asks for, worked out from the view
// model's values alone: the header's lines, the clean button, the category
// chips and what a tap on one does, which of the scanning banner, the list
// or the empty card fills the lower area, a row's look, and the Trash
// request of "Clean Selected". Pure functions, tested in tables without a
// display.

#include "SorvikApp/ViewModels/DisplaySections.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::SystemJunkPresenter {

// ---- The header ----

std::string headerTitle(vorn::VornLanguage language);
// Shown in place of the count line while there is no report.
std::string headerSubtitle(vorn::VornLanguage language);
// "<count> items · <size>" of the junk shown (ignored items left out).
std::string countLine(const JunkTotals& shown, vorn::VornLanguage language);
// "Purgeable: <size>", only from 1 byte on.
std::optional<std::string> purgeablePill(const SystemJunkScanReport& report);
std::string searchPlaceholder(vorn::VornLanguage language);
std::string scanButton(vorn::VornLanguage language);
std::string emptyTrashButton(vorn::VornLanguage language);
// "Empty Trash" is offered from 1 byte in the Trash on.
bool showsEmptyTrash(int64_t trashBinBytes);
// What the panel says, under the chips, of the user's Trashes that could not
// be read (wholly): the first place and why, how many more, and that what
// they hold is neither listed nor removed; empty when every Trash was read.
std::string trashNote(const std::vector<UnreadablePlace>& trashPlaces, vorn::VornLanguage language);
// "Clean Selected" with nothing selected, else "Trash (<size>)".
std::string cleanButton(bool hasSelection, int64_t selectedBytes, vorn::VornLanguage language);
bool cleanButtonEnabled(bool hasSelection, bool isTrashing);
// The selected rows a filter hides, which the button leaves as they are;
// empty when none.
std::string hiddenSelectionNote(int64_t hiddenCount, vorn::VornLanguage language);

// ---- The chips ----

struct Chip {
  std::optional<SystemJunkCategory> category;  // none: the "All" chip
  std::string text;
  bool active = false;

  friend bool operator==(const Chip&, const Chip&) = default;
};
// "All (<count of the categories' items>)" first, then each category with
// items, or the active filter's even without any, in category order.
std::vector<Chip> chips(const std::map<SystemJunkCategory, JunkCategoryStat>& stats,
                        std::optional<SystemJunkCategory> activeFilter, vorn::VornLanguage language);
// The filter after a tap on a category's chip: off for the active one.
std::optional<SystemJunkCategory> filterAfterTap(std::optional<SystemJunkCategory> activeFilter,
                                                 SystemJunkCategory tapped);
std::string safeOnlyButton(vorn::VornLanguage language);
std::string toggleVisibleButton(vorn::VornLanguage language);

// ---- The lower area ----

enum class LowerArea { scanning, list, firstRunEmpty, noMatchEmpty };
LowerArea lowerArea(bool isScanning, bool hasReport, bool hasListedItems);
std::string scanningText(vorn::VornLanguage language);
std::string emptyTitle(bool hasReport, vorn::VornLanguage language);
std::string emptyDescription(vorn::VornLanguage language);
std::string emptyScanButton(vorn::VornLanguage language);

// ---- A row ----

// Neither a cloud copy (evicted from its row) nor an entry of the home Trash
// (emptied as a whole): only these get a checkbox.
bool isSelectable(const SystemJunkItem& item);
// The symbol shown in place of the checkbox of an item that is not
// selectable; empty for a selectable one.
std::string_view leadSymbol(const SystemJunkItem& item);
std::string runningBadge(vorn::VornLanguage language);
std::string evictButton(vorn::VornLanguage language);
std::string evictTooltip(vorn::VornLanguage language);
std::string ignoreTooltip(vorn::VornLanguage language);

// ---- "Clean Selected" ----

struct TrashRequest {
  std::vector<std::string> urls;
  std::vector<int64_t> itemBytes;
  int64_t estimatedBytes = 0;
  std::string title;
  // The items of another volume's Trash among `urls`: deleted for good.
  std::vector<std::string> removedForGood;

  friend bool operator==(const TrashRequest&, const TrashRequest&) = default;
};
// The selected items in report order without the cloud copies and the home
// Trash's entries, which this button never moves; the entries of another
// volume's Trash are marked to be deleted for good. Titled "<count> system
// junk item(s)". Nothing when no item is left: then no confirmation shows.
std::optional<TrashRequest> cleanRequest(const std::vector<SystemJunkItem>& selectedItems,
                                         vorn::VornLanguage language);
// What that request is drawn from, gathered item by item: the paths, packed
// into one buffer, with each item's size and whether it is deleted for good.
// No item is copied (50,000 selected items, four strings each, took 0.6 s of
// the GUI thread to copy in a heap of many small freed blocks). The Clean
// button gathers it on the worker that screens the request.
class CleanSource {
 public:
  // Skips what the button never moves.
  void add(const SystemJunkItem& item);
  bool empty() const { return ends_.empty(); }
  std::optional<TrashRequest> request(vorn::VornLanguage language) const;

 private:
  std::string paths_;  // one after another
  std::vector<size_t> ends_;
  std::vector<int64_t> sizes_;
  std::vector<char> forGood_;
  RemovalTally removal_;  // what removing them together frees
};

}  // namespace sorvik::SystemJunkPresenter
