#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/EngineError.h"
#include "SorvikApp/ViewModels/ParallelTest.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <sched.h>

#include <algorithm>
#include <exception>

// The foreground folder and bundle scans: developer artefacts, exact
// duplicates, similar photos and an application's leftovers. Each starts on
// the GUI thread, runs its engine on the user-initiated queue and comes back
// through the way back; a run that is no longer the current one (replaced or
// cancelled) is dropped there, its progress too, so it never touches the run
// after it.

namespace sorvik {

namespace {

int64_t processorsOfThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

int64_t CleanWorkspaceViewModel::flowWorkerCount() {
  return std::clamp<int64_t>(processorsOfThisProcess(), 2, 8);
}

void CleanWorkspaceViewModel::holdWork() { services_.workQueues->hold(); }

void CleanWorkspaceViewModel::releaseWork() { services_.workQueues->release(); }

int64_t CleanWorkspaceViewModel::backgroundFlowWorkerCount() {
  // A pass the user did not start leaves a processor to the window: with
  // every processor hashing, each frame waits for a turn on one.
  return std::clamp<int64_t>(processorsOfThisProcess() - 1, 1, 8);
}

TaskHandle CleanWorkspaceViewModel::beginForegroundScan(const std::string& initialPath) {
  const TaskHandle run = beginDiskScanRun();
  progressMonitor.begin(std::nullopt, initialPath, std::nullopt, 1, true, false, std::nullopt, std::nullopt);
  return run;
}

ScanProgressHandler CleanWorkspaceViewModel::makeProgressHandler(uint64_t runId, double stageWeightStart,
                                                                 double stageWeightEnd) {
  return [back = wayBack(), runId, stageWeightStart, stageWeightEnd](const ScanProgress& progress) {
    back.post([runId, progress, stageWeightStart, stageWeightEnd](CleanWorkspaceViewModel& viewModel) {
      // A report of a run that ended or was replaced is old news.
      if (viewModel.runningScan_ == runId) {
        viewModel.progressMonitor.updateProgress(progress, stageWeightStart, stageWeightEnd);
      }
    });
  };
}

bool CleanWorkspaceViewModel::endForegroundScan(uint64_t runId, const std::exception_ptr& failure) {
  if (runningScan_ != runId) {
    return false;
  }
  runningScan_.reset();
  isScanning.set(false);
  progressMonitor.finish();
  if (!failure) {
    return true;
  }
  // A cancellation stays silent here: the cancel shows its own toast.
  showEngineFailure(failure, t("The scan failed.", "Tarama başarısız oldu."));
  return false;
}

template <typename Result, typename Work>
void CleanWorkspaceViewModel::runForegroundScan(const TaskHandle& run, Work work,
                                                vorn::VornBilingualText (CleanWorkspaceViewModel::*success)(Result)) {
  services_.workQueues->startUserInitiated([run, work = std::move(work), back = wayBack(), success,
                                            watch = passRemovals_.start()]() mutable {
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
      result.emplace(work(run.cancellation()));
      if (run.isCancelled()) {
        throw vorn::CancellationError{};
      }
    } catch (...) {
      failure = std::current_exception();
    }
    back.post([runId = run.runId, result = std::move(result), failure, success, watch](
                  CleanWorkspaceViewModel& viewModel) mutable {
      if (viewModel.runningScan_ != runId) {
        return;
      }
      if (failure || !result) {
        viewModel.endForegroundScan(runId, failure);
        return;
      }
      const vorn::VornBilingualText toast = (viewModel.*success)(std::move(*result));
      viewModel.takeOutWhatWentDuring(*watch);
      viewModel.endForegroundScan(runId, nullptr);
      viewModel.showToast(toast, false);
    });
  });
}

// ---- Developer artefacts ----

void CleanWorkspaceViewModel::scanDevArtifacts() {
  const std::optional<std::string> folder = selectedFolderURL.get();
  const DevArtifactCacheSelection caches{includeXcodeDerivedData.get(), includeHomebrewCache.get(),
                                         includeXcodeDeepCaches.get(), includePackageManagerCaches.get()};
  if (!folder && !caches.includeXcodeDerivedData && !caches.includeHomebrewCache && !caches.includeXcodeDeepCaches &&
      !caches.includePackageManagerCaches) {
    pickFolderAndScan();
    return;
  }
  const TaskHandle run = beginForegroundScan(folder.value_or("~/Library"));
  devScanFolder_ = folder;
  // The map's tree when it is the folder's whole (a cluster scan's holds
  // only the clusters' folders).
  std::optional<DiskNode> tree;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get();
      result && folder && !diskResultIsClusters_ && result->root.path() == vorn::standardizedPath(*folder)) {
    tree = result->root;
  }
  std::vector<std::string> roots;
  if (folder) {
    roots.push_back(*folder);
  }
  runForegroundScan<DevArtifactScanResult>(
      run,
      [engines = services_.engines, roots = std::move(roots), tree = std::move(tree), caches,
       onProgress = makeProgressHandler(run.runId, 0.0, 1.0)](const vorn::CancellationToken& cancellation) {
        const auto detector = engines->makeDevArtifactDetector(flowWorkerCount());
        return tree ? detector->detectFromDiskTree(*tree, caches, onProgress, cancellation)
                    : detector->detect(roots, caches, onProgress, cancellation);
      },
      &CleanWorkspaceViewModel::finishDevArtifactScan);
}

