#pragma once
// Where the workspace gets the engines it has no header of: those of the
// applications and their leftovers, performance, protection and smart care,
// and the App Trash Guard's watcher. Each engine is an interface of what the
// workspace asks of it; the factory makes one for the user's home folder, or
// gives nothing when this build has no such engine (the workspace then holds
// no result and its operation refuses with a clear message). Tests hand the
// workspace a factory of fakes.
//
// Every engine call blocks: it runs on a worker thread, checks its token
// (TaskHandle::cancellation()) between units of work and ends with vorn::
// CancellationError once the token is cancelled; any other failure is an
// EngineError. Progress callbacks are
// called on the worker thread. Engines are safe to call from several threads.
// The feature operations add what more they need as they arrive.

#include "SorvikApp/ViewModels/AppTrashWatch.h"
#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikCore/Duplicates/DuplicateScanResult.h"
#include "SorvikCore/Duplicates/SimilarPhotoScanResult.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DiskScanResult.h"
#include "SorvikCore/Models/DuplicateCandidateList.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/Models/ShredOutcome.h"
#include "SorvikCore/Models/ShredPassMode.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Safety/SafeTrashExecutor.h"
#include "SorvikCore/VadUdara/DevArtifactScanResult.h"
#include "SorvikCore/VadUdara/DevToolCacheLocations.h"
#include "SorvikCore/VadUdara/DockerDiskReport.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

// System junk and the Trash.
#include "SorvikCore/Models/CleanupOutcome.h"
#include "SorvikCore/Models/RestoreOutcome.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/WorkPriority.h"

namespace sorvik {

struct SmartCarePillarUpdate;

// The installed applications and the leftovers whose application is gone.
class ApplicationCatalogEngine {
 public:
  struct Catalog {
    std::vector<Shared<InstalledAppInfo>> installedApps;
    std::vector<Shared<OrphanedLeftoverItem>> orphanedLeftovers;
    // What the search for orphans could not read.
    std::vector<UnreadablePlace> orphanUnreadablePlaces{};
  };

  virtual ~ApplicationCatalogEngine() = default;
  virtual Catalog scanCatalog(const vorn::CancellationToken& cancellation) const = 0;
};

// The files an application keeps outside its own folder. Fails with an
// EngineError naming the application when it is not an application.
class AppLeftoverEngine {
 public:
  virtual ~AppLeftoverEngine() = default;
  virtual AppBundleReport scanLeftovers(const std::string& applicationPath,
                                        const vorn::CancellationToken& cancellation) const = 0;
};

// The performance audit and the maintenance chores.
class PerformanceEngine {
 public:
  virtual ~PerformanceEngine() = default;
  // Global startup items included; never fails.
  virtual Shared<PerformanceAuditReport> audit(const vorn::CancellationToken& cancellation) const = 0;
  // Never fails: a chore that failed says so in its result (in English and
  // Turkish).
  virtual Shared<MaintenanceTaskResult> runMaintenanceTask(MaintenanceTaskKind kind,
                                                           const vorn::CancellationToken& cancellation) const = 0;
  // Switches one of the user's own startup items; an EngineError when the
  // system refused.
  virtual void setUserAgentEnabled(const StartupAgentItem& item, bool enabled) const = 0;
};

// Security posture, threats, browser extensions and privacy traces.
class ProtectionEngine {
 public:
  virtual ~ProtectionEngine() = default;
  // Lower-cased identifiers of the running applications; quick, read on the
  // GUI thread before a scan starts.
  virtual std::set<std::string> runningBundleIDs() const = 0;
  virtual Shared<ProtectionScanReport> scan(vorn::VornLanguage language, const std::set<std::string>& runningBundleIDs,
                                            const vorn::CancellationToken& cancellation) const = 0;
};

// Overwrites and unlinks the queued items for good; never fails, every
// problem is a failure in the outcome (see SecureFileShredder).
class ShredEngine {
 public:
  virtual ~ShredEngine() = default;
  virtual ShredOutcome shred(const std::vector<std::string>& urls, ShredPassMode mode, bool forceUnlockImmutable,
                             const vorn::CancellationToken& cancellation) const = 0;
};

// The container engine's disk use through its command-line tool. Both calls
// block until the tool ends or its time limit passes.
class DockerEngine {
 public:
  virtual ~DockerEngine() = default;
  // Never fails: a missing tool or a stopped daemon is the report's
  // diagnostic.
  virtual DockerDiskReport inspect(const vorn::CancellationToken& cancellation) const = 0;
  // An EngineError when the tool is missing, fails or does not answer (or
  // was ended by `cancellation`).
  virtual void prune(DockerPruneTarget target, const vorn::CancellationToken& cancellation) const = 0;
};

// The five smart-care engines run side by side, reported as each ends: the
// engine's result (a SmartCarePillarUpdate) first, then the count of those
// ended. `workspaceFolder`, when given, is where developer artefacts are
// looked for, with the tool caches `caches` selects; the labels are in
// `language`.
class SmartCareRunEngine {
 public:
  // How many of `total` engines have ended, and a line about the latest.
  using PillarProgress = std::function<void(int completed, int total, const std::string& stageText)>;
  using PillarResult = std::function<void(const SmartCarePillarUpdate& update)>;

