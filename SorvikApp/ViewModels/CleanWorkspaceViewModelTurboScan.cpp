#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModelDiskScanFlow.h"

#include "SorvikApp/ViewModels/EngineError.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/TimelineMarks.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The turbo scan of one folder: the disk pass, its tree published at once,
// the developer-artefact pass over that same tree (no second walk), then the
// SHA-256 duplicate pass over the scan's candidates, quietly, at utility
// priority. The parallel cluster scan runs the same two passes over several
// folders. A run that was cancelled or replaced is dropped on the way back,
// its cancellation too, so it never ends the run after it.

namespace sorvik {

namespace {

int64_t activeProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    return std::max(CPU_COUNT(&set), 1);
  }
  return 1;
}

// Seconds with one decimal, with the decimal sign of the text's language.
vorn::VornBilingualText secondsText(double seconds) {
  return {vorn::vornDecimal(seconds, 1, vorn::VornLanguage::en) + "s",
          vorn::vornDecimal(seconds, 1, vorn::VornLanguage::tr) + "s"};
}

bool isCancellation(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const vorn::CancellationError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// What removing them together frees.
int64_t artifactBytes(const std::vector<DevArtifactItem>& artifacts) {
  RemovalTally total;
  for (const DevArtifactItem& item : artifacts) {
    total.add(item.blocks);
  }
  return total.bytes();
}

// The times of one background duplicate pass, marked as they pass (see
// TimelineMarks) and told whole when it ends: a benchmark flags a pass that
// stalls, and the stage it stalled in. Each stage ends at the moment
// named: the pass waits for a worker from its start, reads the
// fingerprints (sizes sorted first), hashes the contents, makes the groups
// and, when asked for, the folder tree, and its result waits for the
// window's thread. Safe from any thread.
class PassClock {
 public:
  using Clock = std::chrono::steady_clock;

  PassClock() { vorn::timelineMarks::mark("duplicate pass queued", queued_); }

  void begun() { note(begun_, "duplicate pass begun"); }
  // A stage's last report ends it.
  void reported(const ScanProgress& progress) {
    if (progress.fractionCompleted.value_or(0.0) < 1.0) {
      return;
    }
    if (progress.phase == ScanPhase::hashingPartial) {
      note(fingerprinted_, "duplicate pass fingerprints read");
    } else if (progress.phase == ScanPhase::hashingFull) {
      note(hashed_, "duplicate pass contents hashed");
    }
  }
  void grouped() { note(grouped_, "duplicate pass groups made"); }
  void built() { note(built_, "duplicate pass tree made"); }

  // "<what> in <ms> ms (waiting <ms>, fingerprints <ms>, contents <ms>,
  // groups <ms>, tree <ms>, hand-over <ms>)": a stage the pass did not
  // reach, or skipped, counts 0.
  std::string summary(std::string_view what) {
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(mutex_);
    Clock::time_point last = queued_;
    const auto stage = [&](const std::optional<Clock::time_point>& end) {
      if (!end) {
        return std::string("0");
      }
      const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(*end - last).count();
      last = *end;
      return std::to_string(length);
    };
    const std::string waiting = stage(begun_);
    const std::string fingerprints = stage(fingerprinted_);
    const std::string contents = stage(hashed_);
    const std::string groups = stage(grouped_);
    const std::string tree = stage(built_);
    const std::string handOver = stage(now);
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(now - queued_).count();
    return std::string(what) + " in " + std::to_string(total) + " ms (waiting " + waiting + ", fingerprints " +
           fingerprints + ", contents " + contents + ", groups " + groups + ", tree " + tree + ", hand-over " +
           handOver + ")";
  }

 private:
  void note(std::optional<Clock::time_point>& moment, std::string_view mark) {
    const Clock::time_point now = Clock::now();
    {
      const std::lock_guard lock(mutex_);
      if (moment) {
        return;
      }
      moment = now;
    }
    vorn::timelineMarks::mark(mark, now);
  }

  const Clock::time_point queued_ = Clock::now();
  std::mutex mutex_;  // guards the moments below
  std::optional<Clock::time_point> begun_;
  std::optional<Clock::time_point> fingerprinted_;
  std::optional<Clock::time_point> hashed_;
  std::optional<Clock::time_point> grouped_;
  std::optional<Clock::time_point> built_;
};

}  // namespace

