#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikApp/ViewModels/ParallelTest.h"
#include "SorvikApp/ViewModels/PrunedResults.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"
#include "SorvikApp/ViewModels/WorkQueues.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Removed items leave every result without a rescan. Each result is pruned
// by the one path rule of RemovedPathSet; survivors keep their order, and the
// scores and totals that depend on them are computed again. What a move to
// the Trash pruned goes back when its undo brings the items back, and the
// same scores and totals follow.

namespace sorvik {

namespace {

// Whether `goes` holds for each item, one flag per item; a long list is
// tested on several threads (the removed set is only read).
template <typename Item, typename Goes>
std::vector<char> flagged(const std::vector<Item>& items, size_t parallelFrom, const Goes& goes) {
  return testedInParallel(items.size(), parallelFrom, [&](size_t index) { return goes(items[index]); });
}

// One mark beside each copy of `lists` (each list's paths in turn):
// nonzero where `goes` holds for its path. Every copy is judged once, on
// several threads when there are many (a move of 100,000 copies judges
// 110,000).
std::vector<char> markedCopies(const std::vector<const CompactPathList*>& lists,
                               const std::function<bool(const std::string&)>& goes) {
  std::vector<std::pair<const CompactPathList*, size_t>> copies;  // each copy's list and place in it
  for (const CompactPathList* list : lists) {
    for (size_t file = 0; file < list->size(); ++file) {
      copies.emplace_back(list, file);
    }
  }
  return testedInParallel(copies.size(), 8'192,
                          [&](size_t index) { return goes((*copies[index].first)[copies[index].second]); });
}

// The lists of the copies a memory of trashed duplicate copies holds, group
// by group.
template <typename Memory>
std::vector<const CompactPathList*> memoryFiles(const Memory& memory) {
  std::vector<const CompactPathList*> lists;
  lists.reserve(memory.groupsBefore.size());
  for (const auto& [index, group] : memory.groupsBefore) {
    lists.push_back(&group.files);
  }
  return lists;
}

// Of each copy of such a memory: whether it leaves the memory, gone by
// `removed` but not by the memory's own move (`trashed`).
std::vector<char> memoryMarks(const std::vector<const CompactPathList*>& lists, const RemovedPathSet& removed,
                              const RemovedPathSet& trashed) {
  return markedCopies(lists, [&](const std::string& file) {
    return removed.removesStandardized(file) && !trashed.removesStandardized(file);
  });
}

// Whether a memory still holds the copies a move's worker judged: the same
// move's paths and, group by group, the same lists.
template <typename Memory, typename Taken>
bool memoryIsAsTaken(const Memory& memory, const Taken& taken) {
  if (memory.trashedPaths != taken.trashedPaths || memory.groupsBefore.size() != taken.files.size()) {
    return false;
  }
  for (size_t index = 0; index < taken.files.size(); ++index) {
    if (!memory.groupsBefore[index].second.files.sharesStorageWith(taken.files[index])) {
      return false;
    }
  }
  return true;
}

// From how many items a list is tested on several threads. Against a few
// removed paths a test rarely computes a hash (the lengths differ), and the
// whole list is tested faster on this thread than handed out.
size_t parallelFromForPaths(const RemovedPathSet& removed) {
  return removed.paths().size() < 64 ? std::numeric_limits<size_t>::max() : 8'192;
}

// What leaves the results on the way, handed to a worker whole to be freed:
// a long list's removed items, or a selection's old set, are not freed one
// by one on the GUI thread.
class Leftovers {
 public:
  template <typename Value>
  void keep(Value value) {
    held_.push_back(std::make_shared<Value>(std::move(value)));
  }
  // Once every hook that drew from the old values has run.
  void handTo(WorkQueues& queues) {
    if (!held_.empty()) {
      queues.destroyOnWorker(std::exchange(held_, {}));
    }
  }

