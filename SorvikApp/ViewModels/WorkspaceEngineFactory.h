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
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DiskScanResult.h"
#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "SorvikCore/VadUdara/DevToolCacheLocations.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sorvik {

// The installed applications and the leftovers whose application is gone.
class ApplicationCatalogEngine {
 public:
  struct Catalog {
    std::vector<Shared<InstalledAppInfo>> installedApps;
    std::vector<Shared<OrphanedLeftoverItem>> orphanedLeftovers;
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
  virtual Shared<PerformanceAuditReport> audit(const vorn::CancellationToken& cancellation) const = 0;
  virtual Shared<MaintenanceTaskResult> runMaintenanceTask(MaintenanceTaskKind kind,
                                                           const vorn::CancellationToken& cancellation) const = 0;
};

// Security posture, threats, browser extensions and privacy traces.
class ProtectionEngine {
 public:
  virtual ~ProtectionEngine() = default;
  virtual Shared<ProtectionScanReport> scan(const vorn::CancellationToken& cancellation) const = 0;
};

// The five smart-care engines run side by side, reported as each ends.
class SmartCareRunEngine {
 public:
  // How many of `total` engines have ended, and a line about the latest.
  using PillarProgress = std::function<void(int completed, int total, const std::string& stageText)>;

  virtual ~SmartCareRunEngine() = default;
  virtual Shared<SmartCareReport> run(const PillarProgress& onProgress,
                                      const vorn::CancellationToken& cancellation) const = 0;
};

// How an engine of a folder scan reports; called on the engine's threads.
using ScanProgressHandler = std::function<void(const ScanProgress&)>;

// Developer artefacts and tool caches, from a walk of the roots or from a
// finished disk scan's tree.
class DevArtifactEngine {
 public:
  virtual ~DevArtifactEngine() = default;
  virtual std::vector<DevArtifactItem> detect(const std::vector<std::string>& roots,
                                              const DevArtifactCacheSelection& caches,
                                              const ScanProgressHandler& onProgress,
                                              const vorn::CancellationToken& cancellation) const = 0;
  virtual std::vector<DevArtifactItem> detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                                          const ScanProgressHandler& onProgress,
                                                          const vorn::CancellationToken& cancellation) const = 0;
};

// Exact duplicates verified by content, from a disk scan's candidates, its
// tree, or a walk of the folder.
class DuplicateEngine {
 public:
  virtual ~DuplicateEngine() = default;
  virtual DuplicateScanResult fromCandidates(const std::vector<IndexedDuplicateCandidate>& candidates,
                                             const std::string& rootPath, const ScanProgressHandler& onProgress,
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
  virtual std::vector<SimilarPhotoGroup> fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                                      const vorn::CancellationToken& cancellation) const = 0;
  virtual std::vector<SimilarPhotoGroup> inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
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
  // bounds their threads.
  virtual std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const = 0;
  virtual std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(bool skipBuildArtifacts,
                                                                     int64_t workers) const = 0;
  virtual std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const = 0;
  // The disk scanner, made on the worker that runs it.
  virtual std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const = 0;
};

// This build's engines: the folder-scan engines; the others give nothing
// yet.
class LinuxWorkspaceEngineFactory final : public WorkspaceEngineFactory {
 public:
  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& homeDirectory) const override;
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(
      const std::string& homeDirectory) const override;
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string& homeDirectory) const override;
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const override;
  std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(bool skipBuildArtifacts, int64_t workers) const override;
  std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const override;
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const override;
};

}  // namespace sorvik
