#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "VornKit/Localization/VornCountText.h"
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
                                           const std::vector<int64_t>& itemBytes, const std::string& title) {
  if (urls.empty()) {
    return;
  }
  const bool sized = itemBytes.size() == urls.size();
  // Protected places and the list's places are looked up once for the
  // whole request; each item is judged by its paths and its places.
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory());
  const IgnoredPlaces ignored(ignoredPaths.get());
  std::vector<std::string> kept;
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
  pendingTrashRequest.set(TrashConfirmationRequest::make(std::move(kept), shownBytes, title));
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
  // Which items the map holds is found on the worker, in the tree as it is
  // now (a handle: nothing is copied).
  std::optional<DiskNode> tree;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    tree = result->root;
  }
  services_.workQueues->startUserInitiated([trash = services_.engines->makeTrashEngine(homeDirectory()),
                                            urls = request.urls, back = wayBack(), run, title = request.title,
                                            module = std::move(module), tree = std::move(tree)]() mutable {
    CleanupOutcome outcome = trash->trashItems(urls, run.cancellation());
    std::unordered_set<std::string> heldByMap = pathsHeldBy(tree, outcome.trashedItems);
    back.post([runId = run.runId, outcome = std::move(outcome), title = std::move(title), module = std::move(module),
               heldByMap = std::move(heldByMap)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishTrash(runId, std::move(outcome), title, module, std::move(heldByMap));
    });
  });
}

void CleanWorkspaceViewModel::finishTrash(uint64_t runId, CleanupOutcome outcome, const std::string& title,
                                          const std::string& module, std::unordered_set<std::string> heldByMap) {
  if (trashRun_ != runId) {
    return;
  }
  trashRun_.reset();
  isTrashing.set(false);

  std::unordered_set<std::string> removed;
  removed.reserve(outcome.trashedItems.size());
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    removed.insert(vorn::standardizedPath(receipt.originalURL));
  }
  TrashedDuplicateCopies trashedCopies;
  if (!removed.empty()) {
    trashedCopies = duplicateCopiesTrashedBy(outcome, RemovedPathSet(removed));
  }
  reconcileRemovedPaths(removed);
  refreshVolumes();
  if (outcome.succeededCount() >= 1) {
    refreshTrashBins();
  }

  if (outcome.succeededCount() >= 1) {
    trashedDuplicateCopies_ = std::move(trashedCopies);
    mapPathsOfLastCleanup_ = std::move(heldByMap);
    const std::string size = vorn::VornByteFormatter::format(outcome.reclaimedBytes);
    const std::string count = std::to_string(outcome.succeededCount());
    const bool failed = !outcome.failures.empty();
    lastRestorableCleanup.set(outcome);
    StoreUpdate<CleanupLifetimeStats> update = historyStore.recordTrashMove(module, outcome.trashedItems, title);
    if (!update.saved()) {
      appLogger.error("The cleanup history could not be saved: " + update.writeError.message(), "workspace");
    }
    lifetimeStats.set(std::move(update.value));
    // The items lie in the Trash: the space comes free when it is emptied.
    std::string text =
        t("Moved " + count + " " + vorn::englishNoun(outcome.succeededCount(), "item", "items") + " (" + size +
              ") to the Trash.",
          count + " öğe (" + size + ") Çöp Sepetine taşındı.");
    if (failed) {
      text += " (" + std::to_string(outcome.failures.size()) + " " + t("failed", "başarısız") + ")";
    }
    showToast(text, failed);
  } else if (!outcome.failures.empty()) {
    showToast(outcome.failures.front().reason, true);
  }
}

}  // namespace sorvik