 private:
  std::vector<std::shared_ptr<void>> held_;
};

// The items without the removed ones, in their order. Few gone: the list is
// closed in place. More gone than kept: the survivors move to a new list,
// and the old one, with what went, is left to the leftovers. With `kept`,
// the items that go move there instead, in their order.
template <typename Item, typename Path>
void eraseRemoved(std::vector<Item>& items, const RemovedPathSet& removed, Path pathOf, Leftovers& leftovers,
                  std::vector<Item>* kept = nullptr) {
  const auto goes = [&](const Item& item) { return removed.removes(pathOf(item)); };
  if (items.size() < parallelFromForPaths(removed)) {
    if (!kept) {
      std::erase_if(items, goes);  // one pass
      return;
    }
    const auto firstGone = std::ranges::find_if(items, goes);
    auto end = firstGone;
    for (auto item = firstGone; item != items.end(); ++item) {
      if (goes(*item)) {
        kept->push_back(std::move(*item));
      } else {
        *end++ = std::move(*item);
      }
    }
    items.erase(end, items.end());
    return;
  }
  const std::vector<char> gone = flagged(items, 0, goes);
  const auto goneCount = static_cast<size_t>(std::ranges::count(gone, 1));
  if (goneCount == 0) {
    return;
  }
  if (kept) {
    for (size_t index = 0; index < items.size(); ++index) {
      if (gone[index]) {
        kept->push_back(std::move(items[index]));
      }
    }
  }
  if (goneCount > items.size() - goneCount) {
    std::vector<Item> survivors;
    survivors.reserve(items.size() - goneCount);
    for (size_t index = 0; index < items.size(); ++index) {
      if (!gone[index]) {
        survivors.push_back(std::move(items[index]));
      }
    }
    leftovers.keep(std::exchange(items, std::move(survivors)));
    return;
  }
  const ParallelCompaction compaction(gone);
  std::vector<std::optional<Item>> stash(compaction.stashSize());
  compaction.run({
      [&items](size_t from, size_t to) { items[to] = std::move(items[from]); },
      [&items, &stash](size_t from, size_t slot) { stash[slot].emplace(std::move(items[from])); },
      [&items, &stash](size_t slot, size_t to) { items[to] = std::move(*stash[slot]); },
  });
  items.erase(items.begin() + static_cast<ptrdiff_t>(compaction.keptCount()), items.end());
}

// The items without the removed ones, in their order, copied into a new
// list (the list itself is shared and stays as it is); with `gone`, the
// removed ones are copied there, in their order. Nothing when none goes.
template <typename Item, typename Path>
std::optional<std::vector<Item>> survivorsOf(const std::vector<Item>& items, const RemovedPathSet& removed,
                                             Path pathOf, std::vector<Item>* gone = nullptr) {
  const std::vector<char> goes =
      flagged(items, parallelFromForPaths(removed), [&](const Item& item) { return removed.removes(pathOf(item)); });
  const auto goneCount = static_cast<size_t>(std::ranges::count(goes, 1));
  if (goneCount == 0) {
    return std::nullopt;
  }
  std::vector<Item> kept;
  kept.reserve(items.size() - goneCount);
  if (gone) {
    gone->reserve(gone->size() + goneCount);
  }
  for (size_t index = 0; index < items.size(); ++index) {
    if (!goes[index]) {
      kept.push_back(items[index]);
    } else if (gone) {
      gone->push_back(items[index]);
    }
  }
  return kept;
}

// A shared list without the removed items: pruned in place when this holder
// reads it alone, else the survivors go into a list of its own (a list that
// loses nothing stays shared).
template <typename Item, typename Path>
void eraseRemovedShared(SharedList<Item>& items, const RemovedPathSet& removed, Path pathOf, Leftovers& leftovers,
                        std::vector<Item>* gone = nullptr) {
  if (items.holdsAlone()) {
    items.mutate([&](std::vector<Item>& own) { eraseRemoved(own, removed, pathOf, leftovers, gone); });
    return;
  }
  if (std::optional<std::vector<Item>> kept = survivorsOf(items.items(), removed, pathOf, gone)) {
    leftovers.keep(std::exchange(items, SharedList<Item>(std::move(*kept))));
  }
}

// The items that are not removed, in their order; with `pruned`, those
// that are go there with their places.
template <typename Item, typename Path>
std::vector<Item> surviving(const std::vector<Item>& items, const RemovedPathSet& removed, Path pathOf,
                            PrunedResults::Placed<Item>* pruned = nullptr) {
  const std::vector<char> gone = flagged(items, parallelFromForPaths(removed), [&](const Item& item) {
    return removed.removes(pathOf(item));
  });
  std::vector<Item> kept;
  kept.reserve(items.size());
  for (size_t index = 0; index < items.size(); ++index) {
    if (!gone[index]) {
      kept.push_back(items[index]);
    } else if (pruned) {
      pruned->emplace_back(index, items[index]);
    }
  }
  return kept;
}

// The same for the entries an undo can put back, by their pruned path.
template <typename Item>
std::vector<Item> survivingEntries(const std::vector<Item>& items, const RemovedPathSet& removed,
                                   PrunedResults::Placed<Item>* pruned) {
  return surviving(
      items, removed, [](const Item& item) -> const std::string& { return prunedPathOf(item); }, pruned);
}

// Puts the entries back at their places before (in the order of those
// places, so that with nothing else changed each lands where it was, and
// past the end when the list is shorter now), leaving out every entry the
// list holds again and every one `admits` refuses. Whether any went in.
template <typename Item, typename Admits>
bool putBackAtPlaces(std::vector<Item>& list, const PrunedResults::Placed<Item>& entries, Admits admits) {
  std::unordered_set<std::string> held;
  for (const Item& item : list) {
    held.insert(prunedPathOf(item));
  }
  std::vector<const std::pair<size_t, Item>*> returning;
  for (const auto& entry : entries) {
    if (admits(entry.second) && held.insert(prunedPathOf(entry.second)).second) {
      returning.push_back(&entry);
    }
  }
  if (returning.empty()) {
    return false;
  }
  // One pass: each entry goes in once as many items stand before it as
  // its place says (or every item, when there are fewer).
  std::stable_sort(returning.begin(), returning.end(),
                   [](const auto* left, const auto* right) { return left->first < right->first; });
  std::vector<Item> merged;
  merged.reserve(list.size() + returning.size());
  size_t next = 0;
  for (const auto* entry : returning) {
    while (merged.size() < entry->first && next < list.size()) {
      merged.push_back(std::move(list[next++]));
    }
    merged.push_back(entry->second);
  }
  std::move(list.begin() + static_cast<ptrdiff_t>(next), list.end(), std::back_inserter(merged));
  list = std::move(merged);
  return true;
}

template <typename Item>
bool putBackAtPlaces(std::vector<Item>& list, const PrunedResults::Placed<Item>& entries) {
  return putBackAtPlaces(list, entries, [](const Item&) { return true; });
}

// What a scan could not read stays known, but for what was removed.
std::vector<UnreadablePlace> survivingPlaces(const std::vector<UnreadablePlace>& places,
                                             const RemovedPathSet& removed) {
  return surviving(places, removed, [](const UnreadablePlace& place) -> const std::string& { return place.path; });
}

// The same for a field, written only when a place went.
void prunePlaces(Published<std::vector<UnreadablePlace>>& field, const RemovedPathSet& removed) {
  const std::vector<UnreadablePlace>& places = field.get();
  if (places.empty()) {
    return;
  }
  std::vector<UnreadablePlace> kept = survivingPlaces(places, removed);
  if (kept.size() != places.size()) {
    field.set(std::move(kept));
  }
}

// Puts `next` in the selection's place; the old set goes to the leftovers.
// A shared selection hands its old set over as it is (no copy is made of a
// set another holder reads).
template <typename Set>
void replaceSelection(Published<Set>& selection, std::set<std::string> next, Leftovers& leftovers) {
  if constexpr (std::is_same_v<Set, SharedSet<std::string>>) {
    leftovers.keep(selection.get());
    selection.set(std::move(next));
  } else {
    selection.mutate([&](std::set<std::string>& ids) { leftovers.keep(std::exchange(ids, std::move(next))); });
  }
}

// Which of `ids` the removed paths take, one flag each in the set's order;
// judged on several threads when the set is long.
std::vector<char> goneFromSelection(const std::vector<std::set<std::string>::const_iterator>& listed,
                                    const RemovedPathSet& removed, bool standardize) {
  return testedInParallel(listed.size(), parallelFromForPaths(removed), [&](size_t index) {
    return standardize ? removed.removesStandardized(*listed[index]) : removed.removes(*listed[index]);
  });
}

std::vector<std::set<std::string>::const_iterator> listedIn(const std::set<std::string>& ids) {
  std::vector<std::set<std::string>::const_iterator> listed;
  listed.reserve(ids.size());
  for (auto id = ids.begin(); id != ids.end(); ++id) {
    listed.push_back(id);
  }
  return listed;
}

// A selection without the removed ids, written once (a write even when none
// goes, as every result is). A selection can be as long as the list it chose
// from: judged on several threads when it is. Few gone: they are erased in
// place. More gone than kept: the survivors go into a new set, and the old
// one is left to the leftovers.
template <typename Set>
void pruneSelection(Published<Set>& selection, const RemovedPathSet& removed, bool standardize,
                    Leftovers& leftovers) {
  const std::set<std::string>& ids = selection.get();
  const std::vector<std::set<std::string>::const_iterator> listed = listedIn(ids);
  const std::vector<char> gone = goneFromSelection(listed, removed, standardize);
  const auto goneCount = static_cast<size_t>(std::ranges::count(gone, 1));
  if (goneCount > listed.size() - goneCount) {
    std::set<std::string> kept;
    for (size_t index = 0; index < listed.size(); ++index) {
      if (!gone[index]) {
        kept.insert(kept.end(), *listed[index]);
      }
    }
    replaceSelection(selection, std::move(kept), leftovers);
    return;
  }
  selection.mutate([&](std::set<std::string>& own) {
    // A shared selection changes a set of its own, made as the change
    // began: the ids are erased there by their value (the set they were
    // listed from lives on with its other holder).
    const bool listedHere = &own == &ids;
    for (size_t index = 0; index < listed.size(); ++index) {
      if (!gone[index]) {
        continue;
      }
      if (listedHere) {
        own.erase(listed[index]);
      } else {
        own.erase(*listed[index]);
      }
    }
  });
}

// The rows of `back` that `items` does not hold (by id), each once, in the
// engine's order: what an undo puts back into the junk report. The report
// and the applications' lists are of the same places whatever scan made
// them since: what a scan of the time found again stays once.
std::vector<SystemJunkItem> junkComingBack(const std::vector<SystemJunkItem>& items,
                                           const std::vector<SystemJunkItem>& back) {
  std::unordered_set<std::string_view> held;
  held.reserve(items.size() + back.size());
  for (const SystemJunkItem& item : items) {
    held.insert(item.id);
  }
  std::vector<SystemJunkItem> returning;
  for (const SystemJunkItem& item : back) {
    if (held.insert(item.id).second) {
      returning.push_back(item);
    }
  }
  std::stable_sort(returning.begin(), returning.end(), SystemJunkScanner::listsBefore);
  return returning;
}

// The report's rows and those coming back, both in the engine's order,
// merged in it (the report's own first where two list alike). The rows of
// either list are moved when it is given to change, copied when it is read
// only.
template <typename Items>
std::vector<SystemJunkItem> mergedJunk(Items& items, std::vector<SystemJunkItem>& returning) {
  std::vector<SystemJunkItem> merged;
  merged.reserve(items.size() + returning.size());
  std::merge(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()),
             std::make_move_iterator(returning.begin()), std::make_move_iterator(returning.end()),
             std::back_inserter(merged), SystemJunkScanner::listsBefore);
  return merged;
}

// A row of the Trash in the junk report (the Trash's refresh measures
// them again).
bool isRowOfTheTrash(const SystemJunkItem& item) { return item.category == SystemJunkCategory::trashBins; }

// The Trash's rows of the report's items, in their order, with room for
// `room` more: moved out when `items` alone holds its list, else copied.
std::vector<SystemJunkItem> trashRowsOf(SharedList<SystemJunkItem>& items, size_t room) {
  std::vector<SystemJunkItem> rows;
  rows.reserve(static_cast<size_t>(std::ranges::count_if(items, isRowOfTheTrash)) + room);
  const auto gather = [&rows](auto& list) {
    for (auto& item : list) {
      if (isRowOfTheTrash(item)) {
        rows.push_back(std::move(item));
      }
    }
  };
  if (items.holdsAlone()) {
    items.mutate(gather);
  } else {
    gather(items.items());
  }
  return rows;
}

// The ids of `selected` that an item of `items` holds.
template <typename Item>
std::set<std::string> selectionAmong(const std::set<std::string>& selected, const std::vector<Item>& items) {
  std::set<std::string> kept;
  if (selected.empty()) {
    return kept;
  }
  for (const Item& item : items) {
    if (selected.contains(item.id)) {
      kept.insert(item.id);
    }
  }
  return kept;
}

// The selection without the ids no item holds any more: a new set of the
// survivors; the old one is left to the leftovers. A long list's items are
// looked up in the selection on several threads.
template <typename Set, typename Item>
void keepSelectionAmong(Published<Set>& selection, const std::vector<Item>& items, Leftovers& leftovers) {
  const std::set<std::string>& selected = selection.get();
  const std::vector<char> chosen =
      selected.empty() ? std::vector<char>()
                       : flagged(items, 8'192, [&](const Item& item) { return selected.contains(item.id); });
  std::set<std::string> kept;
  for (size_t index = 0; index < chosen.size(); ++index) {
    if (chosen[index]) {
      kept.insert(items[index].id);
    }
  }
  replaceSelection(selection, std::move(kept), leftovers);
}

}  // namespace

void CleanWorkspaceViewModel::reconcileRemovedPaths(const std::unordered_set<std::string>& removedPaths) {
  reconcileRemovedPaths(RemovedPathSet(removedPaths));
}

void CleanWorkspaceViewModel::reconcileRemovedPaths(const RemovedPathSet& removed, PrunedResults* pruned) {
  reconcileRemovedPaths(removed, pruned, nullptr);
}

void CleanWorkspaceViewModel::takeOutWhatWentDuring(const PassRemovalWatch& watch) {
  if (watch.empty()) {
    return;
  }
  if (std::unordered_set<std::string> gone = watch.stillGone(); !gone.empty()) {
    reconcileRemovedPaths(RemovedPathSet(std::move(gone)), nullptr, nullptr);
  }
}

TrashPathRule CleanWorkspaceViewModel::trashPaths() {
  return trashPathRule(vorn::standardizedPath(FreedesktopTrash::defaultHomeTrashDirectory()));
}

void CleanWorkspaceViewModel::reconcileRemovedPaths(const RemovedPathSet& removed, PrunedResults* pruned,
                                                    PrunedAtMove* atMove) {
  if (removed.empty()) {
    return;
  }
  // A pass still running may have read what went: it drops it when it ends.
  passRemovals_.noteRemoved(removed);
  const auto standardizedRemoves = [&removed](const std::string& path) { return removed.removesStandardized(path); };
  Leftovers leftovers;

  // Disk result. A removed scan root takes the whole result with it, and with
  // it the drill position, the selected node and the selected large files,
  // so that nothing points into a tree of items that are gone. The move's
  // worker pruned the tree it took, when the map still shows that tree.
  bool scanRootRemoved = false;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    const bool treePrunedAtMove = atMove && atMove->tree && atMove->taken.tree &&
                                  &atMove->taken.tree->record() == &result->root.record();
    std::optional<DiskNode> prunedTree;
    std::shared_ptr<const LinkedFileNames> linkedFiles;
    if (treePrunedAtMove) {
      prunedTree = std::move(*atMove->tree);
      linkedFiles = std::move(atMove->linkedFiles);
    } else {
      // The tree as it stands follows the items: where the move took them,
      // or out of it.
      std::vector<MovedItem> fromOnly;
      if (!atMove) {
        for (const std::string& path : removed.paths()) {
          fromOnly.push_back({path, std::nullopt, std::nullopt, nullptr, std::nullopt});
        }
      }
      std::optional<FollowedTree> followed =
          atMove ? followingMoves(result->root, result->linkedFiles, atMove->moves, atMove->appeared, trashPaths())
                 : followingMoves(result->root, result->linkedFiles, fromOnly, {}, trashPaths());
      if (followed) {
        prunedTree = std::move(followed->root);
        linkedFiles = std::move(followed->linkedFiles);
      }
    }
    if (!prunedTree) {
      scanRootRemoved = true;
      diskScanResult.set(std::nullopt);
      activeDrillNodePath.set(std::nullopt);
      selectedDiskNodeID.set(std::nullopt);
      selectedLargeFileIDs.set({});
    } else {
      // One write of the new result. Its lists are as long as the scan's
      // (hundreds of thousands of entries), so the survivors stay where they
      // are instead of being copied into new lists, or come pruned whole
      // from the move's worker.
      const std::string rootPath = prunedTree->path();
      diskScanResult.mutate([&](std::optional<DiskScanResult>& next) {
        next->root = std::move(*prunedTree);
        leftovers.keep(std::exchange(next->linkedFiles, std::move(linkedFiles)));
        // A large file of several names stays listed while a name of it
        // stays on the disk.
        followRemovedNames(next->largeFiles, standardizedRemoves);
        eraseRemoved(
            next->largeFiles, removed, [](const LargeFileItem& item) -> const std::string& { return item.id; },
            leftovers);
        if (atMove && atMove->duplicateCandidates &&
            next->duplicateCandidates.sharesItemsWith(atMove->taken.duplicateCandidates)) {
          leftovers.keep(std::exchange(next->duplicateCandidates, std::move(*atMove->duplicateCandidates)));
        } else {
          // A copy of the result made elsewhere keeps its list: the
          // survivors then go into a list of this result's own.
          eraseRemovedShared(
              next->duplicateCandidates, removed,
              [](const IndexedDuplicateCandidate& candidate) -> const std::string& { return candidate.path; },
              leftovers);
        }
      });
      if (const std::optional<std::string>& drill = activeDrillNodePath.get(); drill && removed.removes(*drill)) {
        activeDrillNodePath.set(rootPath);
      }
    }
  }

