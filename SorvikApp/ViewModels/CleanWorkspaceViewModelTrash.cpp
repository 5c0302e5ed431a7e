#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <utility>

// Every move of chosen items to the Trash: screened by the protected-path
// guard and the ignore list, confirmed by the user, moved by the safe Trash
// executor (which judges every item again), pruned from the results, kept for
// undo and recorded in the history; the Trash's junk rows are measured again.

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

}  // namespace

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
  const bool sized = itemBytes.size() == urls.size();
  // Protected places and the list's places are looked up once for the
  // whole request; each item is judged by its paths and its places.
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory());
  const IgnoredPlaces ignored(ignoredPaths.get());
  std::vector<std::string> kept;
  std::vector<std::string> keptForGood;
  const std::unordered_set<std::string> forGood(removedForGood.begin(), removedForGood.end());
  ByteCountTotal keptBytes;
  int64_t refused = 0;
  int64_t skipped = 0;
  for (size_t index = 0; index < urls.size(); ++index) {
    const std::string& url = urls[index];
    if (!SIPProtectedPathGuard::validate(url, guard).isAllowed()) {
      ++refused;
    } else if (ignored.isIgnored(vorn::standardizedPath(url))) {
      ++skipped;
    } else {
      kept.push_back(url);
      if (forGood.contains(url)) {
        keptForGood.push_back(url);
      }
      if (sized) {
        keptBytes.add(itemBytes[index]);
      }
    }
  }

  if (kept.empty()) {
    if (refused > 0 || skipped == 0) {
      showToast(t("Blocked by the safety guard: a protected system or root path cannot be trashed.",
                  "Güvenlik koruması engelledi: korumalı sistem veya kök yolu silinemez."),
                true);
    } else {
      const std::string count = std::to_string(skipped);
      showToast(t("Skipped " + count + " path(s) protected by your Ignore List.",
                  "Yoksayılanlar Listesindeki " + count + " yol temizlikten korundu."),
                false);
    }
    warnOfUnreadableIgnoreListOnce();
    return;
  }
  if (refused > 0) {
    const std::string count = std::to_string(refused);
    showToast(t("Skipped " + count + " protected system path(s) from selection.",
                "Seçimdeki " + count + " korumalı sistem yolu atlandı."),
              true);
  } else if (skipped > 0) {
    const std::string count = std::to_string(skipped);
    showToast(t("Skipped " + count + " whitelisted Ignore List path(s) from selection.",
                "Seçimdeki " + count + " Yoksayılanlar Listesi yolu atlandı."),
              false);
  }
  // With the size of every item known, the request shows only what will
  // move; otherwise the caller's estimate stands.
  const int64_t shownBytes = sized ? keptBytes.value() : estimatedBytes;
  TrashConfirmationRequest request = TrashConfirmationRequest::make(std::move(kept), shownBytes, title);
  request.removedForGood = std::move(keptForGood);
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
  TrashConfirmationRequest request = *pendingTrashRequest.get();
  pendingTrashRequest.set(std::nullopt);
  isTrashing.set(true);

  const TaskHandle run = makeTaskHandle();
  trashRun_ = run.runId;
  // The module is the one the user confirmed in, not the one shown at the end.
  std::string module(rawValue(selectedTab.get()));
  // Items of another volume's Trash cannot be moved to a Trash: they are
  // deleted for good, as the confirmation said.
  const std::unordered_set<std::string> forGood(request.removedForGood.begin(), request.removedForGood.end());
  std::vector<std::string> moved;
  for (std::string& url : request.urls) {
    if (!forGood.contains(url)) {
      moved.push_back(std::move(url));
    }
  }
  std::shared_ptr<const SystemJunkEngine> junk;
  if (!request.removedForGood.empty()) {
    junk = services_.engines->makeSystemJunkEngine(homeDirectory(), flowWorkerCount());
  }
  // Which items the map holds is found on the worker, in the tree as it is
  // now (a handle: nothing is copied).
  std::optional<DiskNode> tree;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    tree = result->root;
  }
  services_.workQueues->startUserInitiated([trash = services_.engines->makeTrashEngine(homeDirectory()),
                                            urls = std::move(moved), junk = std::move(junk),
                                            forGood = std::move(request.removedForGood), back = wayBack(), run,
                                            title = request.title, module = std::move(module),
                                            tree = std::move(tree)]() mutable {
    CleanupOutcome outcome = urls.empty() ? CleanupOutcome() : trash->trashItems(urls, run.cancellation());
    std::unordered_set<std::string> heldByMap = pathsHeldBy(tree, outcome.trashedItems);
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
    back.post([runId = run.runId, outcome = std::move(outcome), removed = std::move(removed),
               title = std::move(title), module = std::move(module),
               heldByMap = std::move(heldByMap)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishTrash(runId, std::move(outcome), removed, title, module, std::move(heldByMap));
    });
  });
}

