#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/SearchText.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

// The disk map's drill position, the lists and totals the panels derive from
// the results, and the automatic selections of the duplicates tab.

namespace sorvik {

namespace {

constexpr int64_t bytesPerMegabyte = 1'048'576;

// Undated items sort as the distant future.
Date dateOrDistantFuture(const std::optional<Date>& date) { return date.value_or(Date::max()); }

// Stably sorts `listed` (items of one vector, in its order) by `keyOf`,
// ascending or descending. The sort runs over copies of the keys beside the
// items' addresses, so no comparison reaches into an item; as the items lie
// in one vector in source order, the address breaks ties exactly as a stable
// sort keeps them. A list already in order (a scan reports its large files
// largest first) is left as it is.
template <typename KeyOf>
void sortInSourceOrderBy(std::vector<const LargeFileItem*>& listed, KeyOf keyOf, bool descending) {
  using Key = decltype(keyOf(*listed.front()));
  if (listed.size() < 2) {
    return;
  }
  std::vector<std::pair<Key, const LargeFileItem*>> keyed;
  keyed.reserve(listed.size());
  for (const LargeFileItem* item : listed) {
    keyed.emplace_back(keyOf(*item), item);
  }
  const auto before = [descending](const std::pair<Key, const LargeFileItem*>& left,
                                   const std::pair<Key, const LargeFileItem*>& right) {
    if (left.first != right.first) {
      return descending ? right.first < left.first : left.first < right.first;
    }
    return std::less<const LargeFileItem*>{}(left.second, right.second);
  };
  if (std::is_sorted(keyed.begin(), keyed.end(), before)) {
    return;
  }
  std::sort(keyed.begin(), keyed.end(), before);
  for (size_t index = 0; index < keyed.size(); ++index) {
    listed[index] = keyed[index].second;
  }
}

}  // namespace

// ---- Derived lists and totals ----

// The list names the scan result's items rather than copying them: at
// 100,000 listed files the copies' strings were most of a keystroke's cost.
ItemRefs<LargeFileItem> CleanWorkspaceViewModel::filteredLargeFiles() const {
  const std::optional<DiskScanResult>& result = diskScanResult.get();
  if (!result) {
    return {};
  }
  const int64_t threshold = saturatingMultiply(largeFileMinSizeMB.get(), bytesPerMegabyte);
  const std::string query = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(largeFileSearchText.get()));
  const IgnoredPathMatcher ignored(ignoredPaths.get());

  const TrashPathRule inTrash = trashPaths();
  std::vector<const LargeFileItem*> listed;
  for (const LargeFileItem& item : result->largeFiles) {
    if (item.effectiveSize() < threshold || ignored.isIgnored(item.url) || inTrash(item.id)) {
      continue;
    }
    if (!containsLoweredQuery(item.name, query) && !containsLoweredQuery(item.url, query)) {
      continue;
    }
    listed.push_back(&item);
  }
  if (largeFileSortOrder.get() == LargeFileSortOrder::largest) {
    sortInSourceOrderBy(listed, [](const LargeFileItem& item) { return item.effectiveSize(); }, true);
  } else {
    sortInSourceOrderBy(
        listed, [](const LargeFileItem& item) { return dateOrDistantFuture(item.modificationDate); }, false);
  }
  return ItemRefs<LargeFileItem>(std::move(listed));
}

