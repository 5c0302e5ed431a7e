#pragma once
// What the workspace's tests run on: the one QCoreApplication of the test
// process, virtual time (a manual scheduler and clock), fakes of the seams
// the view model reaches the platform through, and a test bed that hands a
// view model its services over a temporary home with its own settings file
// and log.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikApp/ViewModels/EngineError.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik::testing {

// Made on first use, on the calling (the test's main) thread, which becomes
// the GUI thread of the test process.
QCoreApplication& workspaceApplication();
// Delivers the calls queued to the GUI thread so far.
void deliverQueuedCalls();

// Actions run when virtual time reaches their due time, in due order (equal
// times in the order they were scheduled). Nothing runs by itself.
class ManualScheduler final : public Scheduler {
 public:
  void after(std::chrono::milliseconds delay, std::stop_token stop, Action action) override;

  std::chrono::milliseconds now() const { return now_; }
  // Runs every action due up to `time` (also those scheduled meanwhile).
  void advanceTo(std::chrono::milliseconds time);
  void advanceBy(std::chrono::milliseconds step) { advanceTo(now_ + step); }
  // Due times of the actions still waiting whose token is not stopped.
  std::vector<std::chrono::milliseconds> pendingDueTimes() const;

 private:
  struct Entry {
    std::stop_token stop;
    Action action;
  };
  std::chrono::milliseconds now_{0};
  std::multimap<std::chrono::milliseconds, Entry> pending_;
};

class ManualClock final : public Clock {
 public:
  vorn::Date now() const override { return now_; }
  void set(vorn::Date time) { now_ = time; }
  void advance(std::chrono::duration<double> step) { now_ += std::chrono::duration_cast<vorn::Date::duration>(step); }

 private:
  vorn::Date now_ = vorn::dateFromTimeInterval(1'800'000'000);
};

// Lists the volumes it is given. A closed gate holds every listing until it
// opens, so a test can act while a refresh is in flight; a held listing
// takes the volumes as they are when it begins and waits for its release.
class FakeVolumeService final : public VolumeService {
 public:
  std::vector<VolumeTelemetry> currentVolumes() const override;

  void setVolumes(std::vector<VolumeTelemetry> volumes);
  void closeGate();
  void openGate();
  void holdNextListing();
  void releaseHeldListing();
  // Listings begun, and listings that have returned.
  int begun() const { return begun_.load(); }
  int listings() const { return listings_.load(); }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<VolumeTelemetry> volumes_;
  bool gateClosed_ = false;
  mutable bool holdNext_ = false;
  mutable bool holding_ = false;
  mutable std::atomic<int> begun_{0};
  mutable std::atomic<int> listings_{0};
};

class FakeFullDiskAccessCheck final : public FullDiskAccessCheck {
 public:
  bool isGranted(const std::string& homeDirectory) const override;

  std::atomic<bool> granted{true};
  mutable std::atomic<int> probes{0};
  mutable std::string lastHome;
};

// Samples that can be told apart without the snapshot type: each sample is a
// distinct address that is never read through.
class FakeMemorySource final : public MemoryTelemetrySource {
 public:
  Shared<MemoryTelemetrySnapshot> currentMemoryTelemetry() const override;

  int samples() const { return samples_.load(); }
  // The number of the sample (from 1), 0 for none or a foreign pointer.
  int sampleNumber(const Shared<MemoryTelemetrySnapshot>& sample) const;

 private:
  // Every sample given, in order: real snapshots (a quarter of 16 GB in
  // use), so that the views can read them.
  mutable std::mutex lock_;
  mutable std::vector<Shared<MemoryTelemetrySnapshot>> issued_;
  mutable std::atomic<int> samples_{0};
};

class FakeAppTrashWatch final : public AppTrashWatch {
 public:
  void start(AlertHandler onAlert) override;
  void stop() override;
  bool isWatching() const override;

