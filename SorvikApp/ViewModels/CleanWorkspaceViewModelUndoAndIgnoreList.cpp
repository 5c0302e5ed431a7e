#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModelDiskScanFlow.h"
#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/ViewModels/ParallelTest.h"
#include "SorvikApp/ViewModels/PrunedResults.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskNodePaths.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// The two safety nets: undo puts the items of the last cleanup back from the
// Trash; the ignore list keeps paths out of every cleanup, and adding to it
// drops the path from every selection at once.

namespace sorvik {

// ---- Undo ----

std::vector<std::string> CleanWorkspaceViewModel::trashPlacesOf(const std::vector<TrashedItemRecord>& records) {
  std::vector<std::string> places;
  for (const TrashedItemRecord& record : records) {
    if (record.resultingTrashURL) {
      std::string trashed = vorn::standardizedPath(*record.resultingTrashURL);
      if (std::optional<std::string> info = FreedesktopTrash::infoFileForTrashedItem(trashed)) {
        places.push_back(std::move(*info));
      }
      places.push_back(std::move(trashed));
    }
  }
  return places;
}

// Each restored item goes from its place in the Trash back to where it lay.
// Where the tree holds it in the Trash (a Trash inside the scanned folder),
// its nodes go back with it; where it held nothing of it there, it is
// measured where it lies now, as the scan measures: a folder by the disk
// scanner, anything else by itself (a measuring that fails costs that item
// alone). Its info file leaves the tree too.
CleanWorkspaceViewModel::RestoredTreeParts CleanWorkspaceViewModel::measureRestored(
    const DiskNode& tree, const std::vector<TrashedItemRecord>& restored,
    const std::unordered_map<std::string, MovedItem::File>& unlisted, const DiskScanEngine& scanner,
    int64_t largeFileThresholdBytes, const vorn::CancellationToken& cancellation) {
  RestoredTreeParts parts;
  const auto unlistedFile = [&unlisted](const std::string& path) -> std::optional<MovedItem::File> {
    const auto found = unlisted.find(path);
    return found != unlisted.end() ? std::optional(found->second) : std::nullopt;
  };
  const auto addLargeFile = [&](const std::string& path, std::string_view name, int64_t allocated, int64_t logical,
                                std::optional<Date> date) {
    if (isLargeFile(allocated, largeFileThresholdBytes)) {
      parts.largeFiles.emplace_back(path, std::string(name), allocated, logical, date);
      parts.largeFiles.back().sharedExtents = RemovalFigure::sharedExtentsAt(path);
    }
  };
  for (const TrashedItemRecord& record : restored) {
    if (!record.resultingTrashURL) {
      continue;
    }
    MovedItem move;
    move.from = vorn::standardizedPath(*record.resultingTrashURL);
    const std::string to = vorn::standardizedPath(record.originalURL);
    move.to = to;
    move.unlistedFile = unlistedFile(move.from);
    if (const std::optional<std::string> info = FreedesktopTrash::infoFileForTrashedItem(move.from)) {
      parts.moves.push_back({*info, std::nullopt, std::nullopt, nullptr, unlistedFile(*info)});
    }
    const bool backInTheTree = treeHoldsPlaceFor(tree, to);
    if (const std::optional<DiskNode> inTrash = tree.node(move.from)) {
      // Its nodes come back with it: so do the large files among them.
      if (backInTheTree) {
        DiskNode(inTrash->storage(), &inTrash->record(), to).walk([&](const DiskNode& node) {
          if (!node.isDirectory()) {
            addLargeFile(node.path(), node.name(), node.allocatedSize(), node.logicalSize(), node.modificationDate());
          }
          return true;
        });
      }
      parts.moves.push_back(std::move(move));
      continue;
    }
    if (move.unlistedFile || !backInTheTree || tree.node(to)) {
      parts.moves.push_back(std::move(move));
      continue;
    }
    struct stat info {};
    if (::lstat(to.c_str(), &info) != 0) {
      continue;
    }
    const std::string name(vorn::lastPathComponent(to));
    if (S_ISDIR(info.st_mode)) {
      try {
        DiskScanResult result = scanner.scan(to, {}, cancellation);
        move.arrived = std::move(result.root);
        move.arrivedLinks = std::move(result.linkedFiles);
        parts.largeFiles.insert(parts.largeFiles.end(), std::make_move_iterator(result.largeFiles.begin()),
                                std::make_move_iterator(result.largeFiles.end()));
      } catch (...) {
        // Not measured: the tree goes without it until the next scan.
      }
    } else if (S_ISREG(info.st_mode)) {
      const DirectorySizeSummary size = BulkDirectoryReader::measureSize(to);
      move.arrived = DiskNode(std::nullopt, name, to, false, size.allocatedSize, size.logicalSize, 1,
                              std::vector<DiskNode>{}, size.latestModificationDate);
      if (info.st_nlink > 1) {
        MetLinkedName linked{info.st_dev, info.st_ino, info.st_nlink, static_cast<int64_t>(info.st_blocks) * 512,
                             info.st_size, to, true};
        move.arrivedLinks = std::make_shared<const LinkedFileNames>(std::vector<MetLinkedName>{std::move(linked)});
      }
      addLargeFile(to, name, size.allocatedSize, size.logicalSize, size.latestModificationDate);
    }
    parts.moves.push_back(std::move(move));
  }
  return parts;
}

void CleanWorkspaceViewModel::undoLastCleanup() {
  const std::optional<CleanupOutcome>& cleanup = lastRestorableCleanup.get();
  if (!cleanup || isRestoringTrash.get()) {
    return;
  }
  isRestoringTrash.set(true);
  restoringDuplicateCopies_ = trashedDuplicateCopies_;
  const TaskHandle run = makeTaskHandle();
  restoreRun_ = run.runId;
  // A measuring of the Trash under way (the end of the cleanup asked for
  // it) saw the Trash before this undo, which measures it again when it
  // ends: it is dropped, so that it does not write the junk report the
  // undo's worker puts the rows back into. The Trash's rows stay as they
  // are until then (an undo that brings nothing back measures it then too).
  trashMeasuringDropped_ = trashBinsRun_.has_value();
  trashBinsRun_.reset();
  // The restore carries the records it puts back: a cleanup that ends while
  // it runs replaces lastRestorableCleanup, and the end of this restore must
  // not read that one as its own.
  // What comes back is measured on the same worker, against the tree as it
  // stands now, to be put back into the disk map when the restore ends.
  // The junk report and the disk result are taken as they stand now too:
  // the worker puts back into them what came back, and the end of the
  // restore swaps them in whole where nothing wrote them meanwhile.
  DiskScanFlow flow;
  flow.options = scanOptions.get();
  DiskScanSettings settings = flow.scannerSettings();
  settings.collectDuplicateCandidates = false;
  // The receipts the move published, shared; copied only when the cleanup
  // to undo is no longer the one they came with (what an undo left).
  std::shared_ptr<const std::vector<TrashedItemRecord>> records =
      restorableRecords_ && restorableRecordsWrites_ == lastRestorableCleanup.writes()
          ? restorableRecords_
          : std::make_shared<const std::vector<TrashedItemRecord>>(cleanup->trashedItems);
  // What the move took out of the other results goes with the restore too:
  // its worker sorts out what came back.
  services_.workQueues->startUserInitiated([trash = services_.engines->makeTrashEngine(homeDirectory()),
                                            engines = services_.engines, settings,
                                            results = resultsAtRestore(true), pruned = prunedByLastCleanup_,
                                            records = std::move(records), back = wayBack(), run,
                                            runId = run.runId, queues = services_.workQueues.get(),
                                            store = historyStore, language = language.get()]() mutable {
    // What the map counts of the items in the Trash (and of their info
    // files) without nodes of their own, while they are still there.
    std::unordered_map<std::string, MovedItem::File> unlisted;
    if (results.diskResult) {
      unlisted = unlistedFilesOf(results.diskResult->root, trashPlacesOf(*records));
    }
    RestoreOutcome outcome = trash->restoreItems(*records, run.cancellation());
    RestoreRemainder remainder = remainderOf(*records, outcome);
    // An undo in part: what came back may hold another name of a file an
    // item left in the Trash holds, or a copy sharing its data, which then
    // frees less than its move counted (or, the other way, more). Those
    // items are counted again as they lie now.
    std::vector<TrashedItemRecord> recounted;
    if (outcome.restoredCount() >= 1 && !remainder.notRestored.empty()) {
      recounted = recountLeftInTrash(remainder);
    }
    // What came back is no longer reclaimed: the totals give it up, and the
    // history's entry of the undo says how much. Asked for here, not on the
    // way back, which a quit during the undo never delivers.
    if (outcome.restoredCount() >= 1) {
      recordInHistory(
          *queues, store, back,
          [items = remainder.restored, recounted = std::move(recounted),
           entry = std::string(cleanupSummary::text(cleanupSummary::Form::undoRestored,
                                                    {std::to_string(outcome.restoredCount())}, language))](
              const CleanupHistoryStore& history) {
            return history.recordRestore("undo", *items, entry, recounted);
          });
    }
    RestoredTreeParts parts;
    if (results.diskResult && !outcome.restoredItems.empty()) {
      parts = measureRestored(results.diskResult->root, outcome.restoredItems, unlisted,
                              *engines->makeDiskScanner(settings), settings.largeFileThresholdBytes,
                              run.cancellation());
    }
    // What came back, by its standardized path: for a pass still running
    // and for what the move pruned.
    for (const TrashedItemRecord& record : outcome.restoredItems) {
      remainder.backPaths.insert(vorn::standardizedPath(record.originalURL));
    }
    if (pruned && !outcome.restoredItems.empty()) {
      auto [prunedBack, prunedLeft] =
          pruned->splitBy(RemovedPathSet(std::unordered_set<std::string>(remainder.backPaths)), [](const std::string& path) {
            struct stat info {};
            return ::lstat(path.c_str(), &info) == 0;
          });
      remainder.prunedBack = std::make_shared<const PrunedResults>(std::move(prunedBack));
      remainder.prunedLeft = std::make_shared<const PrunedResults>(std::move(prunedLeft));
      remainder.prunedBefore = std::move(pruned);
    }
    // What was taken goes back with what was made of it (the GUI thread
    // lets go of both, on a worker), never dropped here while the GUI
    // thread may still change the same values.
    PutBackAtRestore atRestore = putBackAtRestore(std::move(results), remainder.prunedBack.get(), parts);
    back.post([runId, records = std::move(records), outcome = std::move(outcome), remainder = std::move(remainder),
               parts = std::move(parts),
               atRestore = std::move(atRestore)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishRestore(runId, std::move(records), std::move(outcome), std::move(remainder), std::move(parts),
                              std::move(atRestore));
    });
  });
}

CleanWorkspaceViewModel::ResultsAtRestore CleanWorkspaceViewModel::resultsAtRestore(bool withDisk) const {
  ResultsAtRestore taken;
  taken.junkReport = systemJunkReport.get();
  taken.junkReportWrites = systemJunkReport.writes();
  taken.junkReportTrashWrites = junkReportTrashWrites_;
  if (taken.junkReport) {
    taken.ignoredPaths = ignoredPaths.get();
    taken.junkSelection = selectedJunkIDs.get();
    taken.junkSelectionWrites = selectedJunkIDs.writes();
  }
  if (withDisk) {
    taken.diskResult = diskScanResult.get();
    taken.diskResultWrites = diskScanResult.writes();
    DiskScanFlow flow;
    flow.options = scanOptions.get();
    taken.maxLargeFiles = flow.scannerSettings().maxLargeFiles;
  }
  return taken;
}

std::optional<DiskScanResult> CleanWorkspaceViewModel::grownByRestored(const DiskScanResult& result,
                                                                       RestoredTreeParts parts, int maxLargeFiles) {
  if (parts.moves.empty() && parts.largeFiles.empty()) {
    return std::nullopt;
  }
  std::optional<FollowedTree> followed = followingMoves(result.root, result.linkedFiles, parts.moves, {}, trashPaths());
  if (!followed) {
    return std::nullopt;
  }
  const bool treeChanged = followed->root.storage() != result.root.storage();
  // A row of a file that lay in the Trash (a scan made after the move saw
  // it there) leaves with the file: what came back is listed where it is.
  std::unordered_set<std::string_view> left;
  for (const MovedItem& move : parts.moves) {
    left.insert(move.from);
  }
  const auto leftTheTrash = [&left](std::string_view path) {
    for (std::string_view place = path; !place.empty() && place != "/";
         place = vorn::deletingLastPathComponent(place)) {
      if (left.contains(place)) {
        return true;
      }
    }
    return false;
  };
  bool rowLeft = false;
  std::unordered_set<std::string> listed;
  for (const LargeFileItem& file : result.largeFiles) {
    if (leftTheTrash(file.id)) {
      rowLeft = true;
      continue;
    }
    listed.insert(file.id);
    listed.insert(file.otherNames.begin(), file.otherNames.end());
  }
  std::erase_if(parts.largeFiles, [&listed](const LargeFileItem& file) { return !listed.insert(file.id).second; });
  if (!treeChanged && !rowLeft && parts.largeFiles.empty()) {
    return std::nullopt;
  }
  DiskScanResult next = result;
  if (rowLeft) {
    std::erase_if(next.largeFiles, [&](const LargeFileItem& file) { return leftTheTrash(file.id); });
  }
  next.root = std::move(followed->root);
  next.linkedFiles = std::move(followed->linkedFiles);
  next.largeFiles.insert(next.largeFiles.end(), std::make_move_iterator(parts.largeFiles.begin()),
                         std::make_move_iterator(parts.largeFiles.end()));
  gatherNamesOfOneFile(next.largeFiles, next.linkedFiles.get());
  orderAndCapLargeFiles(next.largeFiles, maxLargeFiles);
  return next;
}

void CleanWorkspaceViewModel::putRestoredItemsBack(RestoredTreeParts parts, PutBackAtRestore& atRestore) {
  const std::optional<DiskScanResult>& result = diskScanResult.get();
  if (!result) {
    return;
  }
  DiskScanFlow flow;
  flow.options = scanOptions.get();
  const int cap = flow.scannerSettings().maxLargeFiles;
  // The result the worker grew, when the map still shows the result it
  // grew it from (and the cap is the same); otherwise the parts go into the
  // result as it stands.
  std::optional<DiskScanResult> grown;
  if (atRestore.taken.diskResult && atRestore.taken.diskResultWrites == diskScanResult.writes() &&
      atRestore.taken.maxLargeFiles == cap) {
    grown = std::exchange(atRestore.diskResult, std::nullopt);
    // The parts it was grown with are not needed here.
    services_.workQueues->destroyOnWorker(std::move(parts));
  } else {
    grown = grownByRestored(*result, std::move(parts), cap);
  }
  if (!grown) {
    return;
  }
  diskScanResult.mutate([&](std::optional<DiskScanResult>& next) { std::swap(*next, *grown); });
  services_.workQueues->destroyOnWorker(std::move(grown));
}

std::vector<TrashedItemRecord> CleanWorkspaceViewModel::recountLeftInTrash(RestoreRemainder& remainder) {
  std::vector<std::string> left;
  std::vector<size_t> at;
  for (size_t index = 0; index < remainder.notRestored.size(); ++index) {
    if (const std::optional<std::string>& trashed = remainder.notRestored[index].resultingTrashURL) {
      left.push_back(vorn::standardizedPath(*trashed));
      at.push_back(index);
    }
  }
  TrashedNames trashedNames;
  const std::vector<int64_t> freed = RemovalFigure::freedInTrash(left, trashedNames.count());
  std::vector<TrashedItemRecord> recounted;
  ByteCountTotal notRestoredBytes;
  for (size_t index = 0; index < at.size(); ++index) {
    TrashedItemRecord& record = remainder.notRestored[at[index]];
    record.reclaimedBytes = freed[index];
    recounted.push_back(record);
  }
  for (const TrashedItemRecord& record : remainder.notRestored) {
    notRestoredBytes.add(record.reclaimedBytes);
  }
  remainder.notRestoredBytes = notRestoredBytes.value();
  return recounted;
}

CleanWorkspaceViewModel::RestoreRemainder CleanWorkspaceViewModel::remainderOf(
    const std::vector<TrashedItemRecord>& records, const RestoreOutcome& outcome) {
  // The restored receipts in a hash set (path, Trash path, size): a 50,000-item
  // cleanup undone is one pass over each list, not one over the other per
  // record.
  const std::unordered_set<TrashedItemRecord> restored(outcome.restoredItems.begin(), outcome.restoredItems.end());
  RestoreRemainder remainder;
  ByteCountTotal notRestoredBytes;
  for (const TrashedItemRecord& record : records) {
    if (!restored.contains(record)) {
      remainder.notRestored.push_back(record);
      notRestoredBytes.add(record.reclaimedBytes);
    }
  }
  remainder.notRestoredBytes = notRestoredBytes.value();
  remainder.restored = std::make_shared<const std::vector<TrashedItemRecord>>(outcome.restoredItems);
  return remainder;
}

void CleanWorkspaceViewModel::finishRestore(uint64_t runId,
                                            std::shared_ptr<const std::vector<TrashedItemRecord>> records,
                                            RestoreOutcome outcome, RestoreRemainder remainder,
                                            RestoredTreeParts restoredParts, PutBackAtRestore atRestore) {
  // What the undo's worker took and made (what was not swapped in) is let
  // go of on a worker.
  if (restoreRun_ != runId) {
    services_.workQueues->destroyOnWorker(
        std::make_tuple(std::move(records), std::move(atRestore), std::move(outcome), std::move(remainder)));
    return;
  }
  restoreRun_.reset();
  isRestoringTrash.set(false);
  std::optional<TrashedDuplicateCopies> memory = std::exchange(restoringDuplicateCopies_, std::nullopt);
  if (outcome.restoredCount() < 1) {
    services_.workQueues->destroyOnWorker(std::make_tuple(std::move(records), std::move(atRestore)));
    // The failures are said below: the rest goes on a worker.
    services_.workQueues->destroyOnWorker(std::move(remainder));
    if (std::exchange(trashMeasuringDropped_, false)) {
      refreshTrashBins();
    }
    if (!outcome.failures.empty()) {
      showToast(vorn::VornBilingualText::untranslated(outcome.failures.front().reason), true);
    }
    return;
  }

  // What stayed in the Trash stays undoable: of this restore's own records,
  // those not restored are kept, so undo can be tried again for them. A
  // cleanup that ended meanwhile is the one to undo now and is left alone.
  const size_t notRestored = remainder.notRestored.size();
  // What the GUI thread lets go of here (the restored cleanup's receipts
  // and memories) is freed on a worker.
  std::optional<CleanupOutcome> restoredCleanup;
  const std::optional<CleanupOutcome>& current = lastRestorableCleanup.get();
  // The receipts the undo began with are those the move published, shared,
  // while nothing wrote the cleanup since: then there is nothing to compare.
  const bool sameReceipts =
      current && ((records == restorableRecords_ && restorableRecordsWrites_ == lastRestorableCleanup.writes()) ||
                  current->trashedItems == *records);
  if (sameReceipts) {
    std::optional<CleanupOutcome> left;
    if (!remainder.notRestored.empty()) {
      left = CleanupOutcome{std::move(remainder.notRestored), remainder.notRestoredBytes, {}};
    }
    lastRestorableCleanup.mutate(
        [&](std::optional<CleanupOutcome>& cleanup) { restoredCleanup = std::exchange(cleanup, std::move(left)); });
  }
  if (memory) {
    restoreTrashedDuplicateCopies(*memory, outcome.restoredItems);
  }
  // What came back is no longer gone for a pass still running.
  passRemovals_.notePutBack(remainder.backPaths);
  putRestoredItemsBack(std::move(restoredParts), atRestore);
  if (remainder.prunedBack) {
    putPrunedEntriesBack(*remainder.prunedBack, &atRestore);
  }
  // What the worker counted of the report it merged, for the Trash's
  // refresh below (it applies while that report is the one published).
  const std::optional<RowsBesideTrash> junkRowsBesideTrash = atRestore.junkRowsBesideTrash;
  // The memory of the restored cleanup keeps what is still in the Trash
  // (one that ended meanwhile has a memory of its own).
  if (remainder.prunedBefore && prunedByLastCleanup_ == remainder.prunedBefore) {
    prunedByLastCleanup_ = std::move(remainder.prunedLeft);
  }
  std::optional<TrashedDuplicateCopies> trashedMemory;
  std::unordered_set<std::string> mapPaths;
  std::shared_ptr<const PrunedResults> prunedMemory;
  if (!lastRestorableCleanup.get()) {
    trashedMemory = std::exchange(trashedDuplicateCopies_, std::nullopt);
    mapPaths = std::exchange(mapPathsOfLastCleanup_, {});
    prunedMemory = std::exchange(prunedByLastCleanup_, nullptr);
  }
  // The receipts the move published no longer match what is left to undo
  // (lastRestorableCleanup was written above): the next undo copies those.
  std::shared_ptr<const std::vector<TrashedItemRecord>> publishedRecords =
      restorableRecordsWrites_ == lastRestorableCleanup.writes() ? nullptr : std::exchange(restorableRecords_, nullptr);
  services_.workQueues->destroyOnWorker(
      std::make_tuple(std::move(memory), std::move(restoredCleanup), std::move(trashedMemory), std::move(mapPaths),
                      std::move(prunedMemory), std::move(remainder.prunedBefore), std::move(remainder.prunedBack),
                      std::move(remainder.prunedLeft), std::move(atRestore), std::move(records),
                      std::move(publishedRecords)));
  refreshVolumes();
  trashMeasuringDropped_ = false;
  refreshTrashBins(junkRowsBesideTrash);

  // (The undo's worker recorded it in the history.)
  const std::string count = std::to_string(outcome.restoredCount());

  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.restoredBytes);
  vorn::VornBilingualText text = t("Restored " + count + " item(s) (" + size.english + ") back to original locations.",
                                   count + " öğe (" + size.turkish + ") orijinal konumlarına geri yüklendi.");
  if (notRestored > 0) {
    const std::string failed = std::to_string(notRestored);
    text += outcome.failures.empty()
                ? t(" " + failed + " item(s) could not be restored.", " " + failed + " öğe geri yüklenemedi.")
                : t(" " + failed + " item(s) could not be restored: " + outcome.failures.front().reason,
                    " " + failed + " öğe geri yüklenemedi: " + outcome.failures.front().reason);
  }
  showToast(text, notRestored > 0);
  // The receipts of what came back and their paths, tens of thousands of
  // strings after a large cleanup, are let go of on a worker too.
  services_.workQueues->destroyOnWorker(
      std::make_tuple(std::move(outcome), std::move(remainder.backPaths), std::move(remainder.restored)));
}