int64_t CleanWorkspaceViewModel::freedByTrashingLargeFiles(const std::vector<const LargeFileItem*>& rows,
                                                          const std::vector<LargeFileItem>* scanned) {
  const TrashPathRule inTrash = trashPaths();
  RemovalTally tally;
  ino_t row = 0;
  for (const LargeFileItem* item : rows) {
    ++row;
    // The data it shares with other files is freed only with them.
    uint64_t sharedBytes = 0;
    for (const SharedExtent& extent : item->sharedExtents) {
      sharedBytes += extent.length;
    }
    const auto blocks = static_cast<uint64_t>(std::max<int64_t>(0, item->effectiveSize()));
    const auto own = static_cast<int64_t>(blocks - std::min(blocks, sharedBytes));
    PlaceBlocks place;
    place.sharedExtents = item->sharedExtents;
    if (item->linkCount <= 1) {
      place.ownBytes = own;
      tally.add(place);
      continue;
    }
    // The row's names, each a name of one file (a file of its own per row:
    // the rows gather a file's names into one); the names met in a Trash
    // are gone already.
    uint64_t gone = 0;
    size_t held = 1;  // the row's own name
    for (const std::string& name : item->otherNames) {
      if (inTrash(name)) {
        ++gone;
      } else {
        ++held;
      }
    }
    // Known by the file's own identity where its shared data names it.
    const dev_t device = item->sharedExtents.empty() ? 0 : item->sharedExtents.front().deviceID;
    const ino_t inode = item->sharedExtents.empty() ? row : item->sharedExtents.front().inode;
    const BulkDirectoryReader::LinkedFileName name{device, inode, item->linkCount, own, item->logicalSize, gone,
                                                   false};
    place.linkedNames.assign(held, name);
    tally.add(place);
  }
  if (scanned != nullptr) {
    // The other large files the scan met that share data with these: those
    // in a Trash are gone already, the others stay and keep it.
    const std::unordered_set<const LargeFileItem*> asked(rows.begin(), rows.end());
    PlaceBlocks inATrash;
    for (const LargeFileItem& item : *scanned) {
      if (item.sharedExtents.empty() || asked.contains(&item)) {
        continue;
      }
      if (inTrash(item.id)) {
        inATrash.sharedExtentsGone.insert(inATrash.sharedExtentsGone.end(), item.sharedExtents.begin(),
                                          item.sharedExtents.end());
      } else {
        tally.keep(item.sharedExtents);
      }
    }
    tally.add(inATrash);
  }
  return tally.bytes();
}

std::vector<std::string> CleanWorkspaceViewModel::namesToTrash(const LargeFileItem& row) {
  const TrashPathRule inTrash = trashPaths();
  std::vector<std::string> names{row.url};
  for (const std::string& name : row.otherNames) {
    if (!inTrash(name)) {
      names.push_back(name);
    }
  }
  return names;
}

const std::vector<UnreadablePlace>& CleanWorkspaceViewModel::largeFileUnreadablePlaces() const {
  static const std::vector<UnreadablePlace> none;
  const std::optional<DiskScanResult>& result = diskScanResult.get();
  return result ? result->unreadablePlaces : none;
}

int64_t CleanWorkspaceViewModel::selectedDevReclaimableBytes() const {
  // The selected artefacts the panel lists (its filters hide the others,
  // which a cleanup leaves, and the ignored ones), removed together.
  const std::set<std::string>& selected = selectedDevArtifactIDs.get();
  const IgnoredPathMatcher ignored(ignoredPaths.get());
  RemovalTally total;
  for (const DevArtifactItem& item : cachedFilteredDevArtifacts.get()) {
    if (selected.contains(item.id) && !ignored.isIgnored(item.url)) {
      total.add(item.blocks);
    }
  }
  return total.bytes();
}

int64_t CleanWorkspaceViewModel::shownSelectedDevArtifactCount() const {
  const std::set<std::string>& selected = selectedDevArtifactIDs.get();
  const IgnoredPathMatcher ignored(ignoredPaths.get());
  const std::vector<DevArtifactItem>& listed = cachedFilteredDevArtifacts.get();
  return std::count_if(listed.begin(), listed.end(), [&](const DevArtifactItem& item) {
    return selected.contains(item.id) && !ignored.isIgnored(item.url);
  });
}

int64_t CleanWorkspaceViewModel::totalDuplicateReclaimableBytes() const {
  ByteCountTotal total;
  for (const DuplicateGroup& group : duplicateGroups.get()) {
    total.add(group.reclaimableBytes());
  }
  return total.value();
}