vorn::VornBilingualText CleanWorkspaceViewModel::finishDevArtifactScan(DevArtifactScanResult result) {
  std::vector<DevArtifactItem>& items = result.items;
  RemovalTally total;  // what removing them together frees
  for (const DevArtifactItem& item : items) {
    total.add(item.blocks);
  }
  const std::string count = std::to_string(items.size());
  const std::string caches = vorn::englishNoun(static_cast<int64_t>(items.size()), "cache", "caches");
  ++devArtifactScans_;
  devArtifactsFolder_ = devScanFolder_;
  // Without a folder the sweep looked at the tool caches alone.
  devArtifactsAnswerWhole_ = devScanFolder_.has_value();
  devArtifactUnreadablePlaces.set(std::move(result.unreadablePlaces));
  devArtifacts.set(std::move(items));
  rebuildVadUdaraDisplayCaches();
  selectedDevArtifactIDs.set({});
  // A sweep of the home is Smart Care's developer pillar, and its score's.
  followResultsInSmartCareReport();
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(total.bytes());
  return t("Found " + count + " developer " + caches + " (" + size.english + " reclaimable).",
           count + " geliştirici önbelleği bulundu (" + size.turkish + " kazanılabilir).");
}

// ---- Exact duplicates ----

void CleanWorkspaceViewModel::scanDuplicates(const std::string& folder) {
  const std::string root = vorn::standardizedPath(folder);
  const TaskHandle run = beginForegroundScan(folder);
  const bool skipBuildArtifacts = !includeBuildArtifactsInDuplicates.get();
  // The last disk scan of exactly this folder spares the walk, while build
  // folders are skipped (the scan did not look inside them): its candidates,
  // or else its tree, where the finder reads again from disk the folders the
  // tree shows only in part. When its candidates went to the background
  // pass, the folder is walked.
  std::optional<DiskScanResult> reused;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get();
      skipBuildArtifacts && result && result->root.path() == root && !keptResultGaveCandidatesAway_) {
    reused = result;
  }
  runForegroundScan<DuplicateFlowResult>(
      run,
      [engines = services_.engines, folder, root, skipBuildArtifacts, reused = std::move(reused),
       onProgress = makeProgressHandler(run.runId, 0.0, 1.0),
       removals = passRemovals_.start()](const vorn::CancellationToken& cancellation) {
        const auto finder = engines->makeDuplicateFinder(skipBuildArtifacts, flowWorkerCount(), nullptr);
        DuplicateScanResult found =
            !reused                                  ? finder->inFolder(folder, onProgress, cancellation)
            : !reused->duplicateCandidates.empty()   ? finder->fromCandidates(reused->duplicateCandidates,
                                                                              reused->root, onProgress, cancellation)
                                                     : finder->fromDiskTree(reused->root, onProgress, cancellation);
        DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(found.groups, root);
        return DuplicateFlowResult{std::move(found), std::move(tree), root, removals, true};
      },
      &CleanWorkspaceViewModel::finishDuplicateScan);
}

