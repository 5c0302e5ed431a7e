#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"

#include "SorvikApp/ViewModels/EngineError.h"
#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScannerError.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"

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

class CoreDiskScanEngine final : public DiskScanEngine {
 public:
  explicit CoreDiskScanEngine(const DiskScanSettings& settings)
      : scanner_(settings.largeFileThresholdBytes, settings.maxLargeFiles, settings.maxConcurrency,
                 settings.compactBuildFolders, settings.maxDirectFilesPerFolder, settings.collectDuplicateCandidates,
                 settings.duplicateMinimumBytes) {}
  DiskScanResult scan(const std::string& rootPath, const ScanProgressHandler& onProgress,
                      const vorn::CancellationToken& cancellation) const override {
    return scanner_.scan(rootPath, onProgress, cancellation);
  }
  DiskScanResult scanClusters(const std::string& title, const std::string& rootPath,
                              const std::vector<std::string>& folders, const ScanProgressHandler& onProgress,
                              const vorn::CancellationToken& cancellation) const override {
    return scanner_.scanClusters(title, rootPath, folders, onProgress, cancellation);
  }

 private:
  FastBulkDiskScanner scanner_;
};

}  // namespace

std::shared_ptr<const DiskScanEngine> LinuxWorkspaceEngineFactory::makeDiskScanner(
    const DiskScanSettings& settings) const {
  return std::make_shared<CoreDiskScanEngine>(settings);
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
    const std::string&) const {
  return nullptr;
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
    const std::string&) const {
  return nullptr;
}

}  // namespace sorvik
