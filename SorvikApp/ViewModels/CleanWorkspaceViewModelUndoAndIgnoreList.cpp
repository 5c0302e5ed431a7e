#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <utility>

// The two safety nets: undo puts the items of the last cleanup back from the
// Trash; the ignore list keeps paths out of every cleanup, and adding to it
// drops the path from every selection at once.

namespace sorvik {

// ---- Undo ----

void CleanWorkspaceViewModel::undoLastCleanup() {
  const std::optional<CleanupOutcome>& cleanup = lastRestorableCleanup.get();
  if (!cleanup || isRestoringTrash.get()) {
    return;
  }
  isRestoringTrash.set(true);
  const TaskHandle run = makeTaskHandle();
  restoreRun_ = run.runId;
  // The restore carries the records it puts back: a cleanup that ends while
  // it runs replaces lastRestorableCleanup, and the end of this restore must
  // not read that one as its own.
  services_.workQueues->startUserInitiated([trash = services_.engines->makeTrashEngine(homeDirectory()),
                                            records = cleanup->trashedItems, back = wayBack(),
                                            runId = run.runId]() mutable {
    RestoreOutcome outcome = trash->restoreItems(records);
    back.post([runId, records = std::move(records), outcome = std::move(outcome)](CleanWorkspaceViewModel& viewModel) {
      viewModel.finishRestore(runId, records, outcome);
    });
  });
}

void CleanWorkspaceViewModel::finishRestore(uint64_t runId, const std::vector<TrashedItemRecord>& records,
                                            const RestoreOutcome& outcome) {
  if (restoreRun_ != runId) {
    return;
  }
  restoreRun_.reset();
  isRestoringTrash.set(false);
  if (outcome.restoredCount() < 1) {
    if (!outcome.failures.empty()) {
      showToast(outcome.failures.front().reason, true);
    }
    return;
  }

  // What stayed in the Trash stays undoable: of this restore's own records,
  // those not restored are kept, so undo can be tried again for them. A
  // cleanup that ended meanwhile is the one to undo now and is left alone.
  std::vector<TrashedItemRecord> remaining;
  ByteCountTotal remainingBytes;
  for (const TrashedItemRecord& record : records) {
    if (std::find(outcome.restoredItems.begin(), outcome.restoredItems.end(), record) ==
        outcome.restoredItems.end()) {
      remaining.push_back(record);
      remainingBytes.add(record.reclaimedBytes);
    }
  }
  const size_t notRestored = remaining.size();
  const std::optional<CleanupOutcome>& current = lastRestorableCleanup.get();
  if (current && current->trashedItems == records) {
    if (remaining.empty()) {
      lastRestorableCleanup.set(std::nullopt);
    } else {
      lastRestorableCleanup.set(CleanupOutcome{std::move(remaining), remainingBytes.value(), {}});
    }
  }
  refreshVolumes();

  const std::string count = std::to_string(outcome.restoredCount());
  const std::string size = vorn::VornByteFormatter::format(outcome.restoredBytes);
  std::string text = t("Restored " + count + " item(s) (" + size + ") back to original locations.",
                       count + " öğe (" + size + ") orijinal konumlarına geri yüklendi.");
  if (notRestored > 0) {
    const std::string failed = std::to_string(notRestored);
    text += outcome.failures.empty()
                ? t(" " + failed + " item(s) could not be restored.", " " + failed + " öğe geri yüklenemedi.")
                : t(" " + failed + " item(s) could not be restored: " + outcome.failures.front().reason,
                    " " + failed + " öğe geri yüklenemedi: " + outcome.failures.front().reason);
  }
  showToast(text, notRestored > 0);
}

// ---- The ignore list ----

void CleanWorkspaceViewModel::publishIgnoreList(StoreUpdate<IgnoreListStore::Entries> update) {
  std::set<std::string> paths;
  for (const IgnoredPathEntry& entry : update.value) {
    paths.insert(entry.path);
  }
  ignoredEntries.set(std::move(update.value));
  ignoredPaths.set(std::move(paths));
}

void CleanWorkspaceViewModel::ignorePath(const std::string& url, const std::optional<std::string>& label) {
  const std::string path = vorn::standardizedPath(url);
  StoreUpdate<IgnoreListStore::Entries> update = ignoreStore.add(path, label);
  const std::error_code writeError = update.writeError;
  publishIgnoreList(std::move(update));
  applyIgnoreListToActiveResults();
  if (writeError) {
    // Not stored means not protected: say so rather than report success.
    appLogger.error("The ignore list could not be saved: " + writeError.message(), "workspace");
    showToast(t("Could not add the path to the Ignore List: " + writeError.message() + ".",
                "Yol Yoksayılanlar Listesine eklenemedi: " + writeError.message() + "."),
              true);
    return;
  }
  const std::string name = label ? *label : std::string(vorn::lastPathComponent(url));
  showToast(t("Added '" + name + "' to Ignore List — excluded from cleanups.",
              "'" + name + "' Yoksayılanlar Listesine eklendi — temizliklerden hariç tutulacak."),
            false);
}

void CleanWorkspaceViewModel::unignorePath(const std::string& path) {
  StoreUpdate<IgnoreListStore::Entries> update = ignoreStore.remove(path);
  const std::error_code writeError = update.writeError;
  publishIgnoreList(std::move(update));
  rebuildJunkDisplayCaches();
  rebuildVadUdaraDisplayCaches();
  if (writeError) {
    appLogger.error("The ignore list could not be saved: " + writeError.message(), "workspace");
  }
  showToast(t("Removed path from Ignore List.", "Öğe Yoksayılanlar Listesinden çıkarıldı."), false);
}

void CleanWorkspaceViewModel::clearIgnoreList() {
  StoreUpdate<IgnoreListStore::Entries> update = ignoreStore.clearAll();
  if (!update.saved()) {
    appLogger.error("The ignore list could not be saved: " + update.writeError.message(), "workspace");
  }
  publishIgnoreList(std::move(update));
  rebuildJunkDisplayCaches();
  rebuildVadUdaraDisplayCaches();
  showToast(t("Cleared all ignored paths.", "Tüm yoksayılan yollar temizlendi."), false);
}

void CleanWorkspaceViewModel::applyIgnoreListToActiveResults() {
  const IgnoredPathMatcher ignored(ignoredPaths.get());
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
    junkReportIndex_.pruneSelection(*report, ignoredPaths.get(), ids);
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
  rebuildJunkDisplayCaches();
  rebuildVadUdaraDisplayCaches();
}

}  // namespace sorvik