CleanWorkspaceViewModel::TrashedDuplicateCopies CleanWorkspaceViewModel::duplicateCopiesTrashedBy(
    std::unordered_set<TrashedItemRecord> records, std::shared_ptr<const RemovedPathSet> trashed,
    PrunedAtMove* atMove) const {
  TrashedDuplicateCopies copies;
  copies.records = std::make_shared<const std::unordered_set<TrashedItemRecord>>(std::move(records));
  copies.trashedPaths = std::move(trashed);
  if (atMove && atMove->duplicates && atMove->taken.duplicateGroupsWrites == duplicateGroups.writes()) {
    copies.groupsBefore = std::move(atMove->duplicates->groupsBefore);
    return copies;
  }
  const RemovedPathSet& removed = *copies.trashedPaths;
  // The same test, on as many threads from as many groups, as the
  // reconciliation that follows.
  const std::vector<DuplicateGroup>& groups = duplicateGroups.get();
  const std::vector<char> loses = testedInParallel(groups.size(), 1'024, [&](size_t index) {
    return std::ranges::any_of(groups[index].files,
                               [&removed](const std::string& file) { return removed.removesStandardized(file); });
  });
  for (size_t index = 0; index < groups.size(); ++index) {
    if (loses[index]) {
      copies.groupsBefore.emplace_back(index, groups[index]);
    }
  }
  return copies;
}

