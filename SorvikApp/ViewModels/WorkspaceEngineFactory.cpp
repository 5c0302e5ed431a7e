/*
 * Adapts the core scanners, cleaners and tool-driven services to the engine interfaces the
 * workspace uses, and makes them on request. Each adapter in the unnamed namespace holds or builds
 * its core object and forwards calls to it, handing on progress handlers and cancellation tokens
 * where the interface has them. Some adapters also translate: certain core exceptions become an
 * EngineError with English and Turkish text, and several calls that may start tools go through
 * underToolStop, so that a stopped tool surfaces as a cancellation. The factory methods at the end
 * hand the adapters out behind interface pointers.
 */
#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"

#include "SorvikApp/ViewModels/EngineError.h"
#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScannerError.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Performance/StartupItemSwitchError.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/Safety/SafeTrashExecutor.h"
#include "SorvikCore/Safety/SecureFileShredder.h"
#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/AppTrashWatcher.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "SorvikCore/VadUdara/DockerDiskService.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornToolStop.h"

// System junk, the application catalogue and smart care.
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/System/VornProcessError.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace sorvik {

namespace {

// One detector serves both entry points: detect starts from folder paths, while detectFromDiskTree
// works on a DiskNode tree the caller already has. The worker count is fixed when the engine is
// made.
class CoreDevArtifactEngine final : public DevArtifactEngine {
 public:
  explicit CoreDevArtifactEngine(int64_t workers) : detector_(workers) {}
  DevArtifactScanResult detect(const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                               const ScanProgressHandler& onProgress,
                               const vorn::CancellationToken& cancellation) const override {
    return detector_.detect(roots, caches, onProgress, cancellation);
  }
  DevArtifactScanResult detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                           const ScanProgressHandler& onProgress,
                                           const vorn::CancellationToken& cancellation) const override {
    return detector_.detectFromDiskTree(root, caches, onProgress, cancellation);
  }

 private:
  DevArtifactDetector detector_;
};

// Files under duplicateMinimumFileBytes are left out; version-control
// folders and application bundles are never entered.
class CoreDuplicateEngine final : public DuplicateEngine {
 public:
  // Of the folder rules only skipBuildArtifacts is the caller's choice; the two literal true
  // arguments fix the others. The priority object is shared, so it stays alive for as long as the
  // finder holds its pointer, even after the caller drops its own.
  CoreDuplicateEngine(bool skipBuildArtifacts, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority)
      : finder_(duplicateMinimumFileBytes, true, true, skipBuildArtifacts, workers, std::move(priority)) {}
  DuplicateScanResult fromCandidates(DuplicateCandidateList candidates, const DiskNode& scannedTree,
                                     const ScanProgressHandler& onProgress,
                                     const vorn::CancellationToken& cancellation) const override {
    // The list came in by value and is moved on, so a caller that moves it in hands it over
    // without a copy here. The tree is only borrowed and must stay alive and unchanged during the
    // call.
    return finder_.findDuplicates(std::move(candidates), scannedTree, onProgress, cancellation);
  }
  DuplicateScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                   const vorn::CancellationToken& cancellation) const override {
    return finder_.findDuplicates(root, onProgress, cancellation);
  }
  DuplicateScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                               const vorn::CancellationToken& cancellation) const override {
    return finder_.findDuplicates(folder, onProgress, cancellation);
  }

 private:
  StagedDuplicateFinder finder_;
};

// The finder's tuning is fixed in the member's initializer, so a tree search and a folder search
// work under the same settings. A change to those numbers affects both.
class CoreSimilarPhotoEngine final : public SimilarPhotoEngine {
 public:
  SimilarPhotoScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                      const vorn::CancellationToken& cancellation) const override {
    return finder_.findSimilarPhotos(root, onProgress, cancellation);
  }
  SimilarPhotoScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                                  const vorn::CancellationToken& cancellation) const override {
    return finder_.findSimilarPhotos(folder, onProgress, cancellation);
  }

 private:
  SimilarPhotoFinder finder_{0.55f, 600, 512};
};