  int starts() const;
  int stops() const;
  // Calls the handler of the running watch, as the watcher's thread would.
  void raise(const TrashGuardAlert& alert) const;
  // The handler of the running watch as the watcher's thread takes it to
  // hand an alert over: it may call it while the watch stops, or after.
  AlertHandler takeHandler() const;
  // Called (on the caller's thread) as each start or stop begins, before
  // anything changes: a test sees what was already written by then.
  std::function<void()> onStartOrStop;

 private:
  mutable std::mutex lock_;
  AlertHandler handler_;
  bool watching_ = false;
  int starts_ = 0;
  int stops_ = 0;
};

class FakeLoginItem final : public vorn::LoginItemService {
 public:
  Status status() const override { return status_; }
  std::optional<std::filesystem::path> startedProgram() const override { return startedProgram_; }
  // A change is reported as made when `accepts_`, the status left as it is.
  bool registerItem() override { return accepts_; }
  bool unregisterItem() override { return accepts_; }

  Status status_ = Status::notRegistered;
  bool accepts_ = false;
  std::optional<std::filesystem::path> startedProgram_;
};

// The folder-scan engines of the tests. Each call records its road (for
// example "duplicates.fromCandidates /r"), reports one progress with a
// fraction of 0.5, waits while the gate is closed, then ends with a
// cancellation when its token is cancelled, with `failure` when set, or with
// the prepared result.
class FakeScanEngines final : public DevArtifactEngine, public DuplicateEngine {
 public:
  DevArtifactScanResult detect(const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                               const ScanProgressHandler& onProgress,
                               const vorn::CancellationToken& cancellation) const override;
  DevArtifactScanResult detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                           const ScanProgressHandler& onProgress,
                                           const vorn::CancellationToken& cancellation) const override;
  DuplicateScanResult fromCandidates(DuplicateCandidateList candidates, const DiskNode& scannedTree,
                                     const ScanProgressHandler& onProgress,
                                     const vorn::CancellationToken& cancellation) const override;
  DuplicateScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                   const vorn::CancellationToken& cancellation) const override;
  DuplicateScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                               const vorn::CancellationToken& cancellation) const override;
  SimilarPhotoScanResult similarFromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                                     const vorn::CancellationToken& cancellation) const;
  SimilarPhotoScanResult similarInFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                                                 const vorn::CancellationToken& cancellation) const;

  void closeGate();
  void openGate();
  // Lets the call of this road (as calls() records it) pass the closed gate,
  // now and later, while the others stay held.
  void letThrough(const std::string& call);
  // Blocks until `count` calls have begun.
  void waitForCalls(size_t count) const;
  std::vector<std::string> calls() const;
  // The tool caches asked for by each artefact detection from a tree, in order.
  std::vector<DevArtifactCacheSelection> treeCacheSelections() const;
  // For each duplicate search from candidates, the candidates' paths as they
  // stood when it ended.
  std::vector<std::vector<std::string>> candidatePathsAtEnd() const;

  std::vector<DevArtifactItem> artifacts;
  std::vector<UnreadablePlace> artifactPlaces;  // what the detections say they could not read
  DuplicateScanResult duplicates;
  std::vector<SimilarPhotoGroup> photos;
  SimilarPhotoCounts photoCounts;  // what the searches say they found and compared
  std::vector<UnreadablePlace> photoPlaces;  // and could not read
  std::optional<std::pair<std::string, std::string>> failure;  // English, Turkish
  mutable std::atomic<int64_t> lastWorkers{0};
  mutable std::atomic<bool> lastSkipBuildArtifacts{false};
  // The priority the last duplicate finder was given (none for a search the
  // user started).
  mutable std::mutex lastPriorityLock;
  mutable std::shared_ptr<vorn::WorkPriority> lastPriority;

 private:
  void pass(const std::string& call, const ScanProgressHandler& onProgress,
            const vorn::CancellationToken& cancellation) const;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool gateClosed_ = false;
  mutable std::vector<std::string> calls_;
  std::set<std::string> letThrough_;
  mutable std::vector<DevArtifactCacheSelection> treeCacheSelections_;
  mutable std::vector<std::vector<std::string>> candidatePathsAtEnd_;
};