void CleanWorkspaceViewModel::forgetTrashedDuplicateCopies() {
  trashedDuplicateCopies_.reset();
  restoringDuplicateCopies_.reset();
}

void CleanWorkspaceViewModel::restoreTrashedDuplicateCopies(const TrashedDuplicateCopies& memory,
                                                            const std::vector<TrashedItemRecord>& restored) {
  if (memory.groupsBefore.empty() || !memory.records) {
    return;
  }
  std::unordered_set<std::string> backPaths;
  for (const TrashedItemRecord& record : restored) {
    if (memory.records->contains(record)) {
      backPaths.insert(vorn::standardizedPath(record.originalURL));
    }
  }
  if (backPaths.empty()) {
    return;
  }
  const RemovedPathSet back(backPaths);
  const RemovedPathSet& trashed = *memory.trashedPaths;

  // Each group as it stands with the copies that came back: a group still
  // listed gains them, one that broke up is made again from the copies the
  // move kept and those back, at its old place.
  std::unordered_map<std::string, size_t> listedAt;
  const std::vector<DuplicateGroup>& groups = duplicateGroups.get();
  for (size_t index = 0; index < groups.size(); ++index) {
    listedAt.emplace(groups[index].hash, index);
  }
  std::vector<std::pair<size_t, DuplicateGroup>> grown;    // index now, group
  std::vector<std::pair<size_t, DuplicateGroup>> remade;  // index before, group
  for (const auto& [indexBefore, before] : memory.groupsBefore) {
    const auto isBack = [&back](const std::string& file) { return back.removesStandardized(file); };
    if (std::ranges::none_of(before.files, isBack)) {
      continue;
    }
    const auto listed = listedAt.find(before.hash);
    const DuplicateGroup* now = listed == listedAt.end() ? nullptr : &groups[listed->second];
    // Each copy keeps its date, what removing it frees and the data it
    // shares by reference.
    std::vector<std::string> files;
    std::vector<std::optional<Date>> dates;
    std::vector<int64_t> freed;
    std::vector<DuplicateGroup::SharedCopy> shared;
    const auto take = [&](const DuplicateGroup& group, size_t index, const std::string& file) {
      if (const DuplicateGroup::SharedCopy* copy = group.sharedCopy(index)) {
        shared.push_back(*copy);
        shared.back().copy = static_cast<uint32_t>(files.size());
      }
      files.push_back(file);
      dates.push_back(index < group.fileDates.size() ? group.fileDates[index] : std::nullopt);
      freed.push_back(group.freedBytes(index));
    };
    for (size_t index = 0; index < before.files.size(); ++index) {
      const std::string file = before.files[index];
      const bool stays = now != nullptr ? std::ranges::find(now->files, file) != now->files.end()
                                        : !trashed.removesStandardized(file);
      if (stays || isBack(file)) {
        take(before, index, file);
      }
    }
    if (now != nullptr) {
      for (size_t index = 0; index < now->files.size(); ++index) {
        const std::string file = now->files[index];
        if (std::ranges::find(before.files, file) == before.files.end()) {
          take(*now, index, file);
        }
      }
      grown.emplace_back(listed->second, DuplicateGroup::withCopies(before.hash, before.fileSize, std::move(files),
                                                                    std::move(dates), std::move(freed),
                                                                    std::move(shared)));
    } else if (files.size() >= 2) {
      remade.emplace_back(indexBefore, DuplicateGroup::withCopies(before.hash, before.fileSize, std::move(files),
                                                                  std::move(dates), std::move(freed),
                                                                  std::move(shared)));
    }
  }
  if (grown.empty() && remade.empty()) {
    return;
  }
  duplicateGroups.mutate([&](std::vector<DuplicateGroup>& list) {
    for (auto& [index, group] : grown) {
      list[index] = std::move(group);
    }
    // In the order of their old places, so that with nothing else changed
    // each lands where it was.
    for (auto& [index, group] : remade) {
      list.insert(list.begin() + static_cast<ptrdiff_t>(std::min(index, list.size())), std::move(group));
    }
  });
  rebuildDuplicateTree();
}