// An application that cannot be examined becomes an EngineError in both
// languages.
class CoreAppLeftoverEngine final : public AppLeftoverEngine {
 public:
  explicit CoreAppLeftoverEngine(const std::string& homeDirectory)
      : scanner_(AppLeftoverScanner::forThisSystem(homeDirectory)) {}
  AppBundleReport scanLeftovers(const std::string& applicationPath,
                                const vorn::CancellationToken& cancellation) const override {
    try {
      return scanner_.scanLeftovers(applicationPath, cancellation);
    } catch (const AppLeftoverScannerError& error) {
      // Both texts are rendered now, since EngineError carries finished strings rather than the
      // typed error. Exceptions of other types are not caught here and reach the caller as they
      // are.
      throw EngineError(error.localizedDescription(vorn::VornLanguage::en),
                        error.localizedDescription(vorn::VornLanguage::tr));
    }
  }

 private:
  AppLeftoverScanner scanner_;
};

// The limits are copied from the settings into the scanner once, so changing the settings object
// later does not affect this engine. The change walk is kept apart because the scanner takes it
// with each scan rather than when it is made.
class CoreDiskScanEngine final : public DiskScanEngine {
 public:
  explicit CoreDiskScanEngine(const DiskScanSettings& settings)
      : scanner_(settings.largeFileThresholdBytes, settings.maxLargeFiles, settings.maxConcurrency,
                 settings.compactBuildFolders, settings.maxDirectFilesPerFolder, settings.collectDuplicateCandidates,
                 settings.duplicateMinimumBytes),
        changeWalk_(settings.changeWalk) {}
  DiskScanResult scan(const std::string& rootPath, const ScanProgressHandler& onProgress,
                      const vorn::CancellationToken& cancellation) const override {
    return scanner_.scan(rootPath, onProgress, cancellation, {}, changeWalk_);
  }
  DiskScanResult scanClusters(const std::string& title, const std::string& rootPath,
                              const std::vector<std::string>& folders, const ScanProgressHandler& onProgress,
                              const vorn::CancellationToken& cancellation) const override {
    return scanner_.scanClusters(title, rootPath, folders, onProgress, cancellation, {}, changeWalk_);
  }

 private:
  FastBulkDiskScanner scanner_;
  // Borrowed, never deleted here. Whoever fills in the settings must keep the walk alive for as
  // long as this engine may scan.
  FolderChangeWatch::Walk* changeWalk_;
};

// ---- Settings and the App Trash Guard, performance, protection, shredder,
// Docker ----

// The guard's watcher of the user's home Trash; its alerts carry what the
// guard's log line tells.
class CoreAppTrashWatch final : public AppTrashWatch {
 public:
  explicit CoreAppTrashWatch(const std::string& homeDirectory)
      : watcher_(AppTrashWatcher::forHomeTrash(homeDirectory)) {}
  // Wraps the handler so that each finding is turned into a TrashGuardAlert before it is passed
  // on. The wrapper owns the handler, so whatever the handler captured must stay valid while the
  // watcher may still call it. The handler runs on the thread the watcher calls from; nothing here
  // moves it to another.
  void start(AlertHandler onAlert) override {
    watcher_->start([onAlert = std::move(onAlert)](const TrashedAppLeftoverAlert& found) {
      TrashGuardAlert alert;
      // The finding is only a reference lent for this call. One copy goes into shared, immutable
      // storage, so the alert can be kept after the callback returns.
      auto shared = std::make_shared<const TrashedAppLeftoverAlert>(found);
      alert.appName = shared->appName;
      alert.leftoverCount = static_cast<int64_t>(shared->leftovers.size());
      alert.totalLeftoverBytes = shared->totalLeftoverBytes();
      // This move has to come last: the lines above read through the same pointer, which is null
      // once it has been moved from.
      alert.alert = std::move(shared);
      onAlert(alert);
    });
  }
  void stop() override { watcher_->stop(); }
  // Asked on the GUI thread: never waits for the watcher's queue.
  bool isWatching() const override { return watcher_->isWatchingOrStarting(); }

 private:
  std::unique_ptr<AppTrashWatcher> watcher_;
};

// Turns a tool's failure into the error type the interfaces promise, for setUserAgentEnabled and
// prune. The calls that use underToolStop alone, such as audit, let a real tool failure out as a
// VornProcessError instead.
EngineError engineErrorOf(const vorn::VornProcessError& error) {
  return EngineError(error.localizedDescription(vorn::VornLanguage::en),
                     error.localizedDescription(vorn::VornLanguage::tr));
}