DiskScanSettings CleanWorkspaceViewModel::DiskScanFlow::scannerSettings() const {
  DiskScanSettings settings;
  settings.largeFileThresholdBytes = 52'428'800;
  settings.maxLargeFiles = 500;
  settings.maxConcurrency = static_cast<int>(std::clamp<int64_t>(2 * activeProcessorCount(), 4, 16));
  settings.compactBuildFolders = options.compactBuildFolders;
  settings.maxDirectFilesPerFolder = std::max(options.maxDirectFilesPerFolder, 16);
  settings.collectDuplicateCandidates = options.includeDuplicatesInBackground;
  settings.duplicateMinimumBytes = duplicateMinimumFileBytes;
  return settings;
}

TaskHandle CleanWorkspaceViewModel::beginDiskScanRun() {
  if (activeTask_) {
    activeTask_->cancel();
  }
  if (backgroundDuplicateTask_) {
    backgroundDuplicateTask_->cancel();
    backgroundDuplicateTask_.reset();
  }
  isAnalyzingDuplicatesInBackground.set(false);
  resultAwaitsShowing_ = false;
  passAfterResultShown_ = nullptr;
  isScanning.set(true);
  forgetTrashRequestBeingScreened();
  const TaskHandle run = makeTaskHandle();
  activeTask_ = run;
  runningScan_ = run.runId;
  return run;
}

void CleanWorkspaceViewModel::scanUnifiedWorkspace(const std::string& folder) {
  const TaskHandle run = beginDiskScanRun();
  activeClusterLabel.set(std::nullopt);

  auto flow = std::make_shared<DiskScanFlow>();
  flow->removals = passRemovals_.start();
  flow->folderChanges = folderChanges_;
  flow->kind = DiskScanFlow::Kind::turbo;
  flow->rootPath = folder;
  flow->options = scanOptions.get();
  const std::string stages = vorn::vornGroupedCount(static_cast<int64_t>(flow->stageCount()), vorn::VornLanguage::en);
  const std::string stagesTr = vorn::vornGroupedCount(static_cast<int64_t>(flow->stageCount()), vorn::VornLanguage::tr);
  const std::string stage1 = t("1/" + stages + " Turbo scanning disk tree & large files…",
                               "1/" + stagesTr + " Disk ağacı ve büyük dosyalar turbo taranıyor…");
  flow->stage2Text = t("2/2 Extracting VadUdara caches…", "2/2 VadUdara önbellekleri çıkarılıyor…");
  std::optional<std::string> backgroundNote;
  if (flow->options.includeDuplicatesInBackground) {
    backgroundNote = t("Auto-runs in background", "Arka planda otomatik çalışır");
  }
  const std::string_view last = vorn::lastPathComponent(folder);
  const std::string targetName = last.empty() ? folder : std::string(last);
  progressMonitor.begin(stage1, folder, targetName, flow->stageCount(), true, false, std::nullopt, backgroundNote);

  flow->caches = flow->options.includeExternalSystemCaches
                     ? DevArtifactCacheSelection::all()
                     : DevArtifactCacheSelection{includeXcodeDerivedData.get(), includeHomebrewCache.get(),
                                                 includeXcodeDeepCaches.get(), includePackageManagerCaches.get()};
  flow->diskProgress = makeProgressHandler(run.runId, 0.02, flow->withArtifactPass() ? 0.88 : 0.98);
  flow->artifactProgress = makeProgressHandler(run.runId, 0.88, 0.99);
  startDiskScanTask(run, std::move(flow));
}