// ---- The cleanup history ----

void CleanWorkspaceViewModel::recordInHistory(HistoryRecord record) {
  recordInHistory(*services_.workQueues, historyStore, wayBack(), std::move(record));
}

void CleanWorkspaceViewModel::recordInHistory(WorkQueues& queues, const CleanupHistoryStore& store,
                                              const WayBack<CleanWorkspaceViewModel>& back, HistoryRecord record) {
  // The history file's lock, write and fsync go to a worker, after the
  // records asked before: each brings back the statistics as they then
  // stand, so the last published is the newest.
  queues.startInOrder([store, record = std::move(record), back] {
    StoreUpdate<CleanupLifetimeStats> update = record(store);
    back.post([update = std::move(update)](CleanWorkspaceViewModel& viewModel) mutable {
      if (!update.saved()) {
        viewModel.sayHistoryNotSaved(update.reason());
      }
      // The statistics they replace count the items of the last move (a
      // cleanup of 100,000 copies): freed on a worker, not here.
      std::optional<CleanupLifetimeStats> before;
      viewModel.lifetimeStats.mutate(
          [&](CleanupLifetimeStats& stats) { before.emplace(std::exchange(stats, std::move(update.value))); });
      viewModel.services_.workQueues->destroyOnWorker(std::move(before));
    });
  });
}