// The disk scanner of the tests. Each call records its road ("scan /r", or
// "clusters <title> <root> <folder>,<folder>"), reports one progress with a
// fraction of 0.5, waits while its own gate is closed, then ends with a
// cancellation when its token is cancelled, with `failure` when set, or with
// `resultFor`'s answer (by default one folder of 1000 bytes per call, at the
// root path, lasting 1.25 seconds).
class FakeDiskScanner final : public DiskScanEngine {
 public:
  using ResultFor = std::function<DiskScanResult(const std::string& title, const std::string& rootPath,
                                                 const std::vector<std::string>& folders)>;

  DiskScanResult scan(const std::string& rootPath, const ScanProgressHandler& onProgress,
                      const vorn::CancellationToken& cancellation) const override;
  DiskScanResult scanClusters(const std::string& title, const std::string& rootPath,
                              const std::vector<std::string>& folders, const ScanProgressHandler& onProgress,
                              const vorn::CancellationToken& cancellation) const override;

  void closeGate();
  void openGate();
  // Blocks until `count` calls have begun.
  void waitForCalls(size_t count) const;
  std::vector<std::string> calls() const;
  // The settings of the scanner made last.
  DiskScanSettings lastSettings() const;
  void recordSettings(const DiskScanSettings& settings) const;

  ResultFor resultFor;
  std::optional<std::pair<std::string, std::string>> failure;  // English, Turkish

 private:
  DiskScanResult pass(const std::string& call, const std::string& title, const std::string& rootPath,
                      const std::vector<std::string>& folders, const ScanProgressHandler& onProgress,
                      const vorn::CancellationToken& cancellation) const;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool gateClosed_ = false;
  mutable std::vector<std::string> calls_;
  mutable DiskScanSettings settings_;
};

// The feature engines of the tests: performance, protection, the shredder
// and Docker. Each call records itself ("audit", "maintenance flushDNSCache",
// "agent <label> on", "running", "protection tr", "shred <urls…>
// dod3Pass unlock", "docker.inspect", "docker.prune buildCache"), waits while
// the gate is closed (except "running", asked on the GUI thread), then
// gives what the test prepared (before the call) or
// throws the prepared failure where the call may fail. A maintenance chore
// without a prepared result succeeds with "<kind> done" ("<kind> tamam" in
// Turkish).
class FakeFeatureEngines final : public PerformanceEngine,
                                 public ProtectionEngine,
                                 public ShredEngine,
                                 public DockerEngine {
 public:
  using Failure = std::optional<std::pair<std::string, std::string>>;  // English, Turkish

  Shared<PerformanceAuditReport> audit(const vorn::CancellationToken& cancellation) const override;
  Shared<MaintenanceTaskResult> runMaintenanceTask(MaintenanceTaskKind kind,
                                                   const vorn::CancellationToken& cancellation) const override;
  void setUserAgentEnabled(const StartupAgentItem& item, bool enabled) const override;
  std::set<std::string> runningBundleIDs() const override;
  Shared<ProtectionScanReport> scan(vorn::VornLanguage language, const std::set<std::string>& runningBundleIDs,
                                    const vorn::CancellationToken& cancellation) const override;
  ShredOutcome shred(const std::vector<std::string>& urls, ShredPassMode mode, bool forceUnlockImmutable,
                     const vorn::CancellationToken& cancellation) const override;
  DockerDiskReport inspect(const vorn::CancellationToken& cancellation) const override;
  void prune(DockerPruneTarget target, const vorn::CancellationToken& cancellation) const override;

  void closeGate();
  void openGate();
  // Blocks until `count` calls have begun.
  void waitForCalls(size_t count) const;
  std::vector<std::string> calls() const;

  Shared<PerformanceAuditReport> auditReport;
  Failure auditFailure;
  bool auditStopped = false;  // the audit ends as its job's stop ends it
  Shared<MaintenanceTaskResult> maintenanceResult;
  Failure agentFailure;
  std::set<std::string> running;
  Shared<ProtectionScanReport> protectionReport;
  Failure protectionFailure;
  ShredOutcome shredOutcome;
  DockerDiskReport dockerReport;
  Failure pruneFailure;

 private:
  void pass(const std::string& call) const;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool gateClosed_ = false;
  mutable std::vector<std::string> calls_;
};