void CleanWorkspaceViewModel::startDiskScanTask(const TaskHandle& run, std::shared_ptr<const DiskScanFlow> flow) {
  services_.workQueues->startUserInitiated([run, flow = std::move(flow), engines = services_.engines,
                                            back = wayBack(), queues = services_.workQueues.get()] {
    bool artifactPass = false;
    vorn::timelineMarks::mark("scan begun");
    try {
      // Cleanups may change the disk while the walk reads it: the walk
      // watches the folders they change.
      const std::unique_ptr<FolderChangeWatch::Walk> walk =
          flow->folderChanges ? flow->folderChanges->beginWalk() : nullptr;
      DiskScanSettings settings = flow->scannerSettings();
      settings.changeWalk = walk.get();
      const auto scanner = engines->makeDiskScanner(settings);
      DiskScanResult result = flow->kind == DiskScanFlow::Kind::turbo
                                  ? scanner->scan(flow->rootPath, flow->diskProgress, run.cancellation())
                                  : scanner->scanClusters(flow->scanTitle, flow->rootPath, flow->folders,
                                                          flow->diskProgress, run.cancellation());
      vorn::timelineMarks::mark("scan walked");
      if (run.isCancelled()) {
        throw vorn::CancellationError{};
      }
      // The tree stays here for the artefact pass. The candidates (gathered
      // only for the duplicate pass, tens of MiB on a large home) go to that
      // pass alone, which lets go of them before it hashes: kept with the
      // result too, they would stay beside the groups the pass finds.
      DiskNode root = result.root;
      DuplicateCandidateList candidates;
      const double duration = result.durationSeconds;
      const int64_t skipped = result.skippedEntries;
      const auto publish = [&] {
        root = result.root;
        candidates = std::exchange(result.duplicateCandidates, {});
        back.post([runId = run.runId, flow, result = std::move(result)](CleanWorkspaceViewModel& viewModel) mutable {
          viewModel.publishDiskPass(runId, *flow, std::move(result));
          viewModel.takeOutWhatWentDuring(*flow->removals);
        });
      };
      if (!walk) {
        publish();
      } else {
        settleCleanupsDuring(*walk, result, *engines, settings, run.cancellation(), publish);
      }

      artifactPass = true;
      DevArtifactScanResult artifacts;
      if (flow->withArtifactPass()) {
        artifacts = engines->makeDevArtifactDetector(flowWorkerCount())
                        ->detectFromDiskTree(root, flow->caches, flow->artifactProgress, run.cancellation());
        if (run.isCancelled()) {
          throw vorn::CancellationError{};
        }
        vorn::timelineMarks::mark("artefact pass done");
      }
      // The readers' listing buffers go; the next scan makes them again.
      BulkReadBufferPool::shared().releaseIdle();
      // The scan's worker threads freed their reading state into the heap's
      // arenas (one per two processors, see HugePageHeap.h). A duplicate
      // pass that follows hashes on threads that share those arenas and
      // reuses it, and gives back what is left when it ends;
      // given back here, while the window drew its first map, the trim's
      // work and the faults of the pages it returned made that frame a
      // third longer (and the pass took the pages again). Without a pass it
      // would stay resident beside everything the window builds next.
      const bool passFollows = flow->options.includeDuplicatesInBackground && !candidates.empty();
      back.post([runId = run.runId, flow, root, candidates = std::move(candidates), duration, skipped,
                 artifacts = std::move(artifacts)](CleanWorkspaceViewModel& viewModel) mutable {
        DiskScanResult summary{root, {}, std::move(candidates), skipped, duration};
        viewModel.finishDiskScan(runId, *flow, std::move(summary), std::move(artifacts));
        viewModel.takeOutWhatWentDuring(*flow->removals);
      });
      if (!passFollows) {
        queues->releaseFreedHeap();
      }
    } catch (...) {
      back.post([runId = run.runId, failure = std::current_exception(), artifactPass](
                    CleanWorkspaceViewModel& viewModel) { viewModel.failDiskScan(runId, failure, artifactPass); });
      queues->releaseFreedHeap();
    }
  });
}