int64_t CleanWorkspaceViewModel::selectedSimilarPhotoBytes() const {
  // Group by group by the one rule: a photo's data shared by reference
  // with a photo that stays, stays.
  const std::set<std::string>& selected = selectedSimilarPhotoURLs.get();
  ByteCountTotal total;
  std::set<std::string> going;
  for (const SimilarPhotoGroup& group : similarPhotoGroups.get()) {
    going.clear();
    for (const std::string& file : group.files) {
      if (selected.contains(file)) {
        going.insert(file);
      }
    }
    if (!going.empty()) {
      total.add(group.freedRemoving(going));
    }
  }
  return total.value();
}

// ---- Disk-map navigation ----

// A change of level leaves no hover behind; an empty hover is not written.
void CleanWorkspaceViewModel::clearDiskHover() {
  if (hoverMonitor.hoveredNodeID.get()) {
    hoverMonitor.hoveredNodeID.set(std::nullopt);
  }
}

std::optional<DiskNode> CleanWorkspaceViewModel::activeDiskNode() const {
  const std::optional<DiskScanResult>& result = diskScanResult.get();
  if (!result) {
    return std::nullopt;
  }
  const std::optional<std::string>& drillPath = activeDrillNodePath.get();
  if (!drillPath) {
    return result->root;
  }
  std::optional<DiskNode> found = result->root.node(*drillPath);
  return found ? std::move(found) : std::optional<DiskNode>(result->root);
}

std::vector<DiskNode> CleanWorkspaceViewModel::diskBreadcrumbs() const {
  const std::optional<DiskScanResult>& result = diskScanResult.get();
  if (!result) {
    return {};
  }
  const std::optional<std::string>& drillPath = activeDrillNodePath.get();
  return result->root.breadcrumbPath(drillPath ? std::string_view(*drillPath) : std::string_view(result->root.path()));
}

void CleanWorkspaceViewModel::drillInto(const DiskNode& node) {
  if (!node.isDirectory()) {
    selectedDiskNodeID.set(std::string(node.id()));
    return;
  }
  activeDrillNodePath.set(node.path());
  clearDiskHover();
  selectedDiskNodeID.set(std::nullopt);
}

void CleanWorkspaceViewModel::drillUp() {
  const std::vector<DiskNode> chain = diskBreadcrumbs();
  if (chain.size() < 2) {
    return;
  }
  activeDrillNodePath.set(chain[chain.size() - 2].path());
  clearDiskHover();
  selectedDiskNodeID.set(std::nullopt);
}

void CleanWorkspaceViewModel::jumpToBreadcrumb(const DiskNode& node) {
  activeDrillNodePath.set(node.path());
  clearDiskHover();
}

void CleanWorkspaceViewModel::revealInFinder(const std::string& path) {
  const auto nothingShowedIt = [path](CleanWorkspaceViewModel& viewModel) {
    const std::string shown = vorn::unicode::displayText(path);
    viewModel.showToast(
        viewModel.t("No file manager was found to show '" + shown +
                        "'. Install a file manager, or xdg-open (package xdg-utils).",
                    "'" + shown +
                        "' gösterilemedi: dosya yöneticisi bulunamadı. Bir dosya yöneticisi ya da xdg-open "
                        "(xdg-utils paketi) kurun."),
        true);
  };
  if (!services_.fileManager) {
    nothingShowedIt(*this);
    return;
  }
  services_.fileManager->showItem(path, [back = wayBack(), nothingShowedIt](bool shown) {
    if (!shown) {
      back.post(nothingShowedIt);
    }
  });
}

// ---- Automatic selection ----