// ---- The ignore list ----

void CleanWorkspaceViewModel::publishIgnoreList(IgnoreListStore::Contents contents) {
  // Set before the entries are published, so that whoever redraws for them
  // reads the problem that goes with them.
  ignoreListUnreadable_ = contents.unreadable;
  ignoreListSkippedEntries_ = contents.skippedEntries;
  std::set<std::string> paths = IgnoreListStore::pathSet(contents.entries);
  ignoredEntries.set(std::move(contents.entries));
  ignoredPaths.set(std::move(paths));
}

std::optional<std::string> CleanWorkspaceViewModel::ignoreListProblem() const {
  const std::optional<vorn::VornBilingualText> problem = ignoreListProblemText();
  return problem ? std::optional(problem->in(language.get())) : std::nullopt;
}

std::optional<vorn::VornBilingualText> CleanWorkspaceViewModel::ignoreListProblemText() const {
  const std::string file = ignoreStore.fileURL().string();
  if (ignoreListUnreadable_) {
    return t("The Ignore List file cannot be read (" + file +
                 "): it protects nothing, and the shredder stays off until the file is mended or the list is made "
                 "again (adding a path starts a new list and keeps the old file aside).",
             "Yoksayılanlar Listesi dosyası okunamıyor (" + file +
                 "): hiçbir şeyi korumuyor ve dosya düzeltilene ya da liste yeniden oluşturulana kadar öğütücü "
                 "kapalı kalıyor (bir yol eklemek yeni bir liste başlatır ve eski dosyayı kenara ayırır).");
  }
  if (ignoreListSkippedEntries_ > 0) {
    const std::string count = std::to_string(ignoreListSkippedEntries_);
    const bool one = ignoreListSkippedEntries_ == 1;
    return t((one ? "1 entry" : count + " entries") + " of the Ignore List file (" + file +
                 ") could not be read and " + (one ? "protects" : "protect") +
                 " nothing; the file is kept aside at the next change.",
             "Yoksayılanlar Listesi dosyasındaki (" + file + ") " + count +
                 " kayıt okunamadı ve hiçbir şeyi korumuyor; dosya bir sonraki değişiklikte kenara ayrılır.");
  }
  return std::nullopt;
}