void CleanWorkspaceViewModel::settleCleanupsDuring(FolderChangeWatch::Walk& walk, DiskScanResult& result,
                                                   const WorkspaceEngineFactory& engines,
                                                   const DiskScanSettings& settings,
                                                   const vorn::CancellationToken& cancellation,
                                                   const std::function<void()>& publish) {
  // What moved is measured where it lies now by a scan that watches nothing.
  DiskScanSettings measuring = settings;
  measuring.changeWalk = nullptr;
  const std::shared_ptr<const DiskScanEngine> scanner = engines.makeDiskScanner(measuring);
  const ItemMeasure measure = [&](const std::string& path) {
    return measuredNow(path, *scanner, settings.largeFileThresholdBytes, cancellation);
  };
  do {
    const std::vector<FolderChangeWatch::TakenCleanup> taken = walk.takeCleanups(cancellation);
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    if (!taken.empty()) {
      settleCleanups(result, walk.listedWhole(), taken, trashPaths(), measure, settings.maxLargeFiles);
    }
  } while (!walk.end(publish));
}

void CleanWorkspaceViewModel::publishDiskPass(uint64_t runId, const DiskScanFlow& flow, DiskScanResult result) {
  if (runningScan_ != runId) {
    return;
  }
  vorn::timelineMarks::mark("scan handed over");
  const DiskNode root = result.root;
  diskScanResult.set(std::move(result));
  diskResultIsClusters_ = flow.kind != DiskScanFlow::Kind::turbo;
  resultAwaitsShowing_ = resultShowingMap_ && resultShowingMap_();
  keptResultGaveCandidatesAway_ = flow.options.includeDuplicatesInBackground;
  activeDrillNodePath.set(root.path());
  clearDiskHover();
  selectedDiskNodeID.set(std::nullopt);
  selectedLargeFileIDs.set({});
  duplicateGroups.set({});
  forgetTrashedDuplicateCopies();
  duplicateStats.set(std::nullopt);
  duplicateUnreadablePlaces.set({});
  duplicateTreeRoot.set(std::nullopt);
  duplicateTreeDeferred_ = false;
  selectedDuplicateURLs.set({});
  forgetSimilarPhotosOutside(root.path());
  if (flow.withArtifactPass()) {
    // Both in the interface language: the size's decimal sign and the
    // count's grouping are never the same mark.
    const std::string summary = vorn::VornByteFormatter::format(root.effectiveSize(), language.get()) + " · " +
                                vorn::vornGroupedCount(root.fileCount(), language.get());
    progressMonitor.advanceStage(1, summary, 2, flow.stage2Text, 0.88);
  }
  vorn::timelineMarks::mark("scan published");
}

void CleanWorkspaceViewModel::finishDiskScan(uint64_t runId, const DiskScanFlow& flow, DiskScanResult result,
                                             DevArtifactScanResult artifacts) {
  if (runningScan_ != runId) {
    return;
  }
  vorn::timelineMarks::mark("scan finished");
  const int64_t artifactSize = artifactBytes(artifacts.items);
  ++devArtifactScans_;
  devArtifactsFolder_ = flow.rootPath;
  // Only the turbo scan's pass is the sweep of its folder: a scan of
  // clusters looked in some of its folders, and a scan without the pass in
  // none.
  devArtifactsAnswerWhole_ = flow.kind == DiskScanFlow::Kind::turbo && flow.withArtifactPass();
  devArtifactUnreadablePlaces.set(std::move(artifacts.unreadablePlaces));
  devArtifacts.set(std::move(artifacts.items));
  selectedDevArtifactIDs.set({});
  followResultsInSmartCareReport();
  endForegroundScan(runId, nullptr);
  refreshVolumes();

  const bool background = flow.options.includeDuplicatesInBackground && !result.duplicateCandidates.empty();
  const vorn::VornBilingualText seconds = secondsText(result.durationSeconds);
  const vorn::VornBilingualText disk = vorn::VornByteFormatter::formatBilingual(result.root.effectiveSize());
  const vorn::VornBilingualText vad = vorn::VornByteFormatter::formatBilingual(artifactSize);
  if (flow.kind == DiskScanFlow::Kind::turbo) {
    const std::string englishTail = background ? " · SHA-256 running in background" : "";
    const std::string turkishTail = background ? " · SHA-256 arka planda devam ediyor" : "";
    showDiskScanReadyToast("Turbo scan ready in " + seconds.english + ": " + disk.english + " disk · " + vad.english +
                               " VadUdara" + englishTail + ".",
                           "Turbo tarama " + seconds.turkish + " içinde hazır: " + disk.turkish + " disk · " +
                               vad.turkish + " VadUdara" + turkishTail + ".",
                           result.skippedEntries);
  } else {
    showDiskScanReadyToast(
        "Cluster scan ready in " + seconds.english + ": " + disk.english + " · " + vad.english + " VadUdara.",
        "Küme taraması " + seconds.turkish + " içinde hazır: " + disk.turkish + " · " + vad.turkish + " VadUdara.",
        result.skippedEntries);
  }
  if (background) {
    auto pass = [this, candidates = std::move(result.duplicateCandidates), root = result.root,
                 targetName = flow.kind == DiskScanFlow::Kind::turbo ? std::string(result.root.name())
                                                                     : flow.scanTitle]() mutable {
      startBackgroundDuplicatePass(std::move(candidates), std::move(root), std::move(targetName));
    };
    if (resultAwaitsShowing_) {
      vorn::timelineMarks::mark("duplicate pass waits for the map");
      passAfterResultShown_ = std::move(pass);
    } else {
      pass();
    }
  }
}