// Runs a job's work with the job's stop over every tool it starts. A tool
// ended because the job was stopped ends the work as a cancelled one, never
// as a failure to be said.
template <typename Work>
decltype(auto) underToolStop(const vorn::CancellationToken& cancellation, Work&& work) {
  // Declared before the try, so that the scope is in force before the work can start a tool and
  // lasts until the work has returned or its exception has been handled.
  const vorn::toolStop::Scope tools(cancellation);
  try {
    // The result is passed on exactly as the work gives it. This also allows work that returns
    // nothing, as in prune.
    return std::forward<Work>(work)();
  } catch (const vorn::VornProcessError& error) {
    // Either sign of a stop is enough: the error's own kind, or a token that is already cancelled.
    // The second covers a tool that was ended by the stop but reported some other kind of error.
    // It also means that a tool failing by itself after the user pressed stop counts as cancelled.
    if (error.kind() == vorn::VornProcessError::Kind::cancelled || cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    // Without a stop the original exception goes on unchanged, so an outer handler can still read
    // its kind and texts.
    throw;
  }
}

// The audit and the maintenance tasks run under the tool stop. Switching a startup item takes no
// token, so it cannot be cancelled through this interface once begun; it reports the failures it
// knows as an EngineError.
class CorePerformanceEngine final : public PerformanceEngine {
 public:
  explicit CorePerformanceEngine(const std::string& homeDirectory) : service_(homeDirectory) {}
  Shared<PerformanceAuditReport> audit(const vorn::CancellationToken& cancellation) const override {
    return underToolStop(cancellation, [&] {
      return std::make_shared<const PerformanceAuditReport>(service_.auditPerformance(true));
    });
  }
  Shared<MaintenanceTaskResult> runMaintenanceTask(MaintenanceTaskKind kind,
                                                   const vorn::CancellationToken& cancellation) const override {
    return underToolStop(cancellation, [&] {
      return std::make_shared<const MaintenanceTaskResult>(service_.runMaintenanceTask(kind));
    });
  }
  void setUserAgentEnabled(const StartupAgentItem& item, bool enabled) const override {
    try {
      service_.setUserAgentEnabled(item, enabled);
    } catch (const vorn::VornProcessError& error) {
      throw engineErrorOf(error);
    } catch (const StartupItemSwitchError& error) {
      // This error already carries both texts, so they are taken over without rendering.
      throw EngineError(error.text().english, error.text().turkish);
    } catch (const std::system_error& error) {
      // A system error has a single message, so the same text stands for both languages.
      throw EngineError(error.what(), error.what());
    }
  }

 private:
  PerformanceAndMaintenanceService service_;
};

// Keeps only the two paths and makes a new scanner for each scan, so no scanner is shared between
// scans running at the same time. The running programs are a separate step: the caller gets a set,
// for instance from runningBundleIDs, and passes it to scan, which uses it as given.
class CoreProtectionEngine final : public ProtectionEngine {
 public:
  CoreProtectionEngine(std::string homeDirectory, std::string systemRoot)
      : homeDirectory_(std::move(homeDirectory)), systemRoot_(std::move(systemRoot)) {}
  std::set<std::string> runningBundleIDs() const override { return SystemJunkScanner::currentRunningBundleIDs(); }
  Shared<ProtectionScanReport> scan(vorn::VornLanguage language, const std::set<std::string>& runningBundleIDs,
                                    const vorn::CancellationToken& cancellation) const override {
    // The same scanner as a smart-care run's: the user's startup folders
    // and the system's.
    const SecurityAndPrivacyScanner scanner = SecurityAndPrivacyScanner::forThisSystem(homeDirectory_, systemRoot_);
    // The token works at two levels: the tool scope uses it for the tools that are started, and
    // the scanner receives it for its own steps. The scanner is captured by reference, which holds
    // because the work runs before this method returns.
    return underToolStop(cancellation, [&] {
      return std::make_shared<const ProtectionScanReport>(scanner.scan(language, runningBundleIDs, cancellation));
    });
  }

 private:
  std::string homeDirectory_;
  std::string systemRoot_;
};

// Passes the paths, the pass mode and the choice to unlock immutable files straight to the
// shredder. Nothing here asks for confirmation, so that must be settled before the call.
// Exceptions are not translated.
class CoreShredEngine final : public ShredEngine {
 public:
  explicit CoreShredEngine(const std::string& homeDirectory) : shredder_(homeDirectory) {}
  ShredOutcome shred(const std::vector<std::string>& urls, ShredPassMode mode, bool forceUnlockImmutable,
                     const vorn::CancellationToken& cancellation) const override {
    return shredder_.shred(urls, mode, forceUnlockImmutable, cancellation);
  }

 private:
  SecureFileShredder shredder_;
};

// The two calls report failure differently: inspect lets a tool's error out as it is, while prune
// turns tool failures, time limits and system errors into an EngineError. In both, a stopped tool
// becomes a cancellation.
class CoreDockerEngine final : public DockerEngine {
 public:
  DockerDiskReport inspect(const vorn::CancellationToken& cancellation) const override {
    // The result is fetched inside the lambda, so that waiting for it also falls under the tool
    // scope and an error raised there passes through the check for a stop.
    return underToolStop(cancellation, [&] { return service_.inspect().get(); });
  }
  void prune(DockerPruneTarget target, const vorn::CancellationToken& cancellation) const override {
    try {
      underToolStop(cancellation, [&] { (void)service_.prune(target).get(); });
    } catch (const vorn::VornProcessError& error) {
      // A tool ended by a stop has already become a CancellationError in underToolStop, so a
      // VornProcessError that arrives here is a real failure.
      throw engineErrorOf(error);
    } catch (const DockerTimeLimitError& error) {
      throw EngineError(error.localizedDescription(vorn::VornLanguage::en),
                        error.localizedDescription(vorn::VornLanguage::tr));
    } catch (const std::system_error& error) {
      throw EngineError(error.what(), error.what());
    }
  }

 private:
  // Located once, when the engine is made; later calls on this engine reuse that service.
  DockerDiskService service_ = DockerDiskService::locate();
};

// ---- System junk, the application catalogue and smart care ----

// The processors this process may run on, clamped to 2...8.
int64_t catalogueWorkers() {
  // Starts at 1, so a failed query still ends as 2 workers after the clamp. With 1 usable
  // processor the result is 2, with 6 it is 6, and with 32 it is 8.
  int64_t processors = 1;
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 means the calling thread. Its affinity mask leaves out processors it may not use,
  // so a program pinned to 4 of 16 processors gets 4 workers, not 8.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    processors = CPU_COUNT(&set);
  }
  return std::clamp<int64_t>(processors, 2, 8);
}

