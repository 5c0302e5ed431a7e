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
#include "SorvikCore/Models/AppLeftover.h"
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
};

// This build's engines: none of the above yet, so every method gives
// nothing.
class LinuxWorkspaceEngineFactory final : public WorkspaceEngineFactory {
 public:
  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& homeDirectory) const override;
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(
      const std::string& homeDirectory) const override;
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string& homeDirectory) const override;
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& homeDirectory) const override;
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string& homeDirectory) const override;
};

}  // namespace sorvik