void CleanWorkspaceViewModel::setResultShowingMap(const void* map, std::function<bool()> onScreen) {
  resultShowingMapOwner_ = map;
  resultShowingMap_ = std::move(onScreen);
}

void CleanWorkspaceViewModel::forgetResultShowingMap(const void* map) {
  if (resultShowingMapOwner_ != map) {
    return;
  }
  resultShowingMapOwner_ = nullptr;
  resultShowingMap_ = nullptr;
  resultShown();
}

void CleanWorkspaceViewModel::resultShown() {
  resultAwaitsShowing_ = false;
  if (passAfterResultShown_) {
    std::exchange(passAfterResultShown_, nullptr)();
  }
}

void CleanWorkspaceViewModel::showDiskScanReadyToast(const std::string& englishReady,
                                                     const std::string& turkishReady, int64_t skippedEntries) {
  if (skippedEntries <= 0) {
    showToast(t(englishReady, turkishReady), false);
    return;
  }
  const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(skippedEntries), vorn::VornLanguage::en);
  const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(skippedEntries), vorn::VornLanguage::tr);
  showToast(t(englishReady + " Some folders could not be read (" + count +
                  (skippedEntries == 1 ? " entry" : " entries") + " skipped); the map marks them.",
              turkishReady + " Bazı klasörler okunamadı (" + countTr + " öğe atlandı); haritada işaretli."),
            true);
}

void CleanWorkspaceViewModel::failDiskScan(uint64_t runId, const std::exception_ptr& failure,
                                           bool duringArtifactPass) {
  if (runningScan_ != runId) {
    return;
  }
  // Artefacts of the previous tree must not stand beside the new one.
  if (duringArtifactPass && !isCancellation(failure)) {
    ++devArtifactScans_;
    devArtifactsAnswerWhole_ = false;
    devArtifacts.set({});
    devArtifactUnreadablePlaces.set({});
    selectedDevArtifactIDs.set({});
  }
  endForegroundScan(runId, failure);
}

// ---- The background duplicate pass ----

bool CleanWorkspaceViewModel::isCurrentBackgroundPass(uint64_t runId) const {
  return backgroundDuplicateTask_ && backgroundDuplicateTask_->runId == runId &&
         !backgroundDuplicateTask_->isCancelled();
}