  // Developer artefacts, then the two selections keyed by standardised path.
  if (pruned) {
    pruned->devArtifactScan = devArtifactScans_;
  }
  devArtifacts.set(survivingEntries(devArtifacts.get(), removed, pruned ? &pruned->devArtifacts : nullptr));
  rebuildVadUdaraDisplayCaches();
  prunePlaces(devArtifactUnreadablePlaces, removed);
  pruneSelection(selectedDevArtifactIDs, removed, false, leftovers);
  pruneSelection(selectedLargeFileIDs, removed, false, leftovers);

  // System junk: the report is written again; its hook rebuilds the display
  // caches. The move's worker pruned the report it took, with its index:
  // when the report was not written since, that one is swapped in whole
  // (and the selection it pruned with it, when the selection was not
  // written either). Otherwise the report is pruned here, in place when it
  // is not shared (a long report's survivors are not copied).
  if (systemJunkReport.get()) {
    // The selection as the move found it (shared, not copied): the rows it
    // takes out keep their ticks for an undo.
    const SharedSet<std::string> tickedAtMove = selectedJunkIDs.get();
    bool tickedFound = false;
    if (atMove && atMove->junkReport && atMove->taken.junkReportWrites == systemJunkReport.writes()) {
      if (pruned) {
        pruned->junkItems = std::move(atMove->junkItemsGone);
      }
      preparedJunkReportIndex_ = std::move(atMove->junkIndex);
      systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& next) {
        leftovers.keep(std::exchange(*next, std::move(*atMove->junkReport)));
      });
      if (atMove->junkSelection && atMove->taken.junkSelectionWrites == selectedJunkIDs.writes()) {
        // The worker read this selection: it found the removed rows' ticks.
        if (pruned) {
          pruned->junkTicked = std::move(atMove->junkTickedGone);
          tickedFound = true;
        }
        leftovers.keep(selectedJunkIDs.get());
        selectedJunkIDs.set(std::move(*atMove->junkSelection));
      } else {
        keepSelectionAmong(selectedJunkIDs, systemJunkReport.get()->items.items(), leftovers);
      }
    } else {
      systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& next) {
        eraseRemovedShared(
            next->items, removed,
            [](const SystemJunkItem& item) -> const std::string& { return prunedPathOf(item); }, leftovers,
            pruned ? &pruned->junkItems : nullptr);
        eraseRemoved(
            next->unreadablePlaces, removed,
            [](const UnreadablePlace& place) -> const std::string& { return place.path; }, leftovers);
        next->purgeableAPFSBytes = std::max<int64_t>(next->purgeableAPFSBytes, 0);
      });
      keepSelectionAmong(selectedJunkIDs, systemJunkReport.get()->items.items(), leftovers);
    }
    if (pruned && !tickedFound) {
      for (const SystemJunkItem& item : pruned->junkItems) {
        if (tickedAtMove.contains(item.id)) {
          pruned->junkTicked.insert(item.id);
        }
      }
    }
    leftovers.keep(tickedAtMove);
  }

  // Protection: findings and traces go; extensions stay; the score follows.
  if (const Shared<ProtectionScanReport> report = protectionReport.get()) {
    publishProtectionFindings(
        *report, survivingEntries(report->threats, removed, pruned ? &pruned->threats : nullptr),
        survivingEntries(report->privacyTraces, removed, pruned ? &pruned->privacyTraces : nullptr),
        survivingPlaces(report->unreadablePlaces, removed));
  }

  installedApps.set(survivingEntries(installedApps.get(), removed, pruned ? &pruned->installedApps : nullptr));
  orphanedLeftovers.set(
      survivingEntries(orphanedLeftovers.get(), removed, pruned ? &pruned->orphanedLeftovers : nullptr));
  prunePlaces(orphanUnreadablePlaces, removed);
  pruneSelection(selectedOrphanIDs, removed, false, leftovers);
  std::vector<std::string> shredQueue = shredQueueURLs.get();
  std::erase_if(shredQueue, standardizedRemoves);
  shredQueueURLs.set(std::move(shredQueue));

  followResultsInSmartCareReport(&removed, pruned);

  // A copy a move to the Trash kept, gone now, is not brought back into its
  // group by that move's undo (the one to come or the one running). Every
  // copy is judged once (a move of 100,000 copies remembers 110,000): by
  // the move's worker, when the memory is still the one it judged.
  const std::array<std::optional<TrashedDuplicateCopies>*, 2> memories{&trashedDuplicateCopies_,
                                                                        &restoringDuplicateCopies_};
  for (size_t which = 0; which < memories.size(); ++which) {
    std::optional<TrashedDuplicateCopies>& memory = *memories[which];
    if (!memory) {
      continue;
    }
    std::vector<char> goes;
    if (atMove && atMove->memoryMarks[which] && atMove->taken.memories[which] &&
        memoryIsAsTaken(*memory, *atMove->taken.memories[which])) {
      goes = std::move(*atMove->memoryMarks[which]);
    } else {
      goes = memoryMarks(memoryFiles(*memory), removed, *memory->trashedPaths);
    }
    size_t first = 0;
    for (auto& [index, group] : memory->groupsBefore) {
      const std::span<const char> marks(goes.data() + first, group.files.size());
      first += group.files.size();
      group.removeMarkedFiles(marks);
    }
  }
  reconcileDuplicates(removed, scanRootRemoved, atMove);

  if (pruned) {
    pruned->similarPhotoScan = similarPhotoScans_;
    const std::vector<SimilarPhotoGroup>& groups = similarPhotoGroups.get();
    for (size_t index = 0; index < groups.size(); ++index) {
      PrunedResults::PhotoGroup entry{groups[index], {}};
      std::ranges::copy_if(entry.group.files, std::back_inserter(entry.away), standardizedRemoves);
      if (!entry.away.empty()) {
        pruned->similarPhotoGroups.emplace_back(index, std::move(entry));
      }
    }
  }
  // A group that lost the photo it was formed around goes whole: its other
  // photos were each near that one, not necessarily near each other.
  similarPhotoGroups.mutate([&](std::vector<SimilarPhotoGroup>& groups) {
    std::erase_if(groups, [&](SimilarPhotoGroup& group) {
      group.removeFiles(standardizedRemoves);
      return group.files.size() < 2;
    });
  });
  prunePlaces(similarPhotoUnreadablePlaces, removed);
  pruneSelection(selectedSimilarPhotoURLs, removed, true, leftovers);

  // The inspected application.
  if (const std::optional<AppBundleReport>& report = appReport.get()) {
    if (standardizedRemoves(report->appURL)) {
      appReport.set(std::nullopt);
      selectedLeftoverIDs.set({});
    } else {
      AppBundleReport next = *report;
      if (pruned) {
        pruned->inspectedAppURL = report->appURL;
      }
      next.leftovers = survivingEntries(report->leftovers, removed, pruned ? &pruned->appLeftovers : nullptr);
      next.desktopEntryIDs =
          survivingEntries(report->desktopEntryIDs, removed, pruned ? &pruned->appDesktopEntryIDs : nullptr);
      next.unreadablePlaces = survivingPlaces(report->unreadablePlaces, removed);
      appReport.set(std::move(next));
      pruneSelection(selectedLeftoverIDs, removed, false, leftovers);
    }
  }
  leftovers.handTo(*services_.workQueues);
}