// The Trash of the tests: the real one of the home it is made for (the
// safe Trash executor moves real files of the temporary home), with a gate
// that holds restores once closed, so that a test can end a move to the
// Trash while a restore runs, and one that holds moves, so that a test can
// act while a move runs and other work comes back.
class FakeTrashGate {
 public:
  void closeRestoreGate();
  void openRestoreGate();
  // Blocks until `count` restores have begun.
  void waitForRestores(size_t count) const;
  // Records a restore, then waits while the gate is closed.
  void passRestore() const;
  void closeMoveGate();
  void openMoveGate();
  // Waits while the move gate is closed.
  void passMove() const;
  // Once closed, a move waits after each batch of moves it has ended (and
  // handed on) until the gate opens: a test can act between two batches.
  void closeBatchGate();
  void openBatchGate();
  // Blocks until `count` batches of moves have ended.
  void waitForBatches(size_t count) const;
  // Records an ended batch, then waits while the batch gate is closed.
  void passBatch() const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool closed_ = false;
  bool movesClosed_ = false;
  bool batchesClosed_ = false;
  mutable size_t restores_ = 0;
  mutable size_t batches_ = 0;
};

// The dialogs answer with what the test prepared and keep what they were
// asked; the file manager keeps what it was asked to show.
class FakeFilePicker final : public FilePicker {
 public:
  std::vector<std::string> chooseItems(const OpenPanelRequest& request) override;
  std::optional<std::string> chooseSaveLocation(const SavePanelRequest& request) override;

  std::vector<std::string> chosenItems;
  std::optional<std::string> saveLocation;
  std::vector<OpenPanelRequest> openRequests;
  std::vector<SavePanelRequest> saveRequests;
};

// Records what it was asked to show; each request is told `shows` (with
// false, nothing could show it: no file manager, no xdg-open).
class FakeFileManager final : public vorn::FileManager {
 public:
  void showItem(const std::filesystem::path& item, Outcome outcome) override {
    shownItems.push_back(item);
    outcome(shows);
  }
  void openFolder(const std::filesystem::path& folder, Outcome outcome) override {
    openedFolders.push_back(folder);
    outcome(shows);
  }

  std::vector<std::filesystem::path> shownItems;
  std::vector<std::filesystem::path> openedFolders;
  bool shows = true;
};

// Records what it was asked to start; answers with `starts`, and with
// `hasSettings` whether there is a settings application.
class FakeApplicationLauncher final : public vorn::ApplicationLauncher {
 public:
  bool openDesktopEntry(const std::filesystem::path& entry) override {
    openedEntries.push_back(entry);
    return starts;
  }
  bool openSettingsPanel(std::string_view panel) override {
    openedPanels.emplace_back(panel);
    return starts;
  }
  bool hasSettingsApplication() const override { return hasSettings; }

  bool starts = true;
  bool hasSettings = true;
  std::vector<std::filesystem::path> openedEntries;
  std::vector<std::string> openedPanels;
};

// Gives out the Trash watch it holds (once), the fake scan and feature
// engines, the gated real Trash, and no other engine.
class FakeEngineFactory final : public WorkspaceEngineFactory {
 public:
  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& homeDirectory) const override;
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(const std::string&) const override {
    return nullptr;
  }
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string&) const override { return nullptr; }
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string&) const override {
    return features;
  }
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string&) const override { return features; }
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string&) const override { return nullptr; }
  std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const override;
  std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(
      bool skipBuildArtifacts, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const override;
  std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const override;
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const override;
  std::shared_ptr<const ShredEngine> makeShredder(const std::string&) const override { return features; }
  std::shared_ptr<const DockerEngine> makeDockerEngine() const override { return features; }
  std::shared_ptr<const TrashEngine> makeTrashEngine(const std::string& homeDirectory) const override;

  std::shared_ptr<FakeTrashGate> trash = std::make_shared<FakeTrashGate>();
  std::shared_ptr<FakeScanEngines> scans = std::make_shared<FakeScanEngines>();
  std::shared_ptr<FakeDiskScanner> disk = std::make_shared<FakeDiskScanner>();
  std::shared_ptr<FakeFeatureEngines> features = std::make_shared<FakeFeatureEngines>();

  // Null after the view model took it; the view model owns it then.
  mutable std::unique_ptr<FakeAppTrashWatch> watch = std::make_unique<FakeAppTrashWatch>();
  mutable std::string homeAskedFor;
};