// Making the scanner reads where this system keeps its junk (the user's
// folders in user-dirs.dirs, a Trash on every mounted volume): it is made
// on the first call, on the worker that runs it, never where the engine is
// made (on the GUI thread, when an action asks for it).
class CoreSystemJunkEngine final : public SystemJunkEngine {
 public:
  CoreSystemJunkEngine(std::string homeDirectory, int64_t workers)
      : homeDirectory_(std::move(homeDirectory)), workers_(workers) {}
  SystemJunkScanReport scan(const vorn::CancellationToken& cancellation) const override {
    // The running programs are looked up again for each scan, so a program started or closed since
    // the last scan is taken into account.
    return scanner().scan(SystemJunkScanner::currentRunningBundleIDs(), {}, cancellation);
  }
  CleanupOutcome emptyUserTrash(const vorn::CancellationToken& cancellation) const override {
    return scanner().emptyUserTrash(cancellation);
  }
  TrashBinScan scanTrashBins(const vorn::CancellationToken& cancellation) const override {
    return scanner().scanTrashBins(cancellation);
  }
  // Takes no token, so a removal cannot be cancelled through this interface once it has begun.
  CleanupOutcome removeVolumeTrashItems(const std::vector<std::string>& paths) const override {
    return scanner().removeVolumeTrashItems(paths);
  }
  // Uses a static function of the scanner class, so this call neither needs nor triggers the
  // making of the scanner.
  void evictCloudFile(const std::string& path) const override {
    try {
      (void)SystemJunkScanner::evictCloudFile(path);
    } catch (const vorn::VornProcessError& error) {
      throw EngineError(error.localizedDescription(vorn::VornLanguage::en),
                        error.localizedDescription(vorn::VornLanguage::tr));
    } catch (const std::system_error& error) {
      throw EngineError(error.what(), error.what());
    }
  }

 private:
  const SystemJunkScanner& scanner() const {
    // Several workers may make the first call together: one builds the scanner while the others
    // wait, and all then use the same one. If building it throws, the flag stays unset and the
    // next call tries again.
    std::call_once(made_, [&] { scanner_.emplace(homeDirectory_, workers_); });
    return *scanner_;
  }

  std::string homeDirectory_;
  int64_t workers_;
  // Mutable, because const methods make the scanner on demand. The optional is empty until then,
  // so reach it only through scanner(), never directly.
  mutable std::once_flag made_;
  mutable std::optional<SystemJunkScanner> scanner_;
};

