#pragma once
// Fakes of the system-junk, smart-care, application-catalogue and
// application-leftover engines and of the running-applications list, and a
// factory that hands them to a view model made on a WorkspaceTestBed (every
// other engine comes from the bed's own factory). Each engine call records
// itself, waits while its gate is closed, then ends with a cancellation when
// its token is cancelled, with `failure` when set, or with the prepared
// result. Prepare results before the call starts; read the records through
// the gate's accessors.

#include "SorvikApp/ViewModels/RunningApplications.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::testing {

class EngineGate {
 public:
  void close() {
    std::lock_guard guard(lock_);
    closed_ = true;
  }
  void open() {
    {
      std::lock_guard guard(lock_);
      closed_ = false;
    }
    changed_.notify_all();
  }
  // Records the call, then waits while the gate is closed.
  void pass(const std::string& call) const {
    std::unique_lock held(lock_);
    calls_.push_back(call);
    changed_.notify_all();
    changed_.wait(held, [this] { return !closed_; });
  }
  void waitForCalls(size_t count) const {
    std::unique_lock held(lock_);
    changed_.wait(held, [&] { return calls_.size() >= count; });
  }
  std::vector<std::string> calls() const {
    std::lock_guard guard(lock_);
    return calls_;
  }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool closed_ = false;
  mutable std::vector<std::string> calls_;
};

using Failure = std::optional<std::pair<std::string, std::string>>;  // English, Turkish

inline void endCall(const vorn::CancellationToken& cancellation, const Failure& failure) {
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  if (failure) {
    throw EngineError(failure->first, failure->second);
  }
}

class FakeSystemJunkEngine final : public SystemJunkEngine {
 public:
  SystemJunkScanReport scan(const vorn::CancellationToken& cancellation) const override {
    gate.pass("scan");
    endCall(cancellation, failure);
    return *report;
  }
  CleanupOutcome emptyUserTrash(const vorn::CancellationToken&) const override {
    gate.pass("emptyUserTrash");
    return trashOutcome;
  }
  TrashBinScan scanTrashBins(const vorn::CancellationToken&) const override {
    gate.pass("scanTrashBins");
    return {trashBins, trashBinPlaces};
  }
  CleanupOutcome removeVolumeTrashItems(const std::vector<std::string>& paths) const override {
    std::string call = "removeVolumeTrashItems";
    for (const std::string& path : paths) {
      call += " " + path;
    }
    gate.pass(call);
    return volumeTrashOutcome;
  }
  void evictCloudFile(const std::string& path) const override {
    gate.pass("evict " + path);
    endCall({}, evictFailure);
  }

  EngineGate gate;
  std::optional<SystemJunkScanReport> report;
  Failure failure;
  CleanupOutcome trashOutcome;
  std::vector<SystemJunkItem> trashBins;  // the Trash's rows as measured now
  std::vector<UnreadablePlace> trashBinPlaces;  // and what of it could not be read
  CleanupOutcome volumeTrashOutcome;
  Failure evictFailure;
};

// Sends the prepared pillars (each followed by its step), then waits at the
// gate and returns the report.
class FakeSmartCareEngine final : public SmartCareRunEngine {
 public:
  Shared<SmartCareReport> run(const std::optional<std::string>& workspaceFolder,
                              const DevArtifactCacheSelection& caches, vorn::VornLanguage,
                              const PillarProgress& onProgress, const PillarResult& onPillar,
                              const vorn::CancellationToken& cancellation) const override {
    {
      std::lock_guard guard(lock_);
      cachesAsked = caches;
    }
    onProgress(0, 5, "launch");
    int completed = 0;
    for (const SmartCarePillarUpdate& update : pillars) {
      onPillar(update);
      ++completed;
      onProgress(completed, 5, "pillar " + std::to_string(completed));
    }
    gate.pass("run " + workspaceFolder.value_or("-"));
    endCall(cancellation, failure);
    return report;
  }

  EngineGate gate;
  std::vector<SmartCarePillarUpdate> pillars;
  Shared<SmartCareReport> report;
  Failure failure;
  // The tool caches the last run was asked to look at.
  DevArtifactCacheSelection caches() const {
    std::lock_guard guard(lock_);
    return cachesAsked;
  }

 private:
  mutable std::mutex lock_;
  mutable DevArtifactCacheSelection cachesAsked;
};

class FakeApplicationCatalog final : public ApplicationCatalogEngine {
 public:
  Catalog scanCatalog(const vorn::CancellationToken& cancellation) const override {
    gate.pass("catalog");
    endCall(cancellation, failure);
    return catalog;
  }

  EngineGate gate;
  Catalog catalog;
  Failure failure;
};

class FakeAppLeftoverEngine final : public AppLeftoverEngine {
 public:
  AppBundleReport scanLeftovers(const std::string& applicationPath,
                                const vorn::CancellationToken& cancellation) const override {
    gate.pass("leftovers " + applicationPath);
    endCall(cancellation, failure);
    AppBundleReport result = report;
    result.appURL = applicationPath;
    return result;
  }

