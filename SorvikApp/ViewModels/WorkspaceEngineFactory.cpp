#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"

#include "SorvikApp/ViewModels/EngineError.h"
#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScannerError.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"

// System junk, the application catalogue and smart care.
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/System/VornProcessError.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace sorvik {

namespace {

class CoreDevArtifactEngine final : public DevArtifactEngine {
 public:
  explicit CoreDevArtifactEngine(int64_t workers) : detector_(workers) {}
  std::vector<DevArtifactItem> detect(const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                                      const ScanProgressHandler& onProgress,
                                      const vorn::CancellationToken& cancellation) const override {
    return detector_.detect(roots, caches, onProgress, cancellation);
  }
  std::vector<DevArtifactItem> detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                                  const ScanProgressHandler& onProgress,
                                                  const vorn::CancellationToken& cancellation) const override {
    return detector_.detectFromDiskTree(root, caches, onProgress, cancellation);
  }

 private:
  DevArtifactDetector detector_;
};

// Files under 4096 bytes are left out; version-control folders and
// application bundles are never entered.
class CoreDuplicateEngine final : public DuplicateEngine {
 public:
  CoreDuplicateEngine(bool skipBuildArtifacts, int64_t workers)
      : finder_(4096, true, true, skipBuildArtifacts, workers) {}
  DuplicateScanResult fromCandidates(const std::vector<IndexedDuplicateCandidate>& candidates,
                                     const std::string& rootPath, const ScanProgressHandler& onProgress,
                                     const vorn::CancellationToken& cancellation) const override {
    return finder_.findDuplicates(candidates, rootPath, onProgress, cancellation);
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

class CoreSimilarPhotoEngine final : public SimilarPhotoEngine {
 public:
  std::vector<SimilarPhotoGroup> fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                              const vorn::CancellationToken& cancellation) const override {
    return finder_.findSimilarPhotos(root, onProgress, cancellation);
  }
  std::vector<SimilarPhotoGroup> inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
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
      throw EngineError(error.localizedDescription(vorn::VornLanguage::en),
                        error.localizedDescription(vorn::VornLanguage::tr));
    }
  }

 private:
  AppLeftoverScanner scanner_;
};

// ---- System junk, the application catalogue and smart care ----

// The processors this process may run on, clamped to 2...8.
int64_t catalogueWorkers() {
  int64_t processors = 1;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    processors = CPU_COUNT(&set);
  }
  return std::clamp<int64_t>(processors, 2, 8);
}

class CoreSystemJunkEngine final : public SystemJunkEngine {
 public:
  CoreSystemJunkEngine(const std::string& homeDirectory, int64_t workers) : scanner_(homeDirectory, workers) {}
  SystemJunkScanReport scan(const vorn::CancellationToken& cancellation) const override {
    return scanner_.scan(SystemJunkScanner::currentRunningBundleIDs(), {}, cancellation);
  }
  CleanupOutcome emptyUserTrash() const override { return scanner_.emptyUserTrash(); }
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
  SystemJunkScanner scanner_;
};

class CoreApplicationCatalog final : public ApplicationCatalogEngine {
 public:
  explicit CoreApplicationCatalog(const std::string& homeDirectory)
      : scanner_(InstalledAppCatalogScanner::forThisSystem(homeDirectory, catalogueWorkers())) {}
  Catalog scanCatalog(const vorn::CancellationToken& cancellation) const override {
    const std::vector<InstalledAppInfo> apps =
        scanner_.scanInstalledApps(SystemJunkScanner::currentRunningBundleIDs(), cancellation);
    std::vector<OrphanedLeftoverItem> orphans = scanner_.scanOrphanedLeftovers(apps, cancellation);
    Catalog catalog;
    catalog.installedApps.reserve(apps.size());
    for (const InstalledAppInfo& app : apps) {
      catalog.installedApps.push_back(std::make_shared<const InstalledAppInfo>(app));
    }
    catalog.orphanedLeftovers.reserve(orphans.size());
    for (OrphanedLeftoverItem& item : orphans) {
      catalog.orphanedLeftovers.push_back(std::make_shared<const OrphanedLeftoverItem>(std::move(item)));
    }
    return catalog;
  }

 private:
  InstalledAppCatalogScanner scanner_;
};

class CoreSmartCareEngine final : public SmartCareRunEngine {
 public:
  explicit CoreSmartCareEngine(const std::string& homeDirectory) : engine_(homeDirectory) {}
  Shared<SmartCareReport> run(const std::optional<std::string>& workspaceFolder, vorn::VornLanguage language,
                              const PillarProgress& onProgress, const PillarResult& onPillar,
                              const vorn::CancellationToken& cancellation) const override {
    const auto stage = [&onProgress](int64_t completed, int64_t total, const std::string& label) {
      if (onProgress) {
        onProgress(static_cast<int>(completed), static_cast<int>(total), label);
      }
    };
    return std::make_shared<const SmartCareReport>(
        engine_.runFullScan(workspaceFolder, language, stage, onPillar, cancellation));
  }

 private:
  SmartCareEngine engine_;
};

}  // namespace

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

std::shared_ptr<const DuplicateEngine> LinuxWorkspaceEngineFactory::makeDuplicateFinder(bool skipBuildArtifacts,
                                                                                        int64_t workers) const {
  return std::make_shared<CoreDuplicateEngine>(skipBuildArtifacts, workers);
}

std::shared_ptr<const SimilarPhotoEngine> LinuxWorkspaceEngineFactory::makeSimilarPhotoFinder() const {
  return std::make_shared<CoreSimilarPhotoEngine>();
}

std::unique_ptr<AppTrashWatch> LinuxWorkspaceEngineFactory::makeAppTrashWatch(const std::string&) const {
  return nullptr;
}

std::shared_ptr<const ApplicationCatalogEngine> LinuxWorkspaceEngineFactory::makeApplicationCatalog(
    const std::string& homeDirectory) const {
  return std::make_shared<CoreApplicationCatalog>(homeDirectory);
}

std::shared_ptr<const AppLeftoverEngine> LinuxWorkspaceEngineFactory::makeAppLeftoverScanner(
    const std::string& homeDirectory) const {
  return std::make_shared<CoreAppLeftoverEngine>(homeDirectory);
}

std::shared_ptr<const PerformanceEngine> LinuxWorkspaceEngineFactory::makePerformanceEngine(
    const std::string&) const {
  return nullptr;
}

std::shared_ptr<const ProtectionEngine> LinuxWorkspaceEngineFactory::makeProtectionEngine(
    const std::string&) const {
  return nullptr;
}

std::shared_ptr<const SmartCareRunEngine> LinuxWorkspaceEngineFactory::makeSmartCareEngine(
    const std::string& homeDirectory) const {
  return std::make_shared<CoreSmartCareEngine>(homeDirectory);
}

}  // namespace sorvik