// Builds the catalogue in two dependent passes, installed applications first and orphaned
// leftovers second, and then wraps each entry in a shared, immutable object so that later holders
// can pass entries around without copying them.
class CoreApplicationCatalog final : public ApplicationCatalogEngine {
 public:
  explicit CoreApplicationCatalog(const std::string& homeDirectory)
      : scanner_(InstalledAppCatalogScanner::forThisSystem(homeDirectory, catalogueWorkers())) {}
  Catalog scanCatalog(const vorn::CancellationToken& cancellation) const override {
    // The processes are read from /proc for this user's id at the start of each scan, so the list
    // is as fresh as the scan itself.
    const std::vector<InstalledAppInfo> apps =
        scanner_.scanInstalledApps(RunningPrograms::runningProcesses("/proc", ::getuid()), cancellation);
    // Needs the finished list of applications, since leftovers are orphaned only in relation to
    // what is installed. The two passes therefore cannot be swapped or run side by side.
    OrphanedLeftoverScanResult orphans = scanner_.scanOrphanedLeftovers(apps, cancellation);
    Catalog catalog;
    catalog.installedApps.reserve(apps.size());
    for (const InstalledAppInfo& app : apps) {
      // The list is const, so each application is copied. The orphaned items below are moved
      // instead, because nothing reads them again afterwards.
      catalog.installedApps.push_back(std::make_shared<const InstalledAppInfo>(app));
    }
    catalog.orphanedLeftovers.reserve(orphans.items.size());
    for (OrphanedLeftoverItem& item : orphans.items) {
      catalog.orphanedLeftovers.push_back(std::make_shared<const OrphanedLeftoverItem>(std::move(item)));
    }
    catalog.orphanUnreadablePlaces = std::move(orphans.unreadablePlaces);
    return catalog;
  }

 private:
  InstalledAppCatalogScanner scanner_;
};

// The engine and the set of engines it drives are made together from the same home directory, so
// the parts and the whole agree on whose files they examine. The run returns one complete report,
// while the two handlers serve for news along the way.
class CoreSmartCareEngine final : public SmartCareRunEngine {
 public:
  CoreSmartCareEngine(const std::string& homeDirectory, const std::string& systemRoot)
      : engine_(homeDirectory, SmartCareEngines::forHome(homeDirectory, systemRoot)) {}
  Shared<SmartCareReport> run(const std::optional<std::string>& workspaceFolder,
                              const DevArtifactCacheSelection& caches, vorn::VornLanguage language,
                              const PillarProgress& onProgress, const PillarResult& onPillar,
                              const vorn::CancellationToken& cancellation) const override {
    // Bridges the engine's 64-bit counts to the handler's int parameters and makes the handler
    // optional, as an empty one is skipped. It refers to the caller's handler without copying it,
    // so it must not be called after run has returned.
    const auto stage = [&onProgress](int64_t completed, int64_t total, const std::string& label) {
      if (onProgress) {
        onProgress(static_cast<int>(completed), static_cast<int>(total), label);
      }
    };
    return underToolStop(cancellation, [&] {
      return std::make_shared<const SmartCareReport>(
          engine_.runFullScan(workspaceFolder, caches, language, stage, onPillar, cancellation));
    });
  }

 private:
  SmartCareEngine engine_;
};

// One executor does the moving, the restoring and the size figure, all for the same home
// directory. Its outcomes and exceptions go back untranslated. The figure takes items to be moved
// and items to be deleted for good as separate lists, so a caller has to sort them first.
class CoreTrashEngine final : public TrashEngine {
 public:
  explicit CoreTrashEngine(const std::string& homeDirectory) : executor_(homeDirectory) {}
  CleanupOutcome trashItems(const std::vector<std::string>& urls, const vorn::CancellationToken& cancellation,
                            const MovedCallback& onMoved, const std::vector<KnownHolder>& staying) const override {
    return executor_.trashItems(urls, cancellation, {}, onMoved, staying);
  }
  RestoreOutcome restoreItems(const std::vector<TrashedItemRecord>& records,
                              const vorn::CancellationToken& cancellation) const override {
    return executor_.restoreItems(records, cancellation);
  }
  SafeTrashExecutor::MoveFigure figureOfRemoving(const std::vector<std::string>& moved,
                                                 const std::vector<std::string>& removedForGood,
                                                 const vorn::CancellationToken& cancellation,
                                                 const std::vector<KnownHolder>& staying) const override {
    return executor_.figureOfRemoving(moved, removedForGood, cancellation, staying);
  }