void CleanWorkspaceViewModel::publishProtectionFindings(const ProtectionScanReport& report,
                                                        std::vector<ThreatFinding> threats,
                                                        std::vector<PrivacyTraceItem> traces,
                                                        std::vector<UnreadablePlace> unreadablePlaces) {
  const int64_t score = std::clamp<int64_t>(
      SecurityAndPrivacyScanner::computeSecurityScore(report.posture, threats, report.browserExtensions), 0, 100);
  std::set<std::string> selection = selectionAmong(selectedPrivacyTraceIDs.get(), traces);
  protectionReport.set(std::make_shared<const ProtectionScanReport>(report.posture, std::move(threats),
                                                                    report.browserExtensions, std::move(traces), score,
                                                                    report.scannedAt, report.durationSeconds,
                                                                    std::move(unreadablePlaces)));
  selectedPrivacyTraceIDs.set(std::move(selection));
}

void CleanWorkspaceViewModel::followResultsInSmartCareReport(const RemovedPathSet* removed, PrunedResults* pruned,
                                                             const PrunedResults* back) {
  const Shared<SmartCareReport>& care = smartCareReport.get();
  if (!care || !systemJunkReport.get()) {
    return;
  }
  auto next = std::make_shared<SmartCareReport>(*care);
  next->systemJunk = *systemJunkReport.get();
  // The report is of the home: another folder's artefacts never enter it
  // (nor its score); its own list loses what a move took, and gets back
  // what that move's undo brings back.
  if (devArtifactsAreOfTheHome()) {
    next->devArtifacts = devArtifacts.get();
    next->devArtifactUnreadablePlaces = devArtifactUnreadablePlaces.get();
  } else if (removed != nullptr) {
    if (pruned) {
      pruned->smartCareReport = smartCareReports_;
    }
    next->devArtifacts =
        survivingEntries(next->devArtifacts, *removed, pruned ? &pruned->smartCareDevArtifacts : nullptr);
  } else if (back != nullptr && back->smartCareReport == smartCareReports_) {
    putBackAtPlaces(next->devArtifacts, back->smartCareDevArtifacts);
  }
  if (const Shared<ProtectionScanReport>& protection = protectionReport.get()) {
    next->protection = *protection;
  }
  if (const Shared<PerformanceAuditReport>& performance = performanceReport.get()) {
    next->performance = *performance;
  }
  next->installedApps.clear();
  for (const Shared<InstalledAppInfo>& app : installedApps.get()) {
    next->installedApps.push_back(*app);
  }
  next->orphanedLeftovers.clear();
  for (const Shared<OrphanedLeftoverItem>& item : orphanedLeftovers.get()) {
    next->orphanedLeftovers.push_back(*item);
  }
  next->orphanUnreadablePlaces = orphanUnreadablePlaces.get();
  if (std::optional<VolumeTelemetry> volume = primaryVolume()) {
    next->primaryVolume = std::move(volume);
  }
  next->health = SmartCareEngine::computeHealthBreakdown(next->primaryVolume, next->systemJunk, next->devArtifacts,
                                                         next->protection, next->performance, next->orphanedLeftovers);
  smartCareReport.set(std::move(next));
}