vorn::VornBilingualText CleanWorkspaceViewModel::finishDuplicateScan(DuplicateFlowResult result) {
  const auto [groupCount, reclaimable] = publishDuplicateResult(std::move(result));
  const std::string count = std::to_string(groupCount);
  const std::string groups = vorn::englishNoun(static_cast<int64_t>(groupCount), "group", "groups");
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(reclaimable);
  return t("Verified " + count + " SHA-256 duplicate " + groups + " (" + size.english + " reclaimable).",
           count + " SHA-256 kopya grubu doğrulandı (" + size.turkish + " kazanılabilir).");
}

std::pair<size_t, int64_t> CleanWorkspaceViewModel::publishDuplicateResult(DuplicateFlowResult result) {
  std::vector<DuplicateGroup>& groups = result.found.groups;
  // The memory of the last move to the Trash, made anew from the groups as
  // the pass found them: its copies are dropped below when the move came
  // while the pass ran, and its undo puts them back.
  // (The same test, on as many threads from as many groups, as the memory
  // made when the move ended.)
  std::optional<TrashedDuplicateCopies> memory;
  if (trashedDuplicateCopies_ && trashedDuplicateCopies_->trashedPaths &&
      !trashedDuplicateCopies_->trashedPaths->empty()) {
    memory.emplace(TrashedDuplicateCopies{trashedDuplicateCopies_->records, trashedDuplicateCopies_->trashedPaths, {}});
    const RemovedPathSet& trashed = *memory->trashedPaths;
    const std::vector<char> loses = testedInParallel(groups.size(), 1'024, [&](size_t index) {
      return std::ranges::any_of(groups[index].files,
                                 [&trashed](const std::string& file) { return trashed.removesStandardized(file); });
    });
    for (size_t index = 0; index < groups.size(); ++index) {
      if (loses[index]) {
        memory->groupsBefore.emplace_back(index, groups[index]);
      }
    }
  }
  // A copy the pass read before a cleanup took it away: the cleanup's
  // reconciliation ran before these groups were published, so it is taken
  // out here (a group left with one copy is none).
  if (result.removals && !result.removals->empty()) {
    const PassRemovalWatch& removals = *result.removals;
    const size_t before = groups.size();
    size_t copiesBefore = 0;
    size_t copiesAfter = 0;
    for (DuplicateGroup& group : groups) {
      copiesBefore += group.files.size();
      group.removeFiles([&removals](const std::string& file) { return removals.removes(file); });
      copiesAfter += group.files.size();
    }
    std::erase_if(groups, [](const DuplicateGroup& group) { return group.files.size() < 2; });
    std::erase_if(result.found.unreadablePlaces,
                  [&removals](const UnreadablePlace& place) { return removals.removes(place.path); });
    if (result.treeBuilt && (groups.size() != before || copiesAfter != copiesBefore)) {
      result.tree = DuplicateTreeBuilder::build(groups, result.anchor);
    }
  }
  ByteCountTotal reclaimable;
  for (const DuplicateGroup& group : groups) {
    reclaimable.add(group.reclaimableBytes());
  }
  const size_t count = groups.size();
  // Set before the fields, so that what they tell of reads it.
  duplicateTreeDeferred_ = !result.treeBuilt && count > 0;
  duplicateTreeBuild_ = 0;  // a build under way was of the groups before
  duplicateGroups.set(std::move(groups));
  forgetTrashedDuplicateCopies();
  if (memory && !memory->groupsBefore.empty()) {
    trashedDuplicateCopies_ = std::move(memory);
  }
  duplicateStats.set(result.found.stats);
  duplicateUnreadablePlaces.set(std::move(result.found.unreadablePlaces));
  duplicateTreeRoot.set(result.tree ? std::optional<DuplicateTreeNode>(*result.tree) : std::nullopt);
  selectedDuplicateURLs.set({});
  forgetSimilarPhotosOutside(result.anchor);
  if (duplicateTreeDeferred_ && duplicateTreeWanted_) {
    requestDuplicateTree();
  }
  return {count, reclaimable.value()};
}