void CleanWorkspaceViewModel::autoSelectDuplicates(bool keepOldest) {
  // A hundred thousand copies take longer than a frame to choose, to order
  // and to weigh: it is done on a worker, from the groups as they are now
  // (they share their lists of copies: the copy made here copies no path),
  // and the selection with its weight comes back.
  DuplicateAutoSelection selection;
  selection.run = ++duplicateAutoSelectionRuns_;
  selection.groupWrites = duplicateGroups.writes();
  selection.selectionWrites = selectedDuplicateURLs.writes();
  services_.workQueues->startUserInitiated(
      [groups = duplicateGroups.get(), keepOldest, selection = std::move(selection), back = wayBack()]() mutable {
        selection.selected = duplicatesChosenByDate(groups, keepOldest);
        DuplicateTreeBuilder::SelectionSummary summary =
            DuplicateTreeBuilder::summarizeSelection(groups, selection.selected);
        selection.selectedBytes = summary.selectedBytes;
        selection.fullySelectedHashes = std::move(summary.fullySelectedHashes);
        selection.trash = {summary.trashedBytes, summary.trashedCopies};
        back.post([selection = std::move(selection)](CleanWorkspaceViewModel& viewModel) mutable {
          viewModel.finishDuplicateAutoSelection(std::move(selection));
        });
      });
}

void CleanWorkspaceViewModel::finishDuplicateAutoSelection(DuplicateAutoSelection selection) {
  if (selection.run != duplicateAutoSelectionRuns_ || selection.groupWrites != duplicateGroups.writes() ||
      selection.selectionWrites != selectedDuplicateURLs.writes()) {
    services_.workQueues->destroyOnWorker(std::move(selection));
    return;
  }
  // The selection before is freed on a worker; the weight worked out with
  // the new one stands for it.
  selectedDuplicateURLs.mutate([&](std::set<std::string>& selected) { selected.swap(selection.selected); });
  duplicateSelectionSummary_ = DuplicateSelectionSummary{duplicateGroups.writes(), selectedDuplicateURLs.writes(),
                                                         selection.selectedBytes,
                                                         std::move(selection.fullySelectedHashes), selection.trash};
  services_.workQueues->destroyOnWorker(std::move(selection.selected));
}

std::set<std::string> CleanWorkspaceViewModel::duplicatesChosenByDate(const std::vector<DuplicateGroup>& groups,
                                                                      bool keepOldest) {
  // Each group keeps its first file in the order of dates (undated last when
  // keeping the oldest, first when keeping the newest), ties by path: a
  // total order but for one path listed twice, so the kept file is the
  // least one and every other file is chosen. The chosen paths are gathered,
  // sorted and made into the selection in one go: a sorted range builds the
  // ordered set in linear time, where inserting 146,000 paths one by one
  // walked the tree each time.
  std::vector<std::string> chosen;
  std::vector<Date> dates;
  for (const DuplicateGroup& group : groups) {
    const size_t count = group.files.size();
    if (count < 2) {
      continue;
    }
    dates.clear();
    for (const std::string& file : group.files) {
      dates.push_back(group.modificationDate(file).value_or(Date::max()));
    }
    const auto comesFirst = [&](size_t left, size_t right) {
      if (dates[left] == dates[right]) {
        return group.files[left] < group.files[right];
      }
      return keepOldest ? dates[left] < dates[right] : dates[left] > dates[right];
    };
    size_t kept = 0;
    for (size_t index = 1; index < count; ++index) {
      if (comesFirst(index, kept)) {
        kept = index;
      }
    }
    for (size_t index = 0; index < count; ++index) {
      if (index != kept) {
        chosen.push_back(group.files[index]);
      }
    }
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return std::set<std::string>(std::make_move_iterator(chosen.begin()), std::make_move_iterator(chosen.end()));
}

void CleanWorkspaceViewModel::autoSelectSimilarPhotosKeepLargest() {
  // Each group keeps the photo it was formed around, its first largest:
  // every other photo of it lies within the threshold of that one.
  std::set<std::string> chosen;
  for (const SimilarPhotoGroup& group : similarPhotoGroups.get()) {
    const std::optional<std::string> kept = group.keptFile();
    if (group.files.size() < 2 || !kept) {
      continue;
    }
    for (const std::string& file : group.files) {
      if (file != *kept) {
        chosen.insert(file);
      }
    }
  }
  selectedSimilarPhotoURLs.set(std::move(chosen));
}

}  // namespace sorvik