void CleanWorkspaceViewModel::tickReturningJunk(const std::set<std::string>& ticked) {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (ticked.empty() || !report) {
    return;
  }
  // Only rows listed again, and not ignored since the move. An undo brings
  // back tens of thousands: each id is one probe of the report's index (it
  // keeps the ignore list's answer for every row; the undo's worker made it),
  // and the ids go to the selection in its order.
  std::vector<std::string> listed;
  listed.reserve(ticked.size());
  for (const std::string& id : ticked) {
    if (junkReportIndex_.listsUnignored(*report, ignoredPaths.get(), id)) {
      listed.push_back(id);
    }
  }
  if (!listed.empty()) {
    setSystemJunkSelection(listed, true);
  }
}

void CleanWorkspaceViewModel::putPrunedEntriesBack(const PrunedResults& back, PutBackAtRestore* atRestore) {
  if (back.empty()) {
    return;
  }
  // Junk: merged into the report in the engine's order (the report's own
  // rows first where two list alike). The undo's worker merged them into
  // the report it took: that one is swapped in, with its index, when the
  // report was not written since (the one it replaces is let go of on a
  // worker, with what was taken). When the only writes since put the
  // Trash's rows measured again (a refresh that ended during the undo),
  // the merged report's other rows join the Trash's rows as they are now,
  // as such a refresh puts them. Otherwise the rows go into the report as
  // it stands.
  if (const std::optional<SystemJunkScanReport>& report = systemJunkReport.get(); report && !back.junkItems.empty()) {
    const bool taken = atRestore && atRestore->taken.junkReport;
    const uint64_t writesSince = taken ? systemJunkReport.writes() - atRestore->taken.junkReportWrites : 0;
    const uint64_t trashWritesSince = taken ? junkReportTrashWrites_ - atRestore->taken.junkReportTrashWrites : 0;
    bool ticked = false;
    if (taken && writesSince == 0) {
      if (atRestore->junkReport) {
        preparedJunkReportIndex_ = std::exchange(atRestore->junkIndex, std::nullopt);
        systemJunkReport.mutate(
            [&](std::optional<SystemJunkScanReport>& next) { std::swap(*next, *atRestore->junkReport); });
        // The worker ticked the rows again in the selection it took, by the
        // ignore list it took: it stands while both are as they were.
        if (atRestore->junkSelection &&
            atRestore->taken.junkSelectionWrites == selectedJunkIDs.writes() &&
            atRestore->taken.ignoredPaths == ignoredPaths.get()) {
          services_.workQueues->destroyOnWorker(selectedJunkIDs.get());
          selectedJunkIDs.set(std::move(*atRestore->junkSelection));
          ticked = true;
        }
      }
    } else if (taken && writesSince == trashWritesSince && std::ranges::none_of(back.junkItems, isRowOfTheTrash)) {
      if (atRestore->junkReport) {
        systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& next) {
          std::vector<SystemJunkItem> trashRows = trashRowsOf(next->items, atRestore->junkReport->items.size());
          services_.workQueues->destroyOnWorker(std::exchange(
              next->items, withTrashRows(std::move(trashRows), atRestore->junkReport->items,
                                         [](const SystemJunkItem&) {})));
        });
      }
    } else if (std::vector<SystemJunkItem> returning = junkComingBack(report->items, back.junkItems);
               !returning.empty()) {
      systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& next) {
        // The report's rows move over when it alone holds its list.
        std::vector<SystemJunkItem> merged;
        if (next->items.holdsAlone()) {
          next->items.mutate([&](std::vector<SystemJunkItem>& items) { merged = mergedJunk(items, returning); });
        } else {
          merged = mergedJunk(next->items.items(), returning);
        }
        services_.workQueues->destroyOnWorker(std::exchange(next->items, std::move(merged)));
      });
    }
    if (!ticked) {
      tickReturningJunk(back.junkTicked);
    }
  }

  // Developer artefacts: only into the list they left (a scan since may be
  // of another folder).
  if (back.devArtifactScan == devArtifactScans_ && !back.devArtifacts.empty()) {
    std::vector<DevArtifactItem> artifacts = devArtifacts.get();
    if (putBackAtPlaces(artifacts, back.devArtifacts)) {
      devArtifacts.set(std::move(artifacts));
    }
  }

  if (!back.installedApps.empty()) {
    std::vector<Shared<InstalledAppInfo>> apps = installedApps.get();
    if (putBackAtPlaces(apps, back.installedApps)) {
      installedApps.set(std::move(apps));
    }
  }
  // An orphan the ignore list took in meanwhile stays out, as a scan would
  // leave it.
  if (!back.orphanedLeftovers.empty()) {
    const IgnoredPathMatcher ignored(ignoredPaths.get());
    std::vector<Shared<OrphanedLeftoverItem>> orphans = orphanedLeftovers.get();
    if (putBackAtPlaces(orphans, back.orphanedLeftovers, [&ignored](const Shared<OrphanedLeftoverItem>& item) {
          return !ignored.isIgnored(item->url);
        })) {
      orphanedLeftovers.set(std::move(orphans));
    }
  }

  // Findings and traces come back with the score they weighed on.
  if (const Shared<ProtectionScanReport> report = protectionReport.get();
      report && (!back.threats.empty() || !back.privacyTraces.empty())) {
    std::vector<ThreatFinding> threats = report->threats;
    std::vector<PrivacyTraceItem> traces = report->privacyTraces;
    const bool threatsGrew = putBackAtPlaces(threats, back.threats);
    if (putBackAtPlaces(traces, back.privacyTraces) || threatsGrew) {
      publishProtectionFindings(*report, std::move(threats), std::move(traces), report->unreadablePlaces);
    }
  }

  // Similar photos: each group the move broke up or shrank, as the restore
  // found its photos (those back and those the move left that are still
  // there), in place of what is listed of it, or at its old place; only
  // into the groups of the search they left.
  if (back.similarPhotoScan == similarPhotoScans_ && !back.similarPhotoGroups.empty()) {
    std::vector<SimilarPhotoGroup> groups = similarPhotoGroups.get();
    std::unordered_map<std::string, size_t> listedAt;
    for (size_t index = 0; index < groups.size(); ++index) {
      listedAt.emplace(groups[index].id, index);
    }
    PrunedResults::Placed<SimilarPhotoGroup> remade;
    bool changed = false;
    for (const auto& [place, entry] : back.similarPhotoGroups) {
      const SimilarPhotoGroup& group = entry.group;
      if (group.files.size() < 2) {
        continue;
      }
      if (const auto listed = listedAt.find(group.id); listed != listedAt.end()) {
        changed = changed || groups[listed->second].files != group.files;
        groups[listed->second] = group;
      } else {
        remade.emplace_back(place, group);
      }
    }
    if (putBackAtPlaces(groups, remade) || changed) {
      similarPhotoGroups.set(std::move(groups));
    }
  }

  // The inspected application's leftovers, while it is still the one inspected.
  if (const std::optional<AppBundleReport>& report = appReport.get();
      report && report->appURL == back.inspectedAppURL &&
      (!back.appLeftovers.empty() || !back.appDesktopEntryIDs.empty())) {
    AppBundleReport next = *report;
    const bool leftoversGrew = putBackAtPlaces(next.leftovers, back.appLeftovers);
    if (putBackAtPlaces(next.desktopEntryIDs, back.appDesktopEntryIDs) || leftoversGrew) {
      appReport.set(std::move(next));
    }
  }
  followResultsInSmartCareReport(nullptr, nullptr, &back);
}