// ---- Similar photos ----

void CleanWorkspaceViewModel::scanSimilarPhotos(const std::string& folder) {
  const std::string root = vorn::standardizedPath(folder);
  const TaskHandle run = beginForegroundScan(folder);
  std::optional<DiskNode> tree;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get(); result && result->root.path() == root) {
    tree = result->root;
  }
  runForegroundScan<SimilarPhotoFlowResult>(
      run,
      [engines = services_.engines, folder, root, tree = std::move(tree),
       onProgress = makeProgressHandler(run.runId, 0.0, 1.0),
       removals = passRemovals_.start()](const vorn::CancellationToken& cancellation) {
        const auto finder = engines->makeSimilarPhotoFinder();
        return SimilarPhotoFlowResult{tree ? finder->fromDiskTree(*tree, onProgress, cancellation)
                                           : finder->inFolder(folder, onProgress, cancellation),
                                      root, removals};
      },
      &CleanWorkspaceViewModel::finishSimilarPhotoScan);
}

vorn::VornBilingualText CleanWorkspaceViewModel::finishSimilarPhotoScan(SimilarPhotoFlowResult flow) {
  SimilarPhotoScanResult& result = flow.found;
  // A photo the search read before a cleanup took it away (see
  // publishDuplicateResult); a group left with one photo is none, and so is
  // one that lost the photo it was formed around.
  if (flow.removals && !flow.removals->empty()) {
    const PassRemovalWatch& removals = *flow.removals;
    std::erase_if(result.groups, [&removals](SimilarPhotoGroup& group) {
      group.removeFiles([&removals](const std::string& file) { return removals.removes(file); });
      return group.files.size() < 2;
    });
    std::erase_if(result.unreadablePlaces,
                  [&removals](const UnreadablePlace& place) { return removals.removes(place.path); });
  }
  const std::string count = std::to_string(result.groups.size());
  const std::string found = vorn::englishNoun(static_cast<int64_t>(result.groups.size()), "group", "groups");
  const SimilarPhotoCounts counts = result.counts;
  ++similarPhotoScans_;
  similarPhotosFolder_ = std::move(flow.root);
  similarPhotoGroups.set(std::move(result.groups));
  similarPhotoCounts.set(counts);
  similarPhotoUnreadablePlaces.set(std::move(result.unreadablePlaces));
  selectedSimilarPhotoURLs.set({});
  vorn::VornBilingualText text =
      t("Found " + count + " visually similar photo " + found + " by comparing their pictures.",
        "Resimleri karşılaştırılarak " + count + " benzer fotoğraf grubu bulundu.");
  if (counts.leftPhotosOut()) {
    // The groups speak only of the photos compared.
    text += " ";
    text += similarPhotosComparedNote(counts);
  }
  return text;
}

void CleanWorkspaceViewModel::forgetSimilarPhotosOutside(const std::string& root) {
  if (!similarPhotosFolder_ || *similarPhotosFolder_ == root) {
    return;
  }
  similarPhotosFolder_.reset();
  // An undo of a move out of these groups has no group to put its photos
  // back into.
  ++similarPhotoScans_;
  similarPhotoGroups.set({});
  similarPhotoCounts.set({});
  similarPhotoUnreadablePlaces.set({});
  selectedSimilarPhotoURLs.set({});
}