void CleanWorkspaceViewModel::warnOfUnreadableIgnoreListOnce() {
  if (!ignoreListUnreadable_ || warnedOfUnreadableIgnoreList_) {
    return;
  }
  warnedOfUnreadableIgnoreList_ = true;
  showToast(*ignoreListProblemText(), true);
}

void CleanWorkspaceViewModel::changeIgnoreList(
    std::function<StoreUpdate<IgnoreListStore::Entries>(const IgnoreListStore&)> change,
    vorn::VornBilingualText doneText, std::string_view failedEnglish, std::string_view failedTurkish, bool added) {
  // The file's lock, its write and its fsync go to a worker, in the order
  // the changes were asked for, so the list each brings back is the newest
  // when it is published.
  services_.workQueues->startInOrder(
      [store = ignoreStore, change = std::move(change), back = wayBack(), doneText = std::move(doneText),
       failed = std::make_pair(std::string(failedEnglish), std::string(failedTurkish)), added]() mutable {
        StoreUpdate<IgnoreListStore::Entries> update = change(store);
        std::optional<IgnoreListStore::Contents> stored;
        if (update.writeError) {
          stored = store.load();
        }
        back.post([update = std::move(update), stored = std::move(stored), doneText = std::move(doneText),
                   failed = std::move(failed), added](CleanWorkspaceViewModel& viewModel) mutable {
          viewModel.finishIgnoreListChange(std::move(update), std::move(stored), doneText, failed.first,
                                           failed.second);
          if (added) {
            viewModel.applyIgnoreListToActiveResults();
          } else {
            viewModel.rebuildJunkDisplayCaches();
            viewModel.rebuildVadUdaraDisplayCaches();
          }
        });
      });
}