// Duplicates: a group left with fewer than two copies is no group. The
// groups are pruned in place: only their file lists change. The folder tree
// of the groups is pruned along with them, its copies of the changed groups
// and the folders above them made anew; it is made again from the groups
// only when its anchor (the scanned root) went away or pruning cannot give
// the same tree. The move's worker did all of it on the groups and the tree
// it took: what it made is swapped in whole while the fields still hold
// what it took.
void CleanWorkspaceViewModel::reconcileDuplicates(const RemovedPathSet& removed, bool scanRootRemoved,
                                                  PrunedAtMove* atMove) {
  prunePlaces(duplicateUnreadablePlaces, removed);
  Leftovers leftovers;
  bool duplicatesChanged = false;
  std::optional<DuplicateTreeNode> treeAtMove;
  bool treeAtMoveApplies = false;
  std::vector<DuplicateTreeBuilder::GroupShrink> shrunk;
  std::vector<size_t> shrunkIndexNow;  // of each shrunk group, its index now (npos: broke up)
  size_t copiesBefore = 0;
  // The copies left alone by groups that broke up: no longer duplicates,
  // and no longer to be chosen.
  std::vector<std::string> stranded;
  if (atMove && atMove->duplicates && atMove->taken.duplicateGroupsWrites == duplicateGroups.writes()) {
    PrunedAtMove::DuplicatesAtMove& moved = *atMove->duplicates;
    duplicatesChanged = moved.lostCopies;
    stranded = std::move(moved.strandedCopies);
    if (duplicatesChanged) {
      duplicateGroups.mutate([&](std::vector<DuplicateGroup>& groups) {
        leftovers.keep(std::exchange(groups, std::move(moved.groups)));
      });
      treeAtMoveApplies = atMove->taken.duplicateTreeWrites == duplicateTreeRoot.writes() &&
                          atMove->taken.duplicateTreeAnchor == duplicateTreeAnchor();
      treeAtMove = std::move(moved.tree);
    }
  } else {
    // Every copy of every group is judged once, on several threads when
    // there are many: a large cleanup of copies judges as many as it moved.
    const std::vector<DuplicateGroup>& before = duplicateGroups.get();
    std::vector<const CompactPathList*> lists;
    std::vector<size_t> firstCopy;  // of each group, where its copies begin among the marks
    lists.reserve(before.size());
    firstCopy.reserve(before.size() + 1);
    for (const DuplicateGroup& group : before) {
      firstCopy.push_back(copiesBefore);
      lists.push_back(&group.files);
      copiesBefore += group.files.size();
    }
    firstCopy.push_back(copiesBefore);
    const std::vector<char> copyGoes =
        markedCopies(lists, [&](const std::string& file) { return removed.removesStandardized(file); });
    const auto marksOf = [&](size_t group) {
      return std::span<const char>(copyGoes.data() + firstCopy[group], firstCopy[group + 1] - firstCopy[group]);
    };
    std::vector<char> shrinks(before.size(), 0);
    for (size_t index = 0; index < before.size(); ++index) {
      shrinks[index] = std::ranges::find(marksOf(index), 1) != marksOf(index).end() ? 1 : 0;
    }
    duplicatesChanged = std::ranges::find(shrinks, 1) != shrinks.end();
    if (duplicatesChanged) {
      duplicateGroups.mutate([&](std::vector<DuplicateGroup>& groups) {
        size_t kept = 0;
        for (size_t index = 0; index < groups.size(); ++index) {
          DuplicateGroup& group = groups[index];
          if (shrinks[index]) {
            shrunk.push_back({group.hash, group.files, nullptr});
            group.removeMarkedFiles(marksOf(index));
            const bool brokeUp = group.files.size() < 2;
            shrunkIndexNow.push_back(brokeUp ? std::string::npos : kept);
            if (brokeUp) {
              std::string file;
              for (size_t copy = 0; copy < group.files.size(); ++copy) {
                stranded.push_back(group.files.readPath(copy, file));
              }
              continue;
            }
          }
          if (kept != index) {
            groups[kept] = std::move(group);
          }
          ++kept;
        }
        groups.erase(groups.begin() + static_cast<ptrdiff_t>(kept), groups.end());
      });
    }
  }
  // The selection as the move's worker pruned it, when it was not written
  // since.
  if (atMove && atMove->duplicateSelection &&
      atMove->taken.duplicateSelectionWrites == selectedDuplicateURLs.writes()) {
    leftovers.keep(selectedDuplicateURLs.get());
    selectedDuplicateURLs.set(std::move(*atMove->duplicateSelection));
  } else {
    pruneSelection(selectedDuplicateURLs, removed, true, leftovers);
  }
  const std::set<std::string>& selected = selectedDuplicateURLs.get();
  if (std::ranges::any_of(stranded, [&](const std::string& file) { return selected.contains(file); })) {
    selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) {
      for (const std::string& file : stranded) {
        chosen.erase(file);
      }
    });
  }
  if (scanRootRemoved) {
    leftovers.handTo(*services_.workQueues);
    rebuildDuplicateTree();
    return;
  }
  if (!duplicatesChanged) {
    leftovers.handTo(*services_.workQueues);
    return;
  }
  if (treeAtMoveApplies) {
    leftovers.keep(duplicateTreeRoot.get());
    duplicateTreeRoot.set(std::move(treeAtMove));
    leftovers.handTo(*services_.workQueues);
    return;
  }
  leftovers.handTo(*services_.workQueues);
  // The published tree is pruned only when it is the tree of the groups
  // before (every copy in it), and the groups were pruned here.
  const std::optional<DuplicateTreeNode>& tree = duplicateTreeRoot.get();
  if (!tree || shrunk.empty() || static_cast<size_t>(tree->duplicateFileCount()) != copiesBefore) {
    rebuildDuplicateTree();
    return;
  }
  for (size_t index = 0; index < shrunk.size(); ++index) {
    if (shrunkIndexNow[index] != std::string::npos) {
      shrunk[index].now = &duplicateGroups.get()[shrunkIndexNow[index]];
    }
  }
  const std::optional<DuplicateTreeNodeRef> pruned =
      DuplicateTreeBuilder::prunedInPlace(*tree, duplicateTreeAnchor(), shrunk);
  if (!pruned) {
    rebuildDuplicateTree();
    return;
  }
  duplicateTreeRoot.set(*pruned ? std::optional<DuplicateTreeNode>(**pruned) : std::nullopt);
}