  virtual ~SmartCareRunEngine() = default;
  virtual Shared<SmartCareReport> run(const std::optional<std::string>& workspaceFolder,
                                      const DevArtifactCacheSelection& caches, vorn::VornLanguage language,
                                      const PillarProgress& onProgress, const PillarResult& onPillar,
                                      const vorn::CancellationToken& cancellation) const = 0;
};

// How an engine of a folder scan reports; called on the engine's threads.
using ScanProgressHandler = std::function<void(const ScanProgress&)>;

// Developer artefacts and tool caches, from a walk of the roots or from a
// finished disk scan's tree, with what the detection could not read.
class DevArtifactEngine {
 public:
  virtual ~DevArtifactEngine() = default;
  virtual DevArtifactScanResult detect(const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                                       const ScanProgressHandler& onProgress,
                                       const vorn::CancellationToken& cancellation) const = 0;
  virtual DevArtifactScanResult detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                                   const ScanProgressHandler& onProgress,
                                                   const vorn::CancellationToken& cancellation) const = 0;
};

// The smallest file the duplicate search compares, in bytes: the disk
// scan gathers no smaller candidate and the finder leaves smaller files out.
// The duplicates panel names it.
inline constexpr int64_t duplicateMinimumFileBytes = 4'096;

// Exact duplicates verified by content, from a disk scan's candidates (with
// the tree the scan built beside them, which names what the scan could not
// read), its tree, or a walk of the folder.
class DuplicateEngine {
 public:
  virtual ~DuplicateEngine() = default;
  virtual DuplicateScanResult fromCandidates(DuplicateCandidateList candidates, const DiskNode& scannedTree,
                                             const ScanProgressHandler& onProgress,
                                             const vorn::CancellationToken& cancellation) const = 0;
  virtual DuplicateScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                           const vorn::CancellationToken& cancellation) const = 0;
  virtual DuplicateScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                                       const vorn::CancellationToken& cancellation) const = 0;
};

// Visually similar photos, from a walk of the folder or a disk scan's tree.
class SimilarPhotoEngine {
 public:
  virtual ~SimilarPhotoEngine() = default;
  virtual SimilarPhotoScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                              const vorn::CancellationToken& cancellation) const = 0;
  virtual SimilarPhotoScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                                          const vorn::CancellationToken& cancellation) const = 0;
};

// The bulk disk scanner's settings for one scan.
struct DiskScanSettings {
  int64_t largeFileThresholdBytes = 0;
  int maxLargeFiles = 0;
  int maxConcurrency = 1;
  bool compactBuildFolders = false;
  int maxDirectFilesPerFolder = 16;
  bool collectDuplicateCandidates = false;
  int64_t duplicateMinimumBytes = 1;

  friend bool operator==(const DiskScanSettings&, const DiskScanSettings&) = default;
};

// The size tree of one folder, or of several folders in one pass under a
// synthetic root "cluster:" + rootPath (one folder: its own tree; repeated
// and nested folders measured once).
class DiskScanEngine {
 public:
  virtual ~DiskScanEngine() = default;
  virtual DiskScanResult scan(const std::string& rootPath, const ScanProgressHandler& onProgress,
                              const vorn::CancellationToken& cancellation) const = 0;
  virtual DiskScanResult scanClusters(const std::string& title, const std::string& rootPath,
                                      const std::vector<std::string>& folders, const ScanProgressHandler& onProgress,
                                      const vorn::CancellationToken& cancellation) const = 0;
};

// The system-junk scan of the user's home, the permanent emptying of the
// user's Trash and the eviction of a synchronised file's local copy. The
// scan takes the running applications itself; emptying never fails as a
// whole (refusals and failures are per item); eviction fails with an
// EngineError when the system's cloud tool is missing or fails.
class SystemJunkEngine {
 public:
  virtual ~SystemJunkEngine() = default;
  virtual SystemJunkScanReport scan(const vorn::CancellationToken& cancellation) const = 0;
  // Stops before the next item once cancelled, with what it removed so far.
  virtual CleanupOutcome emptyUserTrash(const vorn::CancellationToken& cancellation) const = 0;
  // The rows of the Trash category as a scan would list them now, with the
  // places of the Trashes that could not be read (which give no row); never
  // fails, except with vorn::CancellationError once cancelled.
  virtual TrashBinScan scanTrashBins(const vorn::CancellationToken& cancellation) const = 0;
  // The chosen items of the user's Trash on other volumes, deleted for good;
  // never fails as a whole.
  virtual CleanupOutcome removeVolumeTrashItems(const std::vector<std::string>& paths) const = 0;
  virtual void evictCloudFile(const std::string& path) const = 0;
};