void CleanWorkspaceViewModel::finishIgnoreListChange(StoreUpdate<IgnoreListStore::Entries> update,
                                                     std::optional<IgnoreListStore::Contents> stored,
                                                     const vorn::VornBilingualText& doneText,
                                                     std::string_view failedEnglish,
                                                     std::string_view failedTurkish) {
  if (update.writeError) {
    // Not stored means the roads read something else: the list shown is
    // what the file holds, read again, and the toast says what failed.
    const std::string reason = update.reason();
    appLogger.error("The ignore list could not be saved: " + reason, "workspace");
    publishIgnoreList(stored ? std::move(*stored) : IgnoreListStore::Contents{});
    showToast(t(std::string(failedEnglish) + ": " + reason + ". The list shows what its file holds.",
                std::string(failedTurkish) + ": " + reason + ". Liste, dosyasında olanı gösteriyor."),
              true);
    return;
  }
  publishIgnoreList({std::move(update.value), false, 0});
  if (update.damagedFileMovedTo) {
    const std::string aside = update.damagedFileMovedTo->string();
    appLogger.warn("The ignore list's damaged file was kept as " + aside, "workspace");
    showToast(doneText + " " +
                  t("The old Ignore List file could not be read whole; it was kept as " + aside + ".",
                    "Eski Yoksayılanlar Listesi dosyası tam okunamadı; " + aside + " olarak saklandı."),
              true);
    return;
  }
  showToast(doneText, false);
}