// The duplicates as a move left them, by the rule of reconcileDuplicates,
// from the groups and the tree the move took when it was confirmed: the
// groups that lost copies (with the memory of them as they were) and the
// folder tree pruned to the groups left, or made again. No group before
// when no copy of a group went (the groups then are not read).
CleanWorkspaceViewModel::PrunedAtMove::DuplicatesAtMove CleanWorkspaceViewModel::duplicatesAfterMove(
    ResultsAtMove& taken, const RemovedPathSet& removed) {
  std::vector<DuplicateGroup>& before = taken.duplicateGroups;
  std::vector<const CompactPathList*> lists;
  lists.reserve(before.size());
  for (const DuplicateGroup& group : before) {
    lists.push_back(&group.files);
  }
  const std::vector<char> copyGoes =
      markedCopies(lists, [&](const std::string& file) { return removed.removesStandardized(file); });
  PrunedAtMove::DuplicatesAtMove moved;
  std::vector<DuplicateTreeBuilder::GroupShrink> shrunk;
  std::vector<size_t> shrunkIndexNow;  // of each shrunk group, its index among the groups left (npos: broke up)
  size_t copiesBefore = 0;
  moved.groups.reserve(before.size());
  for (size_t index = 0; index < before.size(); ++index) {
    DuplicateGroup& group = before[index];
    const std::span<const char> marks(copyGoes.data() + copiesBefore, group.files.size());
    copiesBefore += group.files.size();
    const auto going = static_cast<size_t>(std::ranges::count_if(marks, [](char mark) { return mark != 0; }));
    if (going == 0) {
      moved.groups.push_back(std::move(group));
      continue;
    }
    shrunk.push_back({group.hash, group.files, nullptr});
    // A group that breaks up is not pruned: it leaves the list.
    if (group.files.size() - going >= 2) {
      shrunkIndexNow.push_back(moved.groups.size());
      DuplicateGroup& now = moved.groups.emplace_back(group);
      now.removeMarkedFiles(marks);
    } else {
      shrunkIndexNow.push_back(std::string::npos);
      std::string file;
      for (size_t copy = 0; copy < group.files.size(); ++copy) {
        if (marks[copy] == 0) {
          moved.strandedCopies.push_back(group.files.readPath(copy, file));
        }
      }
    }
    moved.groupsBefore.emplace_back(index, std::move(group));
  }
  moved.lostCopies = !moved.groupsBefore.empty();
  if (!moved.lostCopies) {
    return moved;
  }
  // The groups left are all made: the pointers to them hold.
  const std::optional<DuplicateTreeNode>& tree = taken.duplicateTree;
  std::optional<DuplicateTreeNodeRef> pruned;
  if (tree && static_cast<size_t>(tree->duplicateFileCount()) == copiesBefore) {
    for (size_t index = 0; index < shrunk.size(); ++index) {
      if (shrunkIndexNow[index] != std::string::npos) {
        shrunk[index].now = &moved.groups[shrunkIndexNow[index]];
      }
    }
    pruned = DuplicateTreeBuilder::prunedInPlace(*tree, taken.duplicateTreeAnchor, shrunk);
  }
  if (!pruned && !taken.duplicateTreeDeferred) {
    pruned = DuplicateTreeBuilder::build(moved.groups, taken.duplicateTreeAnchor);
  }
  if (pruned && *pruned) {
    moved.tree = **pruned;
  }
  return moved;
}

// ---- Pruned on the move's worker ----