  EngineGate gate;
  AppBundleReport report;
  Failure failure;
};

// Lists the processes it is given and records the quit requests instead of
// signalling anything. As the real one, a request reaches a process only
// while it is listed and still the application's; one of `refusing` is
// never reached.
class FakeRunningApplications final : public RunningApplications {
 public:
  std::vector<RunningProcess> list() const override { return processes; }
  bool requestQuit(pid_t pid, const ApplicationProcessMatch& application) const override {
    quitRequests.push_back(pid);
    const auto listed = std::find_if(processes.begin(), processes.end(),
                                     [pid](const RunningProcess& process) { return process.pid() == pid; });
    return listed != processes.end() && application.matches(listed->process) && !refusing.contains(pid);
  }

  std::vector<RunningProcess> processes;
  std::set<pid_t> refusing;
  mutable std::vector<pid_t> quitRequests;
};

// A process of `uid` running `executable` (empty: one the kernel does not
// show), called `name`, going by `identifiers`.
inline RunningProcess runningProcess(pid_t pid, uid_t uid, std::string executable, std::string name = {},
                                     std::set<std::string> identifiers = {}) {
  RunningProcess process;
  process.process.pid = pid;
  process.process.executable = std::move(executable);
  process.process.name = std::move(name);
  process.process.identifiers = std::move(identifiers);
  process.uid = uid;
  return process;
}

class FeatureEngineFactory final : public WorkspaceEngineFactory {
 public:
  explicit FeatureEngineFactory(std::shared_ptr<FakeEngineFactory> bed) : bed_(std::move(bed)) {}

  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& home) const override {
    return bed_->makeAppTrashWatch(home);
  }
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(const std::string&) const override {
    return catalog;
  }
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string&) const override {
    return leftovers;
  }
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& home) const override {
    return bed_->makePerformanceEngine(home);
  }
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& home) const override {
    return bed_->makeProtectionEngine(home);
  }
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string&) const override {
    return smartCare;
  }
  std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const override {
    return bed_->makeDevArtifactDetector(workers);
  }
  std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(
      bool skip, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const override {
    return bed_->makeDuplicateFinder(skip, workers, std::move(priority));
  }
  std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const override {
    return bed_->makeSimilarPhotoFinder();
  }
  std::shared_ptr<const SystemJunkEngine> makeSystemJunkEngine(const std::string&, int64_t) const override {
    return junk;
  }
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const override {
    return bed_->makeDiskScanner(settings);
  }
  std::shared_ptr<const ShredEngine> makeShredder(const std::string& home) const override {
    return bed_->makeShredder(home);
  }
  std::shared_ptr<const DockerEngine> makeDockerEngine() const override { return bed_->makeDockerEngine(); }
  std::shared_ptr<const TrashEngine> makeTrashEngine(const std::string& home) const override {
    return bed_->makeTrashEngine(home);
  }

  std::shared_ptr<FakeSystemJunkEngine> junk = std::make_shared<FakeSystemJunkEngine>();
  std::shared_ptr<FakeSmartCareEngine> smartCare = std::make_shared<FakeSmartCareEngine>();
  std::shared_ptr<FakeApplicationCatalog> catalog = std::make_shared<FakeApplicationCatalog>();
  std::shared_ptr<FakeAppLeftoverEngine> leftovers = std::make_shared<FakeAppLeftoverEngine>();

 private:
  std::shared_ptr<FakeEngineFactory> bed_;
};

// A view model on the bed with the feature fakes and the fake process list.
struct FeatureFakes {
  explicit FeatureFakes(WorkspaceTestBed& bed) : factory(std::make_shared<FeatureEngineFactory>(bed.engines)) {}

  std::unique_ptr<CleanWorkspaceViewModel> makeViewModel(WorkspaceTestBed& bed) const {
    WorkspaceServices services = bed.services();
    services.engines = factory;
    services.runningApplications = processes;
    return std::make_unique<CleanWorkspaceViewModel>(services);
  }

  std::shared_ptr<FeatureEngineFactory> factory;
  std::shared_ptr<FakeRunningApplications> processes = std::make_shared<FakeRunningApplications>();
};

// A junk item in a category at a safety level; the name and detail are
// "name <leaf>" and "detail <leaf>".
inline SystemJunkItem junkItem(SystemJunkCategory category, const std::string& path, int64_t size,
                               JunkSafetyLevel safety = JunkSafetyLevel::safe, bool cloud = false) {
  const std::string leaf = path.substr(path.rfind('/') + 1);
  return SystemJunkItem(category, "name " + leaf, "detail " + leaf, path, size, 1, std::nullopt, safety, cloud);
}

inline SystemJunkScanReport junkReport(std::vector<SystemJunkItem> items) {
  return SystemJunkScanReport(std::move(items), 0, vorn::dateFromTimeInterval(1'800'000'000), 1.0);
}

}  // namespace sorvik::testing