void CleanWorkspaceViewModel::ignorePath(const std::string& url, const std::optional<std::string>& label) {
  const std::string path = vorn::standardizedPath(url);
  const std::string name = label ? *label : std::string(vorn::lastPathComponent(url));
  // The path leaves every selection now, before the list is written: a
  // cleanup confirmed meanwhile cannot take it.
  std::set<std::string> withPath = ignoredPaths.get();
  withPath.insert(path);
  pruneIgnoredFromSelections(withPath);
  // Not stored means not protected: the toast says so rather than report
  // success.
  changeIgnoreList([path, label](const IgnoreListStore& store) { return store.add(path, label); },
                   t("Added '" + name + "' to Ignore List — excluded from cleanups.",
                     "'" + name + "' Yoksayılanlar Listesine eklendi — temizliklerden hariç tutulacak."),
                   "Could not add the path to the Ignore List", "Yol Yoksayılanlar Listesine eklenemedi", true);
}

void CleanWorkspaceViewModel::unignorePath(const std::string& path) {
  changeIgnoreList([path](const IgnoreListStore& store) { return store.remove(path); },
                   t("Removed path from Ignore List.", "Öğe Yoksayılanlar Listesinden çıkarıldı."),
                   "Could not remove the path from the Ignore List", "Yol Yoksayılanlar Listesinden çıkarılamadı",
                   false);
}

void CleanWorkspaceViewModel::clearIgnoreList() {
  changeIgnoreList([](const IgnoreListStore& store) { return store.clearAll(); },
                   t("Cleared all ignored paths.", "Tüm yoksayılan yollar temizlendi."),
                   "Could not clear the Ignore List", "Yoksayılanlar Listesi temizlenemedi", false);
}

void CleanWorkspaceViewModel::applyIgnoreListToActiveResults() {
  pruneIgnoredFromSelections(ignoredPaths.get());
  rebuildJunkDisplayCaches();
  rebuildVadUdaraDisplayCaches();
}

void CleanWorkspaceViewModel::pruneIgnoredFromSelections(const std::set<std::string>& ignoredList) {
  const IgnoredPathMatcher ignored(ignoredList);
  const auto pruneIgnored = [&ignored](std::set<std::string>& ids) {
    std::erase_if(ids, [&ignored](const std::string& id) { return ignored.isIgnored(id); });
  };

  // Junk ids carry their category, so they are looked up in the report (the
  // first item of an id decides): an id the report no longer holds goes too.
  // The report's index holds its ids in order and each item's ignore flag,
  // so the sorted selection is pruned in one walk beside it.
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  selectedJunkIDs.mutate([&](std::set<std::string>& ids) {
    if (!report) {
      ids.clear();
      return;
    }
    junkReportIndex_.pruneSelection(*report, ignoredList, ids);
  });
  selectedDevArtifactIDs.mutate(pruneIgnored);
  selectedLargeFileIDs.mutate(pruneIgnored);
  selectedDuplicateURLs.mutate(pruneIgnored);
  selectedSimilarPhotoURLs.mutate(pruneIgnored);
  shredQueueURLs.mutate([&ignored](std::vector<std::string>& queue) {
    std::erase_if(queue, [&ignored](const std::string& url) { return ignored.isIgnored(url); });
  });
  orphanedLeftovers.mutate([&ignored](std::vector<Shared<OrphanedLeftoverItem>>& items) {
    std::erase_if(items, [&ignored](const Shared<OrphanedLeftoverItem>& item) { return ignored.isIgnored(item->url); });
  });
  selectedOrphanIDs.mutate(pruneIgnored);
  selectedLeftoverIDs.mutate(pruneIgnored);
}

}  // namespace sorvik