vorn::VornBilingualText CleanWorkspaceViewModel::similarPhotosComparedNote(const SimilarPhotoCounts& counts) {
  const std::string compared = std::to_string(counts.compared);
  const std::string found = std::to_string(counts.found);
  return {"Only the first " + compared + " of " + found +
              " photos found (by path) were compared; choose a folder inside to compare the others.",
          "Bulunan " + found + " fotoğraftan yalnızca yol sırasıyla ilk " + compared +
              " tanesi karşılaştırıldı; diğerlerini karşılaştırmak için içindeki bir klasörü seçin."};
}

// ---- Application leftovers ----

void CleanWorkspaceViewModel::scanAppLeftovers(const std::string& applicationPath) {
  startAppLeftoverScan(applicationPath, LeftoverScanMode::leftovers);
}

void CleanWorkspaceViewModel::scanAppLeftovers(const std::string& applicationPath, bool preselectAppBundle) {
  startAppLeftoverScan(applicationPath,
                       preselectAppBundle ? LeftoverScanMode::completeUninstall : LeftoverScanMode::appReset);
}

void CleanWorkspaceViewModel::startAppLeftoverScan(const std::string& applicationPath, LeftoverScanMode mode) {
  const std::shared_ptr<const AppLeftoverEngine> scanner = services_.engines->makeAppLeftoverScanner(homeDirectory());
  if (!scanner) {
    refuseUnavailableOperation("scanAppLeftovers");
    return;
  }
  const TaskHandle run = beginForegroundScan(applicationPath);
  // The mode travels with the run: a scan it replaced must not end in its mode.
  runForegroundScan<AppLeftoverFlowResult>(
      run,
      [scanner, applicationPath, mode](const vorn::CancellationToken& cancellation) {
        return AppLeftoverFlowResult{scanner->scanLeftovers(applicationPath, cancellation), mode};
      },
      &CleanWorkspaceViewModel::finishAppLeftoverScan);
}

vorn::VornBilingualText CleanWorkspaceViewModel::finishAppLeftoverScan(AppLeftoverFlowResult result) {
  // What another application or a package uses too is listed for review,
  // never selected by itself.
  std::set<std::string> everyLeftover;
  for (const AppLeftoverItem& item : result.report.leftovers) {
    if (!item.sharedWith) {
      everyLeftover.insert(item.id);
    }
  }
  // A reset keeps the application, and with it what starts it.
  if (result.mode != LeftoverScanMode::completeUninstall) {
    for (const std::string& entry : result.report.desktopEntryIDs) {
      everyLeftover.erase(entry);
    }
  }
  const std::string count = std::to_string(result.report.leftovers.size());
  const std::string items = vorn::englishNoun(static_cast<int64_t>(result.report.leftovers.size()), "item", "items");
  const std::string name = result.report.appName;
  appReport.set(std::move(result.report));
  selectedLeftoverIDs.set(std::move(everyLeftover));
  includeAppBundleInTrash.set(result.mode == LeftoverScanMode::completeUninstall);
  if (result.mode == LeftoverScanMode::leftovers) {
    return t("Found " + count + " leftover " + items + " for " + name + ".",
             name + " için " + count + " artık öğe bulundu.");
  }
  const vorn::VornBilingualText mode = result.mode == LeftoverScanMode::completeUninstall
                                           ? t("Complete Uninstall", "Tam Kaldırma")
                                           : t("App Reset", "Uygulama Sıfırlama");
  return mode + t(": " + count + " related item(s) found for " + name + ".",
                  ": " + name + " için " + count + " ilişkili öğe bulundu.");
}

}  // namespace sorvik
