#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/ViewModels/PrunedResults.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"
#include "SorvikApp/ViewModels/WorkQueues.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/Uuid.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

// Every move of chosen items to the Trash: screened by the protected-path
// guard and the ignore list, confirmed by the user, moved by the safe Trash
// executor (which judges every item again), pruned from the results, kept for
// undo and recorded in the history; the Trash's junk rows are measured again.
// An item the screening or the move finds no longer on the disk leaves the
// results as a moved one does, and the user is told so, not asked to confirm
// nothing nor shown a failure.

namespace sorvik {
namespace {

// The standardised paths of the trashed items `tree` holds as nodes.
std::unordered_set<std::string> pathsHeldBy(const std::optional<DiskNode>& tree,
                                            const std::vector<TrashedItemRecord>& trashed) {
  std::unordered_set<std::string> held;
  if (!tree) {
    return held;
  }
  for (const TrashedItemRecord& record : trashed) {
    std::string path = vorn::standardizedPath(record.originalURL);
    if (tree->node(path)) {
      held.insert(std::move(path));
    }
  }
  return held;
}

// Nothing is at `path` any more (another program removed it, or its folder):
// not an item that cannot be read or reached.
bool isGoneFromDisk(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

// A move to the Trash is recorded as it goes, not when its result comes
// back to the GUI thread: a quit stops the move before its next item and
// never delivers that result, yet every item that reached the Trash is in
// the history (with its undo). One entry grows part by part; at most one
// write waits at a time and takes every receipt that came in meanwhile, so
// a move of many batches on a slow disk asks for few writes.
class CleanWorkspaceViewModel::TrashMoveRecording : public std::enable_shared_from_this<TrashMoveRecording> {
 public:
  TrashMoveRecording(WorkQueues& queues, CleanupHistoryStore store, WayBack<CleanWorkspaceViewModel> back,
                     std::string module, std::string summary)
      : queues_(queues),
        store_(std::move(store)),
        back_(std::move(back)),
        moveId_(vorn::uuid::randomUppercase()),
        module_(std::move(module)),
        summary_(std::move(summary)) {}

  // From the move's worker, as a batch of moves ends.
  void add(std::span<const TrashedItemRecord> moved) {
    {
      const std::lock_guard lock(lock_);
      waiting_.insert(waiting_.end(), moved.begin(), moved.end());
      if (std::exchange(writeAsked_, true)) {
        return;
      }
    }
    recordInHistory(queues_, store_, back_, [self = shared_from_this()](const CleanupHistoryStore& store) {
      std::vector<TrashedItemRecord> part;
      int64_t recorded = 0;
      {
        const std::lock_guard lock(self->lock_);
        part.swap(self->waiting_);
        self->writeAsked_ = false;
        self->recorded_ += static_cast<int64_t>(part.size());
        recorded = self->recorded_;
      }
      // The entry tells the items the move took so far, not those it was
      // asked for: a move cut short by a quit says where it stopped.
      return store.recordTrashMove(self->moveId_, self->module_, part,
                                   cleanupSummary::withCount(self->summary_, recorded));
    });
  }

 private:
  WorkQueues& queues_;
  const CleanupHistoryStore store_;
  const WayBack<CleanWorkspaceViewModel> back_;
  const std::string moveId_;
  const std::string module_;
  const std::string summary_;
  std::mutex lock_;  // guards the two below
  std::vector<TrashedItemRecord> waiting_;
  bool writeAsked_ = false;
  int64_t recorded_ = 0;  // the items handed to the history so far
};

void CleanWorkspaceViewModel::requestTrash(const std::vector<std::string>& urls, int64_t estimatedBytes,
                                           const std::string& title) {
  requestTrash(urls, estimatedBytes, {}, title);
}

void CleanWorkspaceViewModel::requestTrash(const std::vector<std::string>& urls, int64_t estimatedBytes,
                                           const std::vector<int64_t>& itemBytes, const std::string& title,
                                           const std::vector<std::string>& removedForGood) {
  if (urls.empty()) {
    return;
  }
  requestTrash([draft = TrashRequestDraft{urls, estimatedBytes, itemBytes, title, removedForGood}]() mutable {
    return std::move(draft);
  });
}

void CleanWorkspaceViewModel::requestTrash(std::function<TrashRequestDraft()> draft) {
  // The screening learns each item's real path and places, which reads the
  // disk (every item, however large the selection; on a slow home each read
  // waits): it runs on a worker, and the request is published when it comes
  // back. A newer request takes the place of this one.
  if (trashRequestRun_) {
    trashRequestRun_->cancel();
  }
  const TaskHandle run = makeTaskHandle();
  trashRequestRun_ = run;
  tabWritesAtTrashRequest_ = selectedTab.writes();
  // The draft goes back with the answer, even an overtaken one's: what it
  // holds may be shared with the published values (a selection), and is let
  // go of on the GUI thread, never while that thread may change them.
  services_.workQueues->startUserInitiated([run, back = wayBack(), draft = std::move(draft),
                                            trash = services_.engines->makeTrashEngine(homeDirectory()),
                                            ignoredList = ignoredPaths.get(), home = homeDirectory(),
                                            staying = knownSharedDataHolders()]() mutable {
    if (run.isCancelled()) {
      back.post([draft = std::move(draft)](CleanWorkspaceViewModel&) {});
      return;
    }
    TrashRequestDraft request = draft();
    TrashRequestScreening screening =
        screenTrashRequest(request.urls, request.removedForGood, ignoredList, home, run);
    // The confirmation shows what the move will free, counted as the move
    // counts it: a file of several names only with its last name, a
    // sparse file by its blocks, whatever each caller's figure said.
    // The items deleted for good are asked with the others, as one
    // removal: a name one of them holds is a name in a Trash that the moved
    // items count as gone already. What could not be read is named.
    if (!run.isCancelled() && !screening.kept.empty()) {
      std::vector<std::string> moved;
      const std::unordered_set<std::string> forGood(screening.keptForGood.begin(), screening.keptForGood.end());
      std::copy_if(screening.kept.begin(), screening.kept.end(), std::back_inserter(moved),
                   [&forGood](const std::string& url) { return !forGood.contains(url); });
      SafeTrashExecutor::MoveFigure figure =
          trash->figureOfRemoving(moved, screening.keptForGood, run.cancellation(), *staying);
      screening.freedBytes = figure.bytes;
      screening.unreadable = std::move(figure.unreadable);
      screening.filesKeptElsewhere = figure.filesKeptElsewhere;
      screening.filesSharingDataCountedOnce = figure.filesSharingDataCountedOnce;
    }
    if (run.isCancelled()) {
      back.post([draft = std::move(draft)](CleanWorkspaceViewModel&) {});
      return;
    }
    back.post([runId = run.runId, screening = std::move(screening), title = std::move(request.title),
               draft = std::move(draft)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishTrashRequest(runId, std::move(screening), title);
    });
  });
}

CleanWorkspaceViewModel::TrashRequestScreening CleanWorkspaceViewModel::screenTrashRequest(
    const std::vector<std::string>& urls, const std::vector<std::string>& removedForGood,
    const std::set<std::string>& ignoredList,
    const std::string& homeDirectory, const TaskHandle& run) {
  TrashRequestScreening screening;
  // Protected places and the list's places are looked up once for the
  // whole request; each item is judged by its paths and its places.
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory);
  const IgnoredPlaces ignored(ignoredList);
  const std::unordered_set<std::string> forGood(removedForGood.begin(), removedForGood.end());
  for (size_t index = 0; index < urls.size() && !run.isCancelled(); ++index) {
    const std::string& url = urls[index];
    std::string path = vorn::standardizedPath(url);
    if (!SIPProtectedPathGuard::validate(url, guard).isAllowed()) {
      // A kept place no longer there (renamed or removed by another
      // program) is said as gone, not as refused: nothing of it can be
      // moved, and its row goes.
      if (isGoneFromDisk(path)) {
        screening.gone.push_back(std::move(path));
      } else {
        ++screening.refused;
      }
    } else if (ignored.isIgnored(path)) {
      ++screening.skipped;
    } else if (isGoneFromDisk(path)) {
      screening.gone.push_back(std::move(path));
    } else {
      screening.kept.push_back(url);
      if (forGood.contains(url)) {
        screening.keptForGood.push_back(url);
      }
    }
  }
  return screening;
}

void CleanWorkspaceViewModel::forgetTrashRequestBeingScreened() {
  if (trashRequestRun_) {
    trashRequestRun_->cancel();
    trashRequestRun_.reset();
  }
}

void CleanWorkspaceViewModel::finishTrashRequest(uint64_t runId, TrashRequestScreening screening,
                                                 const std::string& title) {
  if (!trashRequestRun_ || trashRequestRun_->runId != runId) {
    return;
  }
  trashRequestRun_.reset();
  // Asked in another module than the one shown now: its confirmation would
  // stand over a panel that did not ask for it.
  if (selectedTab.writes() != tabWritesAtTrashRequest_) {
    return;
  }
  const int64_t refused = screening.refused;
  const int64_t skipped = screening.skipped;
  if (screening.kept.empty() && refused == 0 && skipped == 0 && screening.gone.empty()) {
    return;  // a draft of no items: nothing was asked
  }
  // Said after what the screening says of the others.
  const vorn::VornBilingualText gone = pruneItemsFoundGone(screening.gone);
  const auto withGone = [&gone](vorn::VornBilingualText text) { return gone.empty() ? text : text + " " + gone; };
  if (screening.kept.empty()) {
    if (refused > 0) {
      showToast(withGone(t("Blocked by the safety guard: a protected system or root path cannot be trashed.",
                           "Güvenlik koruması engelledi: korumalı sistem veya kök yolu silinemez.")),
                true);
    } else if (skipped > 0) {
      const std::string count = std::to_string(skipped);
      showToast(withGone(t("Skipped " + count + " path(s) protected by your Ignore List.",
                           "Yoksayılanlar Listesindeki " + count + " yol temizlikten korundu.")),
                false);
    } else {
      showToast(gone, false);
    }
    warnOfUnreadableIgnoreListOnce();
    return;
  }
  if (refused > 0) {
    const std::string count = std::to_string(refused);
    showToast(withGone(t("Skipped " + count + " protected system path(s) from selection.",
                         "Seçimdeki " + count + " korumalı sistem yolu atlandı.")),
              true);
  } else if (skipped > 0) {
    const std::string count = std::to_string(skipped);
    showToast(withGone(t("Skipped " + count + " whitelisted Ignore List path(s) from selection.",
                         "Seçimdeki " + count + " Yoksayılanlar Listesi yolu atlandı.")),
              false);
  } else if (!gone.empty()) {
    showToast(gone, false);
  }
  TrashConfirmationRequest request =
      TrashConfirmationRequest::make(std::move(screening.kept), screening.freedBytes, title);
  request.removedForGood = std::move(screening.keptForGood);
  request.unreadable = std::move(screening.unreadable);
  request.filesKeptElsewhere = screening.filesKeptElsewhere;
  request.filesSharingDataCountedOnce = screening.filesSharingDataCountedOnce;
  pendingTrashRequest.set(std::move(request));
  warnOfUnreadableIgnoreListOnce();
}

void CleanWorkspaceViewModel::confirmPendingTrash() {
  if (!pendingTrashRequest.get()) {
    return;
  }
  // One move at a time: the request stays pending until the running move ends.
  if (trashRun_) {
    showToast(t("A move to the Trash is still running. Confirm again when it has finished.",
                "Çöp Sepetine taşıma sürüyor. Bittiğinde yeniden onaylayın."),
              true);
    return;
  }
  // Taken, not copied: a request may name a hundred thousand items.
  TrashConfirmationRequest request;
  pendingTrashRequest.mutate([&request](std::optional<TrashConfirmationRequest>& pending) {
    request = std::move(*pending);
    pending.reset();
  });
  isTrashing.set(true);

  const TaskHandle run = makeTaskHandle();
  trashRun_ = run.runId;
  // The module is the one the user confirmed in, not the one shown at the end.
  std::string module(rawValue(selectedTab.get()));
  // Items of another volume's Trash cannot be moved to a Trash: they are
  // deleted for good, as the confirmation said.
  std::vector<std::string> moved;
  if (request.removedForGood.empty()) {
    moved = std::move(request.urls);
  } else {
    const std::unordered_set<std::string> forGood(request.removedForGood.begin(), request.removedForGood.end());
    for (std::string& url : request.urls) {
      if (!forGood.contains(url)) {
        moved.push_back(std::move(url));
      }
    }
  }
  std::shared_ptr<const SystemJunkEngine> junk;
  if (!request.removedForGood.empty()) {
    junk = services_.engines->makeSystemJunkEngine(homeDirectory(), flowWorkerCount());
  }
  // Which items the map holds is found on the worker, in the tree as it is
  // now; the largest results are taken as they are now too, to be pruned
  // on the worker once the items have moved (handles and shared values:
  // nothing is copied).
  auto recording = std::make_shared<TrashMoveRecording>(*services_.workQueues, historyStore, wayBack(), module,
                                                        request.title);
  services_.workQueues->startUserInitiated([trash = services_.engines->makeTrashEngine(homeDirectory()),
                                            urls = std::move(moved), junk = std::move(junk),
                                            forGood = std::move(request.removedForGood), back = wayBack(), run,
                                            title = request.title, module = std::move(module),
                                            results = resultsAtMove(), recording = std::move(recording),
                                            queues = services_.workQueues.get(), store = historyStore,
                                            staying = knownSharedDataHolders()]() mutable {
    // What the map counts of the files it lists no node for, while they
    // are still where it counts them.
    std::unordered_map<std::string, MovedItem::File> unlisted = unlistedFilesOf(results.tree, urls);
    {
      std::unordered_map<std::string, MovedItem::File> forGoodFiles = unlistedFilesOf(results.tree, forGood);
      unlisted.merge(forGoodFiles);
    }
    CleanupOutcome outcome =
        urls.empty() ? CleanupOutcome()
                     : trash->trashItems(
                           urls, run.cancellation(),
                           [&recording](std::span<const TrashedItemRecord> part) { recording->add(part); }, *staying);
    std::unordered_set<std::string> heldByMap = pathsHeldBy(results.tree, outcome.trashedItems);
    CleanupOutcome removed;
    if (!forGood.empty() && junk && !run.cancellation().isCancelled()) {
      removed = junk->removeVolumeTrashItems(forGood);
    } else if (!forGood.empty() && !junk) {
      for (const std::string& url : forGood) {
        removed.failures.push_back({url,
                                    vorn::vornText("Deleting items of a volume's Trash is not available here.",
                                                   "Bir birimin Çöp Sepetindeki öğeleri silmek burada kullanılamıyor."),
                                    false});
      }
    }
    if (removed.succeededCount() >= 1) {
      // What a move of ours already counted is not counted again, as when
      // the Trash is emptied: read from the history where the record is
      // written, after the moves' records asked before it.
      recordInHistory(*queues, store, back,
                      [module, deleted = removed.trashedItems, title](const CleanupHistoryStore& history) {
                        const CleanupHistoryStore::EmptyingCount fresh =
                            CleanupHistoryStore::countOfEmptying(history.load(), deleted);
                        return history.recordCleanup(module, fresh.items, fresh.bytes, title);
                      });
    }
    std::vector<std::string> gone = takeGoneFromFailures(outcome);
    {
      std::vector<std::string> goneOfForGood = takeGoneFromFailures(removed);
      gone.insert(gone.end(), std::make_move_iterator(goneOfForGood.begin()),
                  std::make_move_iterator(goneOfForGood.end()));
    }
    MovedItems movedItems = movedItemsOf(outcome, removed);
    movedItems.gone = std::move(gone);
    auto [moves, appeared] = movesOfRun(results.tree, outcome, removed, unlisted);
    // What was taken goes back with what was made of it (the GUI thread
    // lets go of both, on a worker), never dropped here while the GUI
    // thread may still change the same values.
    PrunedAtMove atMove =
        pruneResultsAtMove(std::move(results), *movedItems.removed, std::move(moves), std::move(appeared));
    back.post([runId = run.runId, outcome = std::move(outcome), removed = std::move(removed),
               heldByMap = std::move(heldByMap), movedItems = std::move(movedItems),
               atMove = std::move(atMove)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishTrash(runId, std::move(outcome), removed, std::move(heldByMap), std::move(movedItems),
                            std::move(atMove));
    });
  });
}

std::shared_ptr<const std::vector<KnownHolder>> CleanWorkspaceViewModel::knownSharedDataHolders() const {
  auto holders = std::make_shared<std::vector<KnownHolder>>();
  const TrashPathRule inTrash = trashPaths();
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    for (const LargeFileItem& file : result->largeFiles) {
      if (!file.sharedExtents.empty() && !inTrash(file.id)) {
        holders->push_back({file.url, file.sharedExtents});
      }
    }
  }
  for (const DuplicateGroup& group : duplicateGroups.get()) {
    for (const DuplicateGroup::SharedCopy& copy : group.sharedCopies) {
      holders->push_back({group.files[copy.copy], copy.held});
    }
  }
  for (const SimilarPhotoGroup& group : similarPhotoGroups.get()) {
    for (const auto& [photo, shared] : group.sharedPhotos) {
      holders->push_back({photo, shared.held});
    }
  }
  return holders;
}

std::unordered_map<std::string, MovedItem::File> CleanWorkspaceViewModel::unlistedFilesOf(
    const std::optional<DiskNode>& tree, const std::vector<std::string>& urls) {
  std::unordered_map<std::string, MovedItem::File> files;
  if (!tree) {
    return files;
  }
  for (const std::string& url : urls) {
    std::string path = vorn::standardizedPath(url);
    struct stat info {};
    if (!tree->node(path) && treeHoldsPlaceFor(*tree, path) && ::lstat(path.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      files.emplace(std::move(path), MovedItem::File{static_cast<int64_t>(info.st_blocks) * 512, info.st_size,
                                                     info.st_dev, info.st_ino});
    }
  }
  return files;
}

std::pair<std::vector<MovedItem>, std::vector<AppearedFile>> CleanWorkspaceViewModel::movesOfRun(
    const std::optional<DiskNode>& tree, const CleanupOutcome& moved, const CleanupOutcome& removedForGood,
    const std::unordered_map<std::string, MovedItem::File>& unlisted) {
  std::vector<MovedItem> moves;
  std::vector<AppearedFile> appeared;
  const auto unlistedFile = [&unlisted](const std::string& path) -> std::optional<MovedItem::File> {
    const auto found = unlisted.find(path);
    return found != unlisted.end() ? std::optional(found->second) : std::nullopt;
  };
  for (const TrashedItemRecord& receipt : moved.trashedItems) {
    MovedItem move;
    move.from = vorn::standardizedPath(receipt.originalURL);
    move.unlistedFile = unlistedFile(move.from);
    if (receipt.resultingTrashURL) {
      move.to = vorn::standardizedPath(*receipt.resultingTrashURL);
      // The record the move made beside it, where the map counts it too.
      if (const std::optional<std::string> info = FreedesktopTrash::infoFileForTrashedItem(*move.to);
          info && tree && treeHoldsPlaceFor(*tree, *info)) {
        struct stat status {};
        if (::lstat(info->c_str(), &status) == 0) {
          appeared.push_back({*info, static_cast<int64_t>(status.st_blocks) * 512, status.st_size});
        }
      }
    }
    moves.push_back(std::move(move));
  }
  for (const TrashedItemRecord& record : removedForGood.trashedItems) {
    MovedItem move;
    move.from = vorn::standardizedPath(record.originalURL);
    move.unlistedFile = unlistedFile(move.from);
    moves.push_back(std::move(move));
  }
  return {std::move(moves), std::move(appeared)};
}

std::vector<std::string> CleanWorkspaceViewModel::takeGoneFromFailures(CleanupOutcome& outcome) {
  std::vector<std::string> gone;
  std::erase_if(outcome.failures, [&gone](const CleanupFailure& failure) {
    std::string path = vorn::standardizedPath(failure.url);
    if (!isGoneFromDisk(path)) {
      return false;
    }
    gone.push_back(std::move(path));
    return true;
  });
  return gone;
}

vorn::VornBilingualText CleanWorkspaceViewModel::pruneItemsFoundGone(const std::vector<std::string>& gone) {
  if (gone.empty()) {
    return {};
  }
  reconcileRemovedPaths(RemovedPathSet(std::unordered_set<std::string>(gone.begin(), gone.end())), nullptr, nullptr);
  const auto count = static_cast<int64_t>(gone.size());
  const std::string number = std::to_string(count);
  return count == 1 ? t("1 item was already gone from the disk; it was taken out of the list.",
                        "1 öğe zaten diskte yoktu; listeden çıkarıldı.")
                    : t(number + " items were already gone from the disk; they were taken out of the list.",
                        number + " öğe zaten diskte yoktu; listeden çıkarıldı.");
}

CleanWorkspaceViewModel::MovedItems CleanWorkspaceViewModel::movedItemsOf(const CleanupOutcome& moved,
                                                                          const CleanupOutcome& removedForGood) {
  std::unordered_set<std::string> removed;
  removed.reserve(moved.trashedItems.size() + moved.removedWithFolder.size() + removedForGood.trashedItems.size());
  for (const TrashedItemRecord& receipt : moved.trashedItems) {
    removed.insert(vorn::standardizedPath(receipt.originalURL));
  }
  // Named by a path of their own (through a link, say), they leave the
  // results by that path too.
  for (const RemovedWithFolder& item : moved.removedWithFolder) {
    removed.insert(vorn::standardizedPath(item.url));
  }
  for (const TrashedItemRecord& record : removedForGood.trashedItems) {
    removed.insert(vorn::standardizedPath(record.originalURL));
  }
  MovedItems items;
  items.removed = std::make_shared<const RemovedPathSet>(std::move(removed));
  items.receipts.insert(moved.trashedItems.begin(), moved.trashedItems.end());
  items.recorded = std::make_shared<const std::vector<TrashedItemRecord>>(moved.trashedItems);
  return items;
}

void CleanWorkspaceViewModel::finishTrash(uint64_t runId, CleanupOutcome outcome,
                                          const CleanupOutcome& removedForGood,
                                          std::unordered_set<std::string> heldByMap, MovedItems movedItems,
                                          PrunedAtMove atMove) {
  // What the move's worker took and made (what was not swapped in) is let
  // go of on a worker.
  if (trashRun_ != runId) {
    services_.workQueues->destroyOnWorker(std::move(atMove));
    return;
  }
  trashRun_.reset();
  isTrashing.set(false);

  TrashedDuplicateCopies trashedCopies;
  if (!movedItems.removed->empty()) {
    trashedCopies = duplicateCopiesTrashedBy(std::move(movedItems.receipts), movedItems.removed, &atMove);
  }
  auto pruned = std::make_shared<PrunedResults>();
  reconcileRemovedPaths(*movedItems.removed, pruned.get(), &atMove);
  services_.workQueues->destroyOnWorker(std::move(atMove));
  const vorn::VornBilingualText gone = pruneItemsFoundGone(movedItems.gone);
  refreshVolumes();
  if (outcome.succeededCount() + removedForGood.succeededCount() >= 1) {
    refreshTrashBins();
  }

  const int64_t succeeded = outcome.succeededCount() + removedForGood.succeededCount();
  const size_t failures = outcome.failures.size() + removedForGood.failures.size();
  if (succeeded >= 1) {
    vorn::VornBilingualText text;
    // Only what went to the Trash can come back from it.
    if (outcome.succeededCount() >= 1) {
      // The items lie in the Trash: the space comes free when it is emptied.
      const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.reclaimedBytes);
      const std::string count = std::to_string(outcome.succeededCount());
      text = t("Moved " + count + " " + vorn::englishNoun(outcome.succeededCount(), "item", "items") + " (" +
                   size.english + ") to the Trash.",
               count + " öğe (" + size.turkish + ") Çöp Sepetine taşındı.");
      // The chosen items inside a moved folder went too: said, not left out.
      if (!outcome.removedWithFolder.empty()) {
        const std::string within = std::to_string(outcome.removedWithFolder.size());
        text += t(" " + within + " chosen item(s) lay inside a moved folder and went with it.",
                  " Seçilen " + within + " öğe taşınan bir klasörün içindeydi ve onunla birlikte gitti.");
      }
      // The memories of the cleanup before are freed on a worker.
      std::optional<TrashedDuplicateCopies> previousCopies =
          std::exchange(trashedDuplicateCopies_, std::move(trashedCopies));
      std::unordered_set<std::string> previousMapPaths = std::exchange(mapPathsOfLastCleanup_, std::move(heldByMap));
      std::shared_ptr<const PrunedResults> previousPruned = std::exchange(prunedByLastCleanup_, std::move(pruned));
      std::optional<CleanupOutcome> previousCleanup;
      lastRestorableCleanup.mutate([&](std::optional<CleanupOutcome>& cleanup) {
        previousCleanup = std::exchange(cleanup, std::move(outcome));
      });
      std::shared_ptr<const std::vector<TrashedItemRecord>> previousRecords =
          std::exchange(restorableRecords_, movedItems.recorded);
      restorableRecordsWrites_ = lastRestorableCleanup.writes();
      services_.workQueues->destroyOnWorker(std::make_tuple(std::move(previousCopies), std::move(previousMapPaths),
                                                            std::move(previousPruned), std::move(previousCleanup),
                                                            std::move(previousRecords)));
      // (The move's worker recorded it as it went.)
    }
    if (removedForGood.succeededCount() >= 1) {
      const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(removedForGood.reclaimedBytes);
      const std::string count = std::to_string(removedForGood.succeededCount());
      text += (text.empty() ? "" : " ") +
              t("Deleted " + count + " " + vorn::englishNoun(removedForGood.succeededCount(), "item", "items") +
                    " of a volume's Trash for good — freed " + size.english + ".",
                "Bir birimin Çöp Sepetindeki " + count + " öğe kalıcı olarak silindi — " + size.turkish +
                    " alan açıldı.");
    }
    if (failures > 0) {
      text += " (" + std::to_string(failures) + " " + t("failed", "başarısız") + ")";
    }
    if (!gone.empty()) {
      text += " " + gone;
    }
    showToast(text, failures > 0);
  } else if (!outcome.failures.empty() || !removedForGood.failures.empty()) {
    const CleanupFailure& first =
        !outcome.failures.empty() ? outcome.failures.front() : removedForGood.failures.front();
    vorn::VornBilingualText text = vorn::VornBilingualText::untranslated(first.reason);
    if (!gone.empty()) {
      text += " " + gone;
    }
    showToast(text, true);
  } else if (!gone.empty()) {
    showToast(gone, false);
  }
}

}  // namespace sorvik