void CleanWorkspaceViewModel::finishTrash(uint64_t runId, CleanupOutcome outcome,
                                          const CleanupOutcome& removedForGood, const std::string& title,
                                          const std::string& module, std::unordered_set<std::string> heldByMap) {
  if (trashRun_ != runId) {
    return;
  }
  trashRun_.reset();
  isTrashing.set(false);

  std::unordered_set<std::string> removed;
  removed.reserve(outcome.trashedItems.size() + removedForGood.trashedItems.size());
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    removed.insert(vorn::standardizedPath(receipt.originalURL));
  }
  for (const TrashedItemRecord& record : removedForGood.trashedItems) {
    removed.insert(vorn::standardizedPath(record.originalURL));
  }
  TrashedDuplicateCopies trashedCopies;
  if (!removed.empty()) {
    trashedCopies = duplicateCopiesTrashedBy(outcome, RemovedPathSet(removed));
  }
  reconcileRemovedPaths(removed);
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
      trashedDuplicateCopies_ = std::move(trashedCopies);
      mapPathsOfLastCleanup_ = std::move(heldByMap);
      lastRestorableCleanup.set(outcome);
      recordInHistory([module, items = outcome.trashedItems, title](const CleanupHistoryStore& store) {
        return store.recordTrashMove(module, items, title);
      });
      // The items lie in the Trash: the space comes free when it is emptied.
      const std::string size = vorn::VornByteFormatter::format(outcome.reclaimedBytes);
      const std::string count = std::to_string(outcome.succeededCount());
      text = t("Moved " + count + " " + vorn::englishNoun(outcome.succeededCount(), "item", "items") + " (" + size +
                   ") to the Trash.",
               count + " öğe (" + size + ") Çöp Sepetine taşındı.");
    }
    if (removedForGood.succeededCount() >= 1) {
      // What a move of ours already counted is not counted again, as when
      // the Trash is emptied: read from the history where the record is
      // written, after the moves' records asked before it.
      recordInHistory([module, removed = removedForGood.trashedItems, title](const CleanupHistoryStore& store) {
        const CleanupHistoryStore::EmptyingCount fresh = CleanupHistoryStore::countOfEmptying(store.load(), removed);
        return store.recordCleanup(module, fresh.items, fresh.bytes, title);
      });
      const std::string size = vorn::VornByteFormatter::format(removedForGood.reclaimedBytes);
      const std::string count = std::to_string(removedForGood.succeededCount());
      text += (text.empty() ? "" : " ") +
              t("Deleted " + count + " " + vorn::englishNoun(removedForGood.succeededCount(), "item", "items") +
                    " of a volume's Trash for good — freed " + size + ".",
                "Bir birimin Çöp Sepetindeki " + count + " öğe kalıcı olarak silindi — " + size + " alan açıldı.");
    }
    if (failures > 0) {
      text += " (" + std::to_string(failures) + " " + t("failed", "başarısız") + ")";
    }
    showToast(text, failures > 0);
  } else if (!outcome.failures.empty()) {
    showToast(vorn::VornBilingualText::untranslated(outcome.failures.front().reason), true);
  } else if (!removedForGood.failures.empty()) {
    showToast(vorn::VornBilingualText::untranslated(removedForGood.failures.front().reason), true);
  }
}

}  // namespace sorvik