void CleanWorkspaceViewModel::startBackgroundDuplicatePass(DuplicateCandidateList candidates, DiskNode scannedTree,
                                                           std::string targetName) {
  if (backgroundDuplicateTask_) {
    backgroundDuplicateTask_->cancel();
  }
  std::string rootPath = scannedTree.path();
  isAnalyzingDuplicatesInBackground.set(true);
  progressMonitor.begin(t("SHA-256 duplicates (background)…", "SHA-256 kopyalar (arka plan)…"), rootPath,
                        targetName, 1, false, true, std::nullopt, std::nullopt);
  const TaskHandle run = makeTaskHandle();
  backgroundDuplicateTask_ = run;
  // Made here, on the GUI thread: the hashing threads it starts for a pass
  // the user watches run at this thread's priority, not the worker's.
  auto priority = std::make_shared<vorn::WorkPriority>(backgroundPassLevel());
  backgroundPassPriority_ = priority;
  auto clock = std::make_shared<PassClock>();
  ScanProgressHandler onProgress = [back = wayBack(), runId = run.runId, clock](const ScanProgress& progress) {
    clock->reported(progress);
    back.post([runId, progress](CleanWorkspaceViewModel& viewModel) {
      if (viewModel.isCurrentBackgroundPass(runId)) {
        viewModel.progressMonitor.updateProgress(progress, 0.05, 0.98);
      }
    });
  };
  // The scan's tree goes with the candidates: it names the folders the scan
  // could not read, whose files the candidates miss.
  services_.workQueues->startUtility([run, engines = services_.engines, back = wayBack(),
                                      queues = services_.workQueues.get(), candidates = std::move(candidates), scannedTree = std::move(scannedTree),
                                      rootPath = std::move(rootPath), onProgress = std::move(onProgress),
                                      removals = passRemovals_.start(),
                                      buildTree = duplicateTreeWanted_, clock,
                                      priority = std::move(priority)]() mutable {
    clock->begun();
    std::optional<DuplicateFlowResult> result;
    std::exception_ptr failure;
    try {
      // The list is the finder's alone: it goes as soon as the hashing no
      // longer needs it.
      DuplicateScanResult found =
          engines->makeDuplicateFinder(true, backgroundFlowWorkerCount(), priority)
              ->fromCandidates(std::exchange(candidates, {}), scannedTree, onProgress, run.cancellation());
      // What the hashing's threads freed goes back before the folder tree
      // takes its room.
      queues->releaseFreedHeapAndWait();
      clock->grouped();
      if (run.isCancelled()) {
        throw vorn::CancellationError{};
      }
      // The folder tree only when the Duplicates module has asked for one:
      // else it is built when first shown (see requestDuplicateTree).
      DuplicateTreeNodeRef tree = buildTree ? DuplicateTreeBuilder::build(found.groups, rootPath) : nullptr;
      if (buildTree) {
        clock->built();
      }
      result.emplace(DuplicateFlowResult{std::move(found), std::move(tree), rootPath, removals, buildTree});
    } catch (...) {
      failure = std::current_exception();
    }
    back.post([runId = run.runId, failure, result = std::move(result),
               clock = std::move(clock)](CleanWorkspaceViewModel& viewModel) mutable {
      if (vorn::timelineMarks::areOn()) {
        vorn::timelineMarks::mark(clock->summary(!viewModel.isCurrentBackgroundPass(runId) ? "duplicate pass dropped"
                                                 : failure                                 ? "duplicate pass failed"
                                                                                           : "duplicate pass ended"));
      }
      viewModel.finishBackgroundDuplicates(runId, failure, std::move(result));
    });
    queues->releaseFreedHeap();
  });
}

void CleanWorkspaceViewModel::finishBackgroundDuplicates(uint64_t runId, const std::exception_ptr& failure,
                                                         std::optional<DuplicateFlowResult> result) {
  // A pass cancelled or replaced, even one that ended after its last check,
  // publishes nothing and leaves the run after it alone.
  if (!isCurrentBackgroundPass(runId)) {
    return;
  }
  if (failure || !result) {
    isAnalyzingDuplicatesInBackground.set(false);
    if (progressMonitor.isBackgroundPhase.get()) {
      progressMonitor.finish();
    }
    return;
  }
  const auto [groupCount, reclaimable] = publishDuplicateResult(std::move(*result));
  isAnalyzingDuplicatesInBackground.set(false);
  if (progressMonitor.isBackgroundPhase.get()) {
    progressMonitor.finish();
  }
  if (groupCount > 0) {
    const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(groupCount), vorn::VornLanguage::en);
    const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(groupCount), vorn::VornLanguage::tr);
    const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(reclaimable);
    showToast(t("Background SHA-256 ready: " + count + " duplicate " +
                    vorn::englishNoun(static_cast<int64_t>(groupCount), "group", "groups") + " (" + size.english +
                    " reclaimable).",
                "Arka plan SHA-256 hazır: " + countTr + " kopya grubu (" + size.turkish + " kazanılabilir)."),
              false);
  }
}

}  // namespace sorvik