 private:
  SafeTrashExecutor executor_;
};

}  // namespace

// The base class supplies a working engine here, one that really moves files, and not a null
// default as for system junk.
std::shared_ptr<const TrashEngine> WorkspaceEngineFactory::makeTrashEngine(const std::string& homeDirectory) const {
  return std::make_shared<CoreTrashEngine>(homeDirectory);
}

std::shared_ptr<const DiskScanEngine> LinuxWorkspaceEngineFactory::makeDiskScanner(
    const DiskScanSettings& settings) const {
  return std::make_shared<CoreDiskScanEngine>(settings);
}

// The base factory has no junk engine. Code that works through the base type must therefore test
// the pointer before using it.
std::shared_ptr<const SystemJunkEngine> WorkspaceEngineFactory::makeSystemJunkEngine(const std::string&,
                                                                                     int64_t) const {
  return nullptr;
}

std::shared_ptr<const SystemJunkEngine> LinuxWorkspaceEngineFactory::makeSystemJunkEngine(
    const std::string& homeDirectory, int64_t workers) const {
  return std::make_shared<CoreSystemJunkEngine>(homeDirectory, workers);
}

std::shared_ptr<const DevArtifactEngine> LinuxWorkspaceEngineFactory::makeDevArtifactDetector(int64_t workers) const {
  return std::make_shared<CoreDevArtifactEngine>(workers);
}

std::shared_ptr<const DuplicateEngine> LinuxWorkspaceEngineFactory::makeDuplicateFinder(
    bool skipBuildArtifacts, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const {
  return std::make_shared<CoreDuplicateEngine>(skipBuildArtifacts, workers, std::move(priority));
}

std::shared_ptr<const SimilarPhotoEngine> LinuxWorkspaceEngineFactory::makeSimilarPhotoFinder() const {
  return std::make_shared<CoreSimilarPhotoEngine>();
}

// Handed out with a single owner, unlike the shared const engines: start and stop change the
// watch, and letting go of this pointer destroys the watcher with it.
std::unique_ptr<AppTrashWatch> LinuxWorkspaceEngineFactory::makeAppTrashWatch(
    const std::string& homeDirectory) const {
  return std::make_unique<CoreAppTrashWatch>(homeDirectory);
}

std::shared_ptr<const ApplicationCatalogEngine> LinuxWorkspaceEngineFactory::makeApplicationCatalog(
    const std::string& homeDirectory) const {
  // The processors are counted during this call, on the calling thread, and the engine keeps that
  // worker count for its whole life.
  return std::make_shared<CoreApplicationCatalog>(homeDirectory);
}

std::shared_ptr<const AppLeftoverEngine> LinuxWorkspaceEngineFactory::makeAppLeftoverScanner(
    const std::string& homeDirectory) const {
  return std::make_shared<CoreAppLeftoverEngine>(homeDirectory);
}

std::shared_ptr<const PerformanceEngine> LinuxWorkspaceEngineFactory::makePerformanceEngine(
    const std::string& homeDirectory) const {
  return std::make_shared<CorePerformanceEngine>(homeDirectory);
}

std::shared_ptr<const ProtectionEngine> LinuxWorkspaceEngineFactory::makeProtectionEngine(
    const std::string& homeDirectory) const {
  // The system root comes from the factory, not the caller, so the protection and smart-care
  // engines it makes examine the same system folders.
  return std::make_shared<CoreProtectionEngine>(homeDirectory, systemRoot_);
}

std::shared_ptr<const SmartCareRunEngine> LinuxWorkspaceEngineFactory::makeSmartCareEngine(
    const std::string& homeDirectory) const {
  return std::make_shared<CoreSmartCareEngine>(homeDirectory, systemRoot_);
}

std::shared_ptr<const ShredEngine> LinuxWorkspaceEngineFactory::makeShredder(const std::string& homeDirectory) const {
  return std::make_shared<CoreShredEngine>(homeDirectory);
}

std::shared_ptr<const DockerEngine> LinuxWorkspaceEngineFactory::makeDockerEngine() const {
  // Making the engine locates the Docker service on the calling thread. Each call makes a new
  // engine and so locates it again.
  return std::make_shared<CoreDockerEngine>();
}

}  // namespace sorvik