// The moves of chosen items to the user's Trash and their way back, each
// item judged again by the protected-path guard and the ignore list. Neither
// call throws: refusals and failures come back per item in the outcome.
class TrashEngine {
 public:
  // The receipts of the items moved since the last call, as each batch of
  // moves ends (see SafeTrashExecutor::MovedCallback).
  using MovedCallback = std::function<void(std::span<const TrashedItemRecord> moved)>;

  virtual ~TrashEngine() = default;
  // Stops before the next item once cancelled, with what it moved so far.
  // `staying`: files known to hold data the items may share by reference;
  // those outside the items keep it (RemovalFigure).
  virtual CleanupOutcome trashItems(const std::vector<std::string>& urls, const vorn::CancellationToken& cancellation,
                                    const MovedCallback& onMoved, const std::vector<KnownHolder>& staying) const = 0;
  // Stops before the next receipt once cancelled.
  virtual RestoreOutcome restoreItems(const std::vector<TrashedItemRecord>& records,
                                      const vorn::CancellationToken& cancellation = {}) const = 0;
  // What moving `moved` and deleting `removedForGood` (items of another
  // volume's Trash) would free together, counted as the removal counts it,
  // with the places inside that could not be read (reads the disk: a
  // worker's call).
  virtual SafeTrashExecutor::MoveFigure figureOfRemoving(const std::vector<std::string>& moved,
                                                         const std::vector<std::string>& removedForGood,
                                                         const vorn::CancellationToken& cancellation,
                                                         const std::vector<KnownHolder>& staying) const = 0;
};

class WorkspaceEngineFactory {
 public:
  virtual ~WorkspaceEngineFactory() = default;

  virtual std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& homeDirectory) const = 0;
  virtual std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(
      const std::string& homeDirectory) const = 0;
  virtual std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string& homeDirectory) const = 0;
  virtual std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& homeDirectory) const = 0;
  virtual std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& homeDirectory) const = 0;
  virtual std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string& homeDirectory) const = 0;
  // The folder-scan engines, made on the worker that runs them; `workers`
  // bounds their threads. A duplicate finder given a priority hashes at the
  // level it wants (see vorn::WorkPriority); without one, at the priority
  // of the worker that runs it.
  virtual std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const = 0;
  virtual std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(
      bool skipBuildArtifacts, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const = 0;
  virtual std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const = 0;
  // The disk scanner, made on the worker that runs it.
  virtual std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const = 0;
  // The shredder and the container engine's tool.
  virtual std::shared_ptr<const ShredEngine> makeShredder(const std::string& homeDirectory) const = 0;
  virtual std::shared_ptr<const DockerEngine> makeDockerEngine() const = 0;

  // System junk for the home folder with `workers` measuring threads; none
  // unless the build has it.
  virtual std::shared_ptr<const SystemJunkEngine> makeSystemJunkEngine(const std::string& homeDirectory,
                                                                       int64_t workers) const;
  // The Trash of the home folder; every build has it (the safe Trash
  // executor), so the default gives the real one.
  virtual std::shared_ptr<const TrashEngine> makeTrashEngine(const std::string& homeDirectory) const;
};

// This build's engines: the folder-scan engines; the others give nothing
// yet.
class LinuxWorkspaceEngineFactory final : public WorkspaceEngineFactory {
 public:
  // The system's own places the engines look at (its startup folders, say)
  // lie below `systemRoot`: "/", or a fixture tree in tests.
  explicit LinuxWorkspaceEngineFactory(std::string systemRoot = "/") : systemRoot_(std::move(systemRoot)) {}

  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& homeDirectory) const override;
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(
      const std::string& homeDirectory) const override;
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string& homeDirectory) const override;
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const override;
  std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(
      bool skipBuildArtifacts, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const override;
  std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const override;
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const override;
  std::shared_ptr<const ShredEngine> makeShredder(const std::string& homeDirectory) const override;
  std::shared_ptr<const DockerEngine> makeDockerEngine() const override;
  std::shared_ptr<const SystemJunkEngine> makeSystemJunkEngine(const std::string& homeDirectory,
                                                               int64_t workers) const override;

 private:
  std::string systemRoot_;
};

}  // namespace sorvik