CleanWorkspaceViewModel::ResultsAtMove CleanWorkspaceViewModel::resultsAtMove() const {
  ResultsAtMove taken;
  taken.junkReport = systemJunkReport.get();
  taken.junkReportWrites = systemJunkReport.writes();
  if (taken.junkReport) {
    taken.ignoredPaths = ignoredPaths.get();
  }
  taken.junkSelection = selectedJunkIDs.get();
  taken.junkSelectionWrites = selectedJunkIDs.writes();
  taken.duplicateSelection = selectedDuplicateURLs.get();
  taken.duplicateSelectionWrites = selectedDuplicateURLs.writes();
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    taken.tree = result->root;
    taken.linkedFiles = result->linkedFiles;
    taken.duplicateCandidates = result->duplicateCandidates;
  }
  taken.duplicateGroups = duplicateGroups.get();
  taken.duplicateGroupsWrites = duplicateGroups.writes();
  taken.duplicateTree = duplicateTreeRoot.get();
  taken.duplicateTreeWrites = duplicateTreeRoot.writes();
  taken.duplicateTreeAnchor = duplicateTreeAnchor();
  taken.duplicateTreeDeferred = duplicateTreeDeferred_;
  const std::array<const std::optional<TrashedDuplicateCopies>*, 2> memories{&trashedDuplicateCopies_,
                                                                              &restoringDuplicateCopies_};
  for (size_t which = 0; which < memories.size(); ++which) {
    if (const std::optional<TrashedDuplicateCopies>& memory = *memories[which]; memory && memory->trashedPaths) {
      ResultsAtMove::MemoryFiles& files = taken.memories[which].emplace();
      files.trashedPaths = memory->trashedPaths;
      files.files.reserve(memory->groupsBefore.size());
      for (const auto& [index, group] : memory->groupsBefore) {
        files.files.push_back(group.files);
      }
    }
  }
  return taken;
}

CleanWorkspaceViewModel::PrunedAtMove CleanWorkspaceViewModel::pruneResultsAtMove(ResultsAtMove taken,
                                                                                  const RemovedPathSet& removed,
                                                                                  std::vector<MovedItem> moves,
                                                                                  std::vector<AppearedFile> appeared) {
  PrunedAtMove atMove;
  atMove.taken = std::move(taken);
  atMove.moves = std::move(moves);
  atMove.appeared = std::move(appeared);
  if (removed.empty()) {
    return atMove;
  }
  atMove.duplicates = duplicatesAfterMove(atMove.taken, removed);
  for (size_t which = 0; which < atMove.taken.memories.size(); ++which) {
    if (const std::optional<ResultsAtMove::MemoryFiles>& memory = atMove.taken.memories[which]) {
      std::vector<const CompactPathList*> lists;
      lists.reserve(memory->files.size());
      for (const CompactPathList& files : memory->files) {
        lists.push_back(&files);
      }
      atMove.memoryMarks[which] = memoryMarks(lists, removed, *memory->trashedPaths);
    }
  }
  const ResultsAtMove& before = atMove.taken;
  if (before.tree) {
    std::optional<FollowedTree> followed =
        followingMoves(*before.tree, before.linkedFiles, atMove.moves, atMove.appeared, trashPaths());
    if (followed) {
      atMove.tree = std::move(followed->root);
      atMove.linkedFiles = std::move(followed->linkedFiles);
    } else {
      atMove.tree = std::optional<DiskNode>();
    }
  }
  std::optional<std::vector<IndexedDuplicateCandidate>> candidates = survivorsOf(
      before.duplicateCandidates.items(), removed,
      [](const IndexedDuplicateCandidate& candidate) -> const std::string& { return candidate.path; });
  atMove.duplicateCandidates = candidates ? DuplicateCandidateList(std::move(*candidates)) : before.duplicateCandidates;
  // The junk report: the survivors in report order, the index the panel
  // reads made for them, and the selection among them.
  if (before.junkReport) {
    SystemJunkScanReport report = *before.junkReport;
    if (std::optional<std::vector<SystemJunkItem>> kept = survivorsOf(
            before.junkReport->items.items(), removed,
            [](const SystemJunkItem& item) -> const std::string& { return prunedPathOf(item); },
            &atMove.junkItemsGone)) {
      report.items = std::move(*kept);
    }
    std::erase_if(report.unreadablePlaces,
                  [&removed](const UnreadablePlace& place) { return removed.removes(place.path); });
    report.purgeableAPFSBytes = std::max<int64_t>(report.purgeableAPFSBytes, 0);
    atMove.junkIndex.emplace();
    atMove.junkIndex->build(report, before.ignoredPaths);
    atMove.junkSelection = selectionAmong(before.junkSelection, report.items.items());
    for (const SystemJunkItem& item : atMove.junkItemsGone) {
      if (before.junkSelection.contains(item.id)) {
        atMove.junkTickedGone.insert(item.id);
      }
    }
    // Moving the report keeps its items where the index found them.
    atMove.junkReport = std::move(report);
  }
  if (!before.duplicateSelection.empty()) {
    const std::set<std::string>& ids = before.duplicateSelection;
    const std::vector<std::set<std::string>::const_iterator> listed = listedIn(ids);
    const std::vector<char> gone = goneFromSelection(listed, removed, true);
    std::set<std::string> kept;
    for (size_t index = 0; index < listed.size(); ++index) {
      if (!gone[index]) {
        kept.insert(kept.end(), *listed[index]);
      }
    }
    atMove.duplicateSelection = SharedSet<std::string>(std::move(kept));
  }
  return atMove;
}

// ---- Put back on the undo's worker ----

CleanWorkspaceViewModel::PutBackAtRestore CleanWorkspaceViewModel::putBackAtRestore(ResultsAtRestore taken,
                                                                                    const PrunedResults* back,
                                                                                    const RestoredTreeParts& parts) {
  PutBackAtRestore atRestore;
  atRestore.taken = std::move(taken);
  const ResultsAtRestore& before = atRestore.taken;
  if (before.diskResult) {
    atRestore.diskResult = grownByRestored(*before.diskResult, parts, before.maxLargeFiles);
  }
  // The junk report with the rows that came back, in the engine's order,
  // and the index the panel reads made for it. The taken report's rows are
  // copied: the published report still reads them.
  if (back && before.junkReport && !back->junkItems.empty()) {
    std::vector<SystemJunkItem> returning = junkComingBack(before.junkReport->items, back->junkItems);
    if (!returning.empty()) {
      SystemJunkScanReport report = *before.junkReport;
      report.items = mergedJunk(before.junkReport->items.items(), returning);
      atRestore.junkIndex.emplace();
      atRestore.junkIndex->build(report, before.ignoredPaths);
      if (!back->junkTicked.empty()) {
        std::set<std::string> selection = before.junkSelection;
        for (const std::string& id : back->junkTicked) {
          if (atRestore.junkIndex->listsUnignored(report, before.ignoredPaths, id)) {
            selection.insert(selection.end(), id);
          }
        }
        atRestore.junkSelection = SharedSet<std::string>(std::move(selection));
      }
      const auto besideTrash = std::ranges::count_if(report.items, std::not_fn(isRowOfTheTrash));
      atRestore.junkRowsBesideTrash = RowsBesideTrash{report.items.data(), static_cast<size_t>(besideTrash)};
      // Moving the report keeps its items where the index and the count
      // found them.
      atRestore.junkReport = std::move(report);
    }
  }
  return atRestore;
}

}  // namespace sorvik
