#pragma once
// One measured junk finding as the scanner reports it, and the report of a
// whole scan with its derived totals. Plain values: safe to hand from a
// worker to the interface thread.

#include "SorvikCore/Models/SharedList.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/SystemJunk/JunkSafetyLevel.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"
#include "VornKit/Utilities/Date.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct SystemJunkItem {
  // Standardises `url`, makes `id` from the category's raw value, ":" and
  // that path, and stores negative sizes and counts as 0.
  SystemJunkItem(SystemJunkCategory category, std::string name, std::string detail, std::string_view url,
                 int64_t sizeBytes, int64_t fileCount, std::optional<vorn::Date> modificationDate,
                 JunkSafetyLevel safetyLevel, bool isEvictableCloudItem = false, bool isRunningAppCache = false);

  std::string id;
  SystemJunkCategory category;
  std::string name;    // the list's title
  std::string detail;  // the second line: "~/…" or a remark
  std::string url;     // the item's standardised path
  // What removing the item alone frees (RemovalFigure::freedAlone of
  // `blocks`).
  int64_t sizeBytes = 0;
  int64_t fileCount = 0;
  std::optional<vorn::Date> modificationDate;  // the newest found in the item
  JunkSafetyLevel safetyLevel;
  bool isEvictableCloudItem = false;  // a synchronised file whose local copy can be dropped
  bool isRunningAppCache = false;     // its application ran when the scan started
  // What the item holds as its removal counts it, so that a selection of
  // items is figured as one removal (RemovalTally); `sizeBytes` of its own
  // when the item was made without a measurement.
  PlaceBlocks blocks;

  // Takes the item's measurement: `blocks`, and `sizeBytes` from it.
  void setBlocks(PlaceBlocks measured);

  // Whether the item is a Trash row of another volume's Trash (an entry of
  // "<volume>/.Trash-<uid>/files" or "<volume>/.Trash/<uid>/files"): worked
  // out once, from the category and the path, when the item is made. The
  // report's display caches and the list's rows ask it of every row at
  // every change, and a Trash can list a hundred thousand.
  bool isInVolumeTrash() const { return inVolumeTrash_; }

  friend bool operator==(const SystemJunkItem&, const SystemJunkItem&) = default;

 private:
  bool inVolumeTrash_ = false;
};

// An item of the user's Trash on another volume: junk of its own, cleaned by
// deleting it for good (there is no Trash for a Trash), never with the home
// Trash. (SystemJunkItem::isInVolumeTrash.)
bool isVolumeTrashJunk(const SystemJunkItem& item);
// Whether the user may select the item to clean it: not a cloud file (its
// local copy is evicted instead) and not an item of the home Trash (emptied
// with the Trash).
bool isSelectableJunk(const SystemJunkItem& item);
// Whether the item is safe to clean without being looked at: ticked when a
// junk list is first shown and taken by a safe clean. A safe item, but
// never a Trash's (the Trash is emptied on its own) nor a cloud file (its
// local copy is evicted, not deleted). The ignore list is the caller's.
bool isPreselectedJunk(const SystemJunkItem& item);

// What removing together the items of `items` that `take` accepts frees
// (RemovalFigure's rule: a file two of them hold names of counts once, when
// both go).
template <typename Items, typename Take>
int64_t freedByRemovingItems(const Items& items, Take&& take) {
  RemovalTally removal;
  for (const SystemJunkItem& item : items) {
    if (take(item)) {
      removal.add(item.blocks);
    }
  }
  return removal.bytes();
}

struct SystemJunkScanReport {
  // Stores a negative purgeable figure as 0.
  SystemJunkScanReport(std::vector<SystemJunkItem> items, int64_t purgeableAPFSBytes, vorn::Date scannedAt,
                       double durationSeconds, std::vector<UnreadablePlace> unreadablePlaces = {});

  // Largest first. Shared by the report's copies: a copy costs a
  // reference (the workspace hands its report to the move's worker to be
  // pruned there, and the smart-care report holds one).
  SharedList<SystemJunkItem> items;
  int64_t purgeableAPFSBytes = 0;     // what the root volume can free on demand
  vorn::Date scannedAt;
  double durationSeconds = 0;
  // The places the scan looked at and could not read (wholly, or some of
  // what they hold), ordered by path: their junk is missing from `items` or
  // counted short.
  std::vector<UnreadablePlace> unreadablePlaces;
  // Those of them that are a folder of one of the user's Trashes ("files",
  // "info") or lie inside one, in the same order: such a Trash is no empty
  // one, and its rows leave out what could not be read.
  std::vector<UnreadablePlace> unreadableTrashPlaces;

  // What removing the items (all, the safe ones, those of a category)
  // frees together, computed on each call.
  int64_t totalBytes() const;
  int64_t safeBytes() const;
  int64_t bytes(SystemJunkCategory category) const;
};

// The Trash rows as a scan lists them now (SystemJunkScanner::scanTrashBins).
struct TrashBinScan {
  std::vector<SystemJunkItem> rows;  // in no particular order
  // The places of the Trashes that could not be read (wholly), as a scan's
  // report has them in `unreadableTrashPlaces`, ordered by path.
  std::vector<UnreadablePlace> unreadablePlaces;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::SystemJunkItem> {
  size_t operator()(const sorvik::SystemJunkItem& item) const noexcept;
};