// A home in a temporary folder with its own settings file, stores and log;
// the fakes above; real work queues. HOME and the XDG folders point into the
// temporary folder while the bed exists, so the Linux paths land there too.
class WorkspaceTestBed {
 public:
  WorkspaceTestBed();
  WorkspaceTestBed(const WorkspaceTestBed&) = delete;
  WorkspaceTestBed& operator=(const WorkspaceTestBed&) = delete;
  ~WorkspaceTestBed();

  const std::filesystem::path& home() const { return home_; }
  // "<config home>/Velmora/Sorvik/settings.json", read when the view model is
  // made (write it before).
  std::filesystem::path settingsFile() const;
  void writeSettings(const nlohmann::json& values) const;

  WorkspaceServices services();
  std::unique_ptr<CleanWorkspaceViewModel> makeViewModel();

  // Waits for every job on the work queues, then delivers their way back,
  // again while that delivery asked for more stored writes (the end of a
  // scan that starts another pass is delivered once: a test sees between).
  void finishWork();
  // Delivers the way back until `condition` holds (fails the test after ten
  // seconds): for a test that keeps one job held while others end.
  static void deliverUntil(const std::function<bool()>& condition);
  // Delivers the workers' results until the Trash request being screened
  // (on a worker) is published, refused with its toast, or dropped as
  // stale; the rest of the work in flight is delivered as it comes, not
  // awaited, and the views' refreshes are left queued.
  static void awaitTrashRequest(const CleanWorkspaceViewModel& viewModel);
  // The log's lines, oldest first.
  std::vector<vorn::VornLogEntry> logLines() const;

  TemporaryFolder folder;
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<FakeVolumeService> volumes = std::make_shared<FakeVolumeService>();
  std::shared_ptr<FakeFullDiskAccessCheck> fullDiskAccess = std::make_shared<FakeFullDiskAccessCheck>();
  std::shared_ptr<FakeMemorySource> memory = std::make_shared<FakeMemorySource>();
  std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
  std::shared_ptr<FakeEngineFactory> engines = std::make_shared<FakeEngineFactory>();
  std::shared_ptr<WorkQueues> workQueues = std::make_shared<WorkQueues>(2, 2);
  std::shared_ptr<FakeFeatureEngines> features = engines->features;
  std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
  std::shared_ptr<FakeFileManager> fileManager = std::make_shared<FakeFileManager>();
  std::shared_ptr<FakeApplicationLauncher> launcher = std::make_shared<FakeApplicationLauncher>();
  // A bundle without version information unless a test fills it.
  vorn::VornBundle bundle;
  // The watch the view model holds (owned by it once made).
  FakeAppTrashWatch* watch = engines->watch.get();

 private:
  std::filesystem::path home_;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
  std::shared_ptr<vorn::VornUserDefaults> settings_;
  std::shared_ptr<vorn::VornAppLogger> logger_;
};

// The text (in the view model's language) and error flag of the toast shown,
// if any (a toast's own id left out, so that a test can name the one it
// expects).
using ShownToast = std::pair<std::string, bool>;
std::optional<ShownToast> toastShown(const CleanWorkspaceViewModel& viewModel);

// Counts the objectWillChange() signals of one observable object.
class ChangeCounter {
 public:
  explicit ChangeCounter(ObservableObject& object);
  ~ChangeCounter();
  ChangeCounter(const ChangeCounter&) = delete;
  ChangeCounter& operator=(const ChangeCounter&) = delete;

  int count() const { return count_; }
  void reset() { count_ = 0; }

 private:
  QMetaObject::Connection connection_;
  int count_ = 0;
};

}  // namespace sorvik::testing
