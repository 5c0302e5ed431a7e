/*
 * Drives the workspace's view model in tests, with fakes whose timing the test decides. The bed
 * points the environment into a temporary home, hands one set of shared fakes to the view models
 * it makes, and settles background work by waiting for the work queues and then delivering the
 * posted Qt events. The gated fakes guard their state with a mutex and hold a call on a condition
 * variable until its gate opens. A test closes a gate, starts the work, waits until the call is
 * seen, checks the state in between and opens the gate. The gate has to be open before the queues
 * are waited for.
 */
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include "SorvikApp/ViewModels/WayBack.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/StartupAgentItem.h"
#include "VornKit/System/VornLogEntry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <sstream>
#include <utility>

namespace sorvik::testing {

// Qt allows one application object per process. The first call settles which one is used and keeps
// the pointer, so an application made by a test has to outlive later calls. One made here is left
// alive until the process ends.
QCoreApplication& workspaceApplication() {
  // Qt keeps references to the argument count and array for the application's whole life, so they
  // are static and not locals.
  static int argc = 1;
  static char name[] = "SorvikWorkspaceTests";
  static char* argv[] = {name, nullptr};
  // The interface's tests make a QApplication first; the workspace runs on it.
  static QCoreApplication* application =
      QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *application;
}

// Stands in for a running event loop. It delivers only to objects living in the calling thread, so
// it belongs on the thread that owns the view models.
void deliverQueuedCalls() {
  workspaceApplication();
  QCoreApplication::sendPostedEvents();
}

// Nothing runs here. The action waits in the list, keyed by its due time on the manual clock,
// until advanceTo passes that time.
void ManualScheduler::after(std::chrono::milliseconds delay, std::stop_token stop, Action action) {
  pending_.emplace(now_ + delay, Entry{std::move(stop), std::move(action)});
}

// Runs what falls due up to the given time, including actions scheduled along the way. If an
// action due at 100 ms schedules another after 100 ms, advanceTo(250) runs them at 100 and 200 and
// leaves the clock at 250.
void ManualScheduler::advanceTo(std::chrono::milliseconds time) {
  while (!pending_.empty() && pending_.begin()->first <= time) {
    auto next = pending_.begin();
    // The clock shows the action's own due time while it runs, so a delay it asks for counts from
    // there and not from the final time.
    now_ = next->first;
    Entry entry = std::move(next->second);
    // Taken out before it runs, because the action may itself schedule more or advance the clock
    // and so change the list.
    pending_.erase(next);
    // A stop is looked at when the action falls due; a stopped one is dropped without running.
    if (!entry.stop.stop_requested()) {
      entry.action();
    }
  }
  // Keeps the clock from going back when a time already passed is given.
  now_ = std::max(now_, time);
}

// Stopped actions stay in the list until their time comes, so they are skipped here to show what
// would still run.
std::vector<std::chrono::milliseconds> ManualScheduler::pendingDueTimes() const {
  std::vector<std::chrono::milliseconds> times;
  for (const auto& [due, entry] : pending_) {
    if (!entry.stop.stop_requested()) {
      times.push_back(due);
    }
  }
  return times;
}

// Can be held in two ways. A closed gate holds the call and then gives the list as it is after
// opening; holdNextListing holds one call that has already read its list. One counter rises on
// entry and the other on return, so a test can see that a call is still inside.
std::vector<VolumeTelemetry> FakeVolumeService::currentVolumes() const {
  std::unique_lock guard(lock_);
  begun_.fetch_add(1);
  changed_.notify_all();
  if (holdNext_) {
    // Used up by this call, so a second listing that starts meanwhile is not held by it and can
    // finish first.
    holdNext_ = false;
    holding_ = true;
    // Copied before the wait, so a setVolumes during the hold does not reach it. This is how an
    // outdated listing is made to arrive after a newer one.
    std::vector<VolumeTelemetry> snapshot = volumes_;
    changed_.wait(guard, [this] { return !holding_; });
    listings_.fetch_add(1);
    return snapshot;
  }
  changed_.wait(guard, [this] { return !gateClosed_; });
  listings_.fetch_add(1);
  return volumes_;
}

// Wakes nobody. A call waiting at the closed gate returns this new list once the gate opens.
void FakeVolumeService::setVolumes(std::vector<VolumeTelemetry> volumes) {
  std::lock_guard guard(lock_);
  volumes_ = std::move(volumes);
}

void FakeVolumeService::closeGate() {
  std::lock_guard guard(lock_);
  gateClosed_ = true;
}

// The lock is given up before the notification, so a woken thread can take it straight away. The
// other gates open in the same way.
void FakeVolumeService::openGate() {
  {
    std::lock_guard guard(lock_);
    gateClosed_ = false;
  }
  changed_.notify_all();
}

void FakeVolumeService::holdNextListing() {
  std::lock_guard guard(lock_);
  holdNext_ = true;
}

// Lets go a listing that is already held. One merely armed by holdNextListing is still held when
// it begins, so a test first makes sure the call has started.
void FakeVolumeService::releaseHeldListing() {
  {
    std::lock_guard guard(lock_);
    holding_ = false;
  }
  changed_.notify_all();
}

// Answers with the flag's present value whichever home is asked about, so a test can grant access
// between two probes.
bool FakeFullDiskAccessCheck::isGranted(const std::string& homeDirectory) const {
  probes.fetch_add(1);
  lastHome = homeDirectory;
  return granted.load();
}

// Each call makes a new object with the same figures, so samples are told apart by identity.
// Keeping them in the list also stops an address from being used again for a later sample.
Shared<MemoryTelemetrySnapshot> FakeMemorySource::currentMemoryTelemetry() const {
  auto sample = std::make_shared<const MemoryTelemetrySnapshot>(16'000'000'000, 4'000'000'000, 0, 0, 0,
                                                                12'000'000'000, 0, 0, MemoryPressureLevel::nominal,
                                                                vorn::dateFromTimeInterval(0));
  std::lock_guard guard(lock_);
  issued_.push_back(sample);
  samples_.store(static_cast<int>(issued_.size()));
  return sample;
}

// Compares pointers, not figures. The number counts from 1 in order of issue, and 0 means that the
// sample did not come from this source.
int FakeMemorySource::sampleNumber(const Shared<MemoryTelemetrySnapshot>& sample) const {
  std::lock_guard guard(lock_);
  for (size_t index = 0; index < issued_.size(); ++index) {
    if (issued_[index] == sample) {
      return static_cast<int>(index) + 1;
    }
  }
  return 0;
}

// The hook runs before the lock is taken, so it may ask isWatching or starts without blocking
// itself, and it still sees the state from before the change. The same holds in stop.
void FakeAppTrashWatch::start(AlertHandler onAlert) {
  if (onStartOrStop) {
    onStartOrStop();
  }
  std::lock_guard guard(lock_);
  handler_ = std::move(onAlert);
  watching_ = true;
  ++starts_;
}

void FakeAppTrashWatch::stop() {
  if (onStartOrStop) {
    onStartOrStop();
  }
  std::lock_guard guard(lock_);
  handler_ = nullptr;
  watching_ = false;
  // Counted whether or not the watch was running, so a needless stop shows up in a test.
  ++stops_;
}

bool FakeAppTrashWatch::isWatching() const {
  std::lock_guard guard(lock_);
  return watching_;
}

int FakeAppTrashWatch::starts() const {
  std::lock_guard guard(lock_);
  return starts_;
}

int FakeAppTrashWatch::stops() const {
  std::lock_guard guard(lock_);
  return stops_;
}

// The handler is copied under the lock and called without it, so it may start or stop this watch
// in turn. After a stop there is no handler and nothing happens.
void FakeAppTrashWatch::raise(const TrashGuardAlert& alert) const {
  if (const AlertHandler handler = takeHandler()) {
    handler(alert);
  }
}

FakeAppTrashWatch::AlertHandler FakeAppTrashWatch::takeHandler() const {
  std::lock_guard guard(lock_);
  return handler_;
}

// Gives the prepared watch away. A second request gets null unless the test has put a new watch in
// its place.
std::unique_ptr<AppTrashWatch> FakeEngineFactory::makeAppTrashWatch(const std::string& homeDirectory) const {
  homeAskedFor = homeDirectory;
  return std::move(watch);
}

WorkspaceTestBed::WorkspaceTestBed() : home_(folder.makeFolder("home")) {
  workspaceApplication();
  // The XDG variables are set as well as HOME, because they take precedence where the machine
  // running the tests defines them, and would lead out of the temporary home.
  environment_.push_back(std::make_unique<ScopedEnvironment>("HOME", home_.native()));
  environment_.push_back(std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", (home_ / ".config").native()));
  environment_.push_back(std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", (home_ / ".local/share").native()));
  environment_.push_back(std::make_unique<ScopedEnvironment>("XDG_CACHE_HOME", (home_ / ".cache").native()));
  vorn::VornAppLogger::Services quiet;  // no system log, no file manager
  // The log goes under the same Velmora folder that the hostile homes leave out of their
  // comparisons, so logging does not disturb the figures.
  logger_ = std::make_shared<vorn::VornAppLogger>(
      "Sorvik", home_ / ".local/share/Velmora/Sorvik/logs", vorn::VornAppLogger::sharedMaxFileBytes,
      vorn::VornAppLogger::sharedMaxRotatedFiles, vorn::VornAppLogger::VersionProvider{}, quiet);
}

// The gates open first, because waiting for the queues would not end while a job is held at one.
// Results are delivered last, while the bed's members still exist. The gates of the scans, the
// disk scanner and the Trash are not opened here, so a test that closes one opens it itself.
WorkspaceTestBed::~WorkspaceTestBed() {
  volumes->openGate();
  volumes->releaseHeldListing();
  features->openGate();
  workQueues->waitForDone();
  deliverQueuedCalls();
}

std::filesystem::path WorkspaceTestBed::settingsFile() const { return home_ / ".config/Velmora/Sorvik/settings.json"; }

void WorkspaceTestBed::writeSettings(const nlohmann::json& values) const {
  std::filesystem::create_directories(settingsFile().parent_path());
  // The stream is a temporary and closes at the end of the statement, so the file is complete when
  // this returns.
  std::ofstream(settingsFile()) << values.dump(2);
}

// The settings object is made at the first call, which lets a test write the settings file
// beforehand. Later calls share it and the fakes, so a second view model starts from what the
// first one stored, as after a relaunch.
WorkspaceServices WorkspaceTestBed::services() {
  if (!settings_) {
    settings_ = std::make_shared<vorn::VornUserDefaults>(settingsFile());
  }
  WorkspaceServices services;
  services.settings = settings_;
  services.logger = logger_;
  services.bundle = bundle;
  services.paths = std::make_shared<LinuxPlatformPaths>();
  services.loginItem = loginItem;
  services.fullDiskAccess = fullDiskAccess;
  services.volumes = volumes;
  services.memory = memory;
  services.engines = engines;
  services.clock = clock;
  services.scheduler = scheduler;
  services.workQueues = workQueues;
  services.filePicker = filePicker;
  services.fileManager = fileManager;
  services.applicationLauncher = launcher;
  return services;
}

std::unique_ptr<CleanWorkspaceViewModel> WorkspaceTestBed::makeViewModel() {
  return std::make_unique<CleanWorkspaceViewModel>(services());
}

void WorkspaceTestBed::finishWork() {
  // A way back may ask for a stored write (a cleanup's end records it in
  // the history): until a delivery asks for none.
  uint64_t given = 0;
  // The count is read before the wait, so a job asked for during delivery is noticed. If it reads
  // 5 and a delivery adds a sixth job, the comparison sees 6 and goes round again; the next pass
  // finds 6 both times and ends.
  do {
    given = workQueues->inOrderJobsGiven();
    workQueues->waitForDone();
    deliverQueuedCalls();
  } while (workQueues->inOrderJobsGiven() != given);
}

// For states reached while work is still running or held at a gate, where finishWork would not
// return. It has to run on the thread that receives the results.
void WorkspaceTestBed::deliverUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    deliverQueuedCalls();
    if (condition()) {
      return;
    }
    // Checked after the condition, so a condition that comes true in the last round still counts.
    // The failure is recorded and the test goes on, so a caller may still run its later checks.
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the condition never came true";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WorkspaceTestBed::awaitTrashRequest(const CleanWorkspaceViewModel& viewModel) {
  // Only the workers' results are delivered: a view's refresh that the
  // request asks for still waits, as after a request judged at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    // Restricted to one receiver and one event type; other posted events stay queued for a later
    // delivery.
    QCoreApplication::sendPostedEvents(&WayBackInbox::instance(), WayBackParcel::eventType());
    if (!viewModel.isScreeningTrashRequest()) {
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the Trash request was never screened";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Reads the file afresh at each call. Lines that do not decode are left out, and a log not yet
// written gives an empty list.
std::vector<vorn::VornLogEntry> WorkspaceTestBed::logLines() const {
  std::vector<vorn::VornLogEntry> lines;
  std::ifstream file(logger_->currentLogFileURL());
  std::string line;
  while (std::getline(file, line)) {
    if (auto entry = vorn::VornLogEntry::decodeLine(line)) {
      lines.push_back(std::move(*entry));
    }
  }
  return lines;
}

// The connection has no receiver object, so the count rises directly in the thread that emits the
// signal. The lambda holds this counter's address, so the counter must stay where it is while
// connected.
ChangeCounter::ChangeCounter(ObservableObject& object)
    : connection_(QObject::connect(&object, &ObservableObject::objectWillChange, [this] { ++count_; })) {}

// Without this, a signal sent after the counter is gone would write to its old memory.
ChangeCounter::~ChangeCounter() { QObject::disconnect(connection_); }

}  // namespace sorvik::testing

namespace sorvik::testing {

namespace {

// The similar-photo face of the fake, under names of its own.
class FakeSimilarPhotoEngine final : public SimilarPhotoEngine {
 public:
  // The photo engine's methods have the same names and parameters as the duplicate finder's and
  // differ only in what they return, which one class cannot override both ways. This adapter
  // forwards them to the renamed methods of the shared fake.
  explicit FakeSimilarPhotoEngine(std::shared_ptr<FakeScanEngines> engines) : engines_(std::move(engines)) {}
  SimilarPhotoScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                      const vorn::CancellationToken& cancellation) const override {
    return engines_->similarFromDiskTree(root, onProgress, cancellation);
  }
  SimilarPhotoScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                                  const vorn::CancellationToken& cancellation) const override {
    return engines_->similarInFolder(folder, onProgress, cancellation);
  }

 private:
  std::shared_ptr<FakeScanEngines> engines_;
};

}  // namespace

// The common path of the scan calls: report progress, record the call, wait at the gate, then
// throw or let the caller return its prepared result. Cancellation is looked at after the gate, so
// a test can cancel a scan it is holding, and it wins over a prepared failure.
void FakeScanEngines::pass(const std::string& call, const ScanProgressHandler& onProgress,
                           const vorn::CancellationToken& cancellation) const {
  // The report goes first, so a test that has seen the call has its report
  // queued too.
  if (onProgress) {
    ScanProgress progress;
    progress.currentPath = call;
    progress.fractionCompleted = 0.5;
    onProgress(progress);
  }
  {
    std::lock_guard guard(lock_);
    // Recorded before the wait, so waitForCalls can return while this call is still held.
    calls_.push_back(call);
  }
  changed_.notify_all();
  std::unique_lock held(lock_);
  // A call named in the set passes a closed gate, so one scan can finish while others stay held.
  // The whole text has to match, folder included.
  changed_.wait(held, [&] { return !gateClosed_ || letThrough_.contains(call); });
  held.unlock();
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  if (failure) {
    throw EngineError(failure->first, failure->second);
  }
}

DevArtifactScanResult FakeScanEngines::detect(const std::vector<std::string>& roots, const DevArtifactCacheSelection&,
                                              const ScanProgressHandler& onProgress,
                                              const vorn::CancellationToken& cancellation) const {
  // The roots are appended in the order given: /a and /b make "dev.detect /a /b".
  std::string call = "dev.detect";
  for (const std::string& root : roots) {
    call += " " + root;
  }
  pass(call, onProgress, cancellation);
  return {artifacts, artifactPlaces};
}

DevArtifactScanResult FakeScanEngines::detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                                          const ScanProgressHandler& onProgress,
                                                          const vorn::CancellationToken& cancellation) const {
  {
    std::lock_guard guard(lock_);
    // Stored before the gate, so the selection can be read as soon as the call has been seen.
    treeCacheSelections_.push_back(caches);
  }
  pass("dev.fromDiskTree " + root.path(), onProgress, cancellation);
  return {artifacts, artifactPlaces};
}

DuplicateScanResult FakeScanEngines::fromCandidates(DuplicateCandidateList candidates, const DiskNode& scannedTree,
                                                    const ScanProgressHandler& onProgress,
                                                    const vorn::CancellationToken& cancellation) const {
  pass("duplicates.fromCandidates " + scannedTree.path(), onProgress, cancellation);
  // Read after the gate, so the paths show what the list holds when the scan is let go. A
  // cancelled or failed scan has already thrown and adds no entry.
  std::vector<std::string> paths;
  for (const IndexedDuplicateCandidate& candidate : candidates) {
    paths.push_back(candidate.path);
  }
  std::lock_guard guard(lock_);
  candidatePathsAtEnd_.push_back(std::move(paths));
  return duplicates;
}

std::vector<std::vector<std::string>> FakeScanEngines::candidatePathsAtEnd() const {
  std::lock_guard guard(lock_);
  return candidatePathsAtEnd_;
}

DuplicateScanResult FakeScanEngines::fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                                  const vorn::CancellationToken& cancellation) const {
  pass("duplicates.fromDiskTree " + root.path(), onProgress, cancellation);
  return duplicates;
}

DuplicateScanResult FakeScanEngines::inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                                              const vorn::CancellationToken& cancellation) const {
  pass("duplicates.inFolder " + folder, onProgress, cancellation);
  return duplicates;
}

SimilarPhotoScanResult FakeScanEngines::similarFromDiskTree(const DiskNode& root,
                                                            const ScanProgressHandler& onProgress,
                                                            const vorn::CancellationToken& cancellation) const {
  // The photos prefix keeps these apart from the duplicate scans, which are recorded in the same
  // list.
  pass("photos.fromDiskTree " + root.path(), onProgress, cancellation);
  return {photos, photoCounts, photoPlaces};
}

SimilarPhotoScanResult FakeScanEngines::similarInFolder(const std::string& folder,
                                                        const ScanProgressHandler& onProgress,
                                                        const vorn::CancellationToken& cancellation) const {
  pass("photos.inFolder " + folder, onProgress, cancellation);
  return {photos, photoCounts, photoPlaces};
}

void FakeScanEngines::closeGate() {
  std::lock_guard guard(lock_);
  gateClosed_ = true;
}

void FakeScanEngines::openGate() {
  {
    std::lock_guard guard(lock_);
    gateClosed_ = false;
  }
  changed_.notify_all();
}

// May be called before or after the scan arrives. The text stays in the set, so later calls with
// the same text pass as well.
void FakeScanEngines::letThrough(const std::string& call) {
  {
    std::lock_guard guard(lock_);
    letThrough_.insert(call);
  }
  changed_.notify_all();
}

// The count is the total since the fake was made, not of new calls, and there is no time limit.
void FakeScanEngines::waitForCalls(size_t count) const {
  std::unique_lock held(lock_);
  changed_.wait(held, [&] { return calls_.size() >= count; });
}

std::vector<std::string> FakeScanEngines::calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

std::vector<DevArtifactCacheSelection> FakeScanEngines::treeCacheSelections() const {
  std::lock_guard guard(lock_);
  return treeCacheSelections_;
}

// Hands out the one shared fake whatever is asked for, so calls made through different engines end
// up in one list. The settings are merely noted for the test.
std::shared_ptr<const DevArtifactEngine> FakeEngineFactory::makeDevArtifactDetector(int64_t workers) const {
  scans->lastWorkers = workers;
  return scans;
}

std::shared_ptr<const DuplicateEngine> FakeEngineFactory::makeDuplicateFinder(
    bool skipBuildArtifacts, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const {
  scans->lastWorkers = workers;
  scans->lastSkipBuildArtifacts = skipBuildArtifacts;
  {
    // Replacing a shared pointer while another thread reads it is a data race, hence a lock of its
    // own around this field.
    const std::lock_guard lock(scans->lastPriorityLock);
    scans->lastPriority = std::move(priority);
  }
  return scans;
}

std::shared_ptr<const SimilarPhotoEngine> FakeEngineFactory::makeSimilarPhotoFinder() const {
  return std::make_shared<FakeSimilarPhotoEngine>(scans);
}

// ---- Feature engines, dialogs and the file manager ----

void FakeFeatureEngines::pass(const std::string& call) const {
  std::unique_lock held(lock_);
  calls_.push_back(call);
  changed_.notify_all();
  changed_.wait(held, [&] { return !gateClosed_; });
}

namespace {

void throwIf(const FakeFeatureEngines::Failure& failure) {
  if (failure) {
    throw EngineError(failure->first, failure->second);
  }
}

}  // namespace

Shared<PerformanceAuditReport> FakeFeatureEngines::audit(const vorn::CancellationToken&) const {
  pass("audit");
  // The token is ignored, so a test plays a cancelled audit by setting this flag. It comes before
  // a prepared failure.
  if (auditStopped) {
    throw vorn::CancellationError{};
  }
  throwIf(auditFailure);
  return auditReport;
}

Shared<MaintenanceTaskResult> FakeFeatureEngines::runMaintenanceTask(MaintenanceTaskKind kind,
                                                                     const vorn::CancellationToken&) const {
  const std::string name(rawValue(kind));
  pass("maintenance " + name);
  // A prepared result is returned as it is, whichever task was asked for. Otherwise a success for
  // this kind is made up, with its message in two texts.
  if (maintenanceResult) {
    return maintenanceResult;
  }
  return std::make_shared<const MaintenanceTaskResult>(
      MaintenanceTaskResult{"id", kind, true, {name + " done", name + " tamam"}, "", vorn::Date{}});
}

void FakeFeatureEngines::setUserAgentEnabled(const StartupAgentItem& item, bool enabled) const {
  pass("agent " + item.label + (enabled ? " on" : " off"));
  throwIf(agentFailure);
}

std::set<std::string> FakeFeatureEngines::runningBundleIDs() const {
  // Asked on the GUI thread: recorded, never held at the gate.
  std::lock_guard guard(lock_);
  // Held at the gate, this call would block the very thread that has to open it. It still counts
  // towards waitForCalls.
  calls_.push_back("running");
  changed_.notify_all();
  return running;
}

Shared<ProtectionScanReport> FakeFeatureEngines::scan(vorn::VornLanguage language, const std::set<std::string>&,
                                                      const vorn::CancellationToken&) const {
  pass("protection " + std::string(language.rawValue()));
  throwIf(protectionFailure);
  return protectionReport;
}

// Touches no file; it records the request and returns the prepared outcome. Paths come first, then
// the mode, then whether locks may be lifted, so two paths without unlocking give "shred /a /b",
// the mode and "keep-locks".
ShredOutcome FakeFeatureEngines::shred(const std::vector<std::string>& urls, ShredPassMode mode,
                                       bool forceUnlockImmutable, const vorn::CancellationToken&) const {
  std::string call = "shred";
  for (const std::string& url : urls) {
    call += " " + url;
  }
  pass(call + " " + std::string(rawValue(mode)) + (forceUnlockImmutable ? " unlock" : " keep-locks"));
  return shredOutcome;
}

DockerDiskReport FakeFeatureEngines::inspect(const vorn::CancellationToken&) const {
  pass("docker.inspect");
  return dockerReport;
}

void FakeFeatureEngines::prune(DockerPruneTarget target, const vorn::CancellationToken&) const {
  pass("docker.prune " + std::string(rawValue(target)));
  // Thrown after the gate, so a test can look at the running state before the failure arrives.
  throwIf(pruneFailure);
}

void FakeFeatureEngines::closeGate() {
  std::lock_guard guard(lock_);
  gateClosed_ = true;
}

void FakeFeatureEngines::openGate() {
  {
    std::lock_guard guard(lock_);
    gateClosed_ = false;
  }
  changed_.notify_all();
}

void FakeFeatureEngines::waitForCalls(size_t count) const {
  std::unique_lock held(lock_);
  changed_.wait(held, [&] { return calls_.size() >= count; });
}

std::vector<std::string> FakeFeatureEngines::calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

// The text is made in the language set at the moment of asking, so the same toast reads
// differently after a switch. No toast gives an empty result.
std::optional<ShownToast> toastShown(const CleanWorkspaceViewModel& viewModel) {
  if (const std::optional<ToastMessage>& toast = viewModel.toast.get()) {
    return ShownToast(toast->textIn(viewModel.language.get()), toast->isError);
  }
  return std::nullopt;
}

// Answers at once with what the test prepared, and keeps the request so its contents can be
// checked.
std::vector<std::string> FakeFilePicker::chooseItems(const OpenPanelRequest& request) {
  openRequests.push_back(request);
  return chosenItems;
}

std::optional<std::string> FakeFilePicker::chooseSaveLocation(const SavePanelRequest& request) {
  saveRequests.push_back(request);
  return saveLocation;
}

}  // namespace sorvik::testing

namespace sorvik::testing {

// ---- The fake disk scanner ----

DiskScanResult FakeDiskScanner::scan(const std::string& rootPath, const ScanProgressHandler& onProgress,
                                     const vorn::CancellationToken& cancellation) const {
  // A plain scan has an empty title and its root as the one folder, so a prepared resultFor can
  // tell it from a cluster scan.
  return pass("scan " + rootPath, "", rootPath, {rootPath}, onProgress, cancellation);
}

DiskScanResult FakeDiskScanner::scanClusters(const std::string& title, const std::string& rootPath,
                                             const std::vector<std::string>& folders,
                                             const ScanProgressHandler& onProgress,
                                             const vorn::CancellationToken& cancellation) const {
  // Folders are joined with commas and no spaces: title T, root /r and folders /a and /b make
  // "clusters T /r /a,/b".
  std::string listed;
  for (const std::string& folder : folders) {
    listed += (listed.empty() ? "" : ",") + folder;
  }
  return pass("clusters " + title + " " + rootPath + " " + listed, title, rootPath, folders, onProgress, cancellation);
}

// Goes through the same steps as the scan engines' pass, without single calls being let through.
// It returns what resultFor gives, or a lone root node when the test has set none.
DiskScanResult FakeDiskScanner::pass(const std::string& call, const std::string& title, const std::string& rootPath,
                                     const std::vector<std::string>& folders, const ScanProgressHandler& onProgress,
                                     const vorn::CancellationToken& cancellation) const {
  if (onProgress) {
    ScanProgress progress;
    progress.currentPath = call;
    progress.fractionCompleted = 0.5;
    onProgress(progress);
  }
  {
    std::lock_guard guard(lock_);
    calls_.push_back(call);
  }
  changed_.notify_all();
  std::unique_lock held(lock_);
  changed_.wait(held, [this] { return !gateClosed_; });
  held.unlock();
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  if (failure) {
    throw EngineError(failure->first, failure->second);
  }
  if (resultFor) {
    // Runs on the scanning thread after the gate and without the lock, so it may call this fake's
    // own methods.
    return resultFor(title, rootPath, folders);
  }
  return DiskScanResult{DiskNode(std::nullopt, "root", rootPath, true, 1000, 1000, 1), {}, {}, 0, 1.25};
}

void FakeDiskScanner::closeGate() {
  std::lock_guard guard(lock_);
  gateClosed_ = true;
}

void FakeDiskScanner::openGate() {
  {
    std::lock_guard guard(lock_);
    gateClosed_ = false;
  }
  changed_.notify_all();
}

void FakeDiskScanner::waitForCalls(size_t count) const {
  std::unique_lock held(lock_);
  changed_.wait(held, [&] { return calls_.size() >= count; });
}

std::vector<std::string> FakeDiskScanner::calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

DiskScanSettings FakeDiskScanner::lastSettings() const {
  std::lock_guard guard(lock_);
  return settings_;
}

// Called by the factory when a scanner is asked for, not when it scans. Only the latest settings
// are kept.
void FakeDiskScanner::recordSettings(const DiskScanSettings& settings) const {
  std::lock_guard guard(lock_);
  settings_ = settings;
}

void FakeTrashGate::closeRestoreGate() {
  std::lock_guard guard(lock_);
  closed_ = true;
}

void FakeTrashGate::openRestoreGate() {
  {
    std::lock_guard guard(lock_);
    closed_ = false;
  }
  changed_.notify_all();
}

void FakeTrashGate::waitForRestores(size_t count) const {
  std::unique_lock held(lock_);
  changed_.wait(held, [&] { return restores_ >= count; });
}

// Counted before the wait, so waitForRestores returns while the restore is still held and nothing
// has been put back.
void FakeTrashGate::passRestore() const {
  std::unique_lock held(lock_);
  ++restores_;
  changed_.notify_all();
  changed_.wait(held, [this] { return !closed_; });
}

void FakeTrashGate::closeMoveGate() {
  std::lock_guard guard(lock_);
  movesClosed_ = true;
}

void FakeTrashGate::openMoveGate() {
  {
    std::lock_guard guard(lock_);
    movesClosed_ = false;
  }
  changed_.notify_all();
}

// Not counted, unlike restores and batches, so there is no call to wait for one.
void FakeTrashGate::passMove() const {
  std::unique_lock held(lock_);
  changed_.wait(held, [this] { return !movesClosed_; });
}

void FakeTrashGate::closeBatchGate() {
  std::lock_guard guard(lock_);
  batchesClosed_ = true;
}

void FakeTrashGate::openBatchGate() {
  {
    std::lock_guard guard(lock_);
    batchesClosed_ = false;
  }
  changed_.notify_all();
}

void FakeTrashGate::waitForBatches(size_t count) const {
  std::unique_lock held(lock_);
  changed_.wait(held, [&] { return batches_ >= count; });
}

// Entered once a batch has been reported, so waitForBatches returning means that the report has
// been made.
void FakeTrashGate::passBatch() const {
  std::unique_lock held(lock_);
  ++batches_;
  changed_.notify_all();
  changed_.wait(held, [this] { return !batchesClosed_; });
}

namespace {

// Puts the gates around a real Trash engine, so files do move, and a test can stop a cleanup
// before it starts, after a batch or before a restore. Results, errors and cancellation come from
// the real engine unchanged.
class GatedTrashEngine final : public TrashEngine {
 public:
  GatedTrashEngine(std::shared_ptr<const TrashEngine> real, std::shared_ptr<const FakeTrashGate> gate)
      : real_(std::move(real)), gate_(std::move(gate)) {}
  CleanupOutcome trashItems(const std::vector<std::string>& urls, const vorn::CancellationToken& cancellation,
                            const MovedCallback& onMoved, const std::vector<KnownHolder>& staying) const override {
    gate_->passMove();
    return real_->trashItems(
        urls, cancellation,
        [&](std::span<const TrashedItemRecord> moved) {
          // The caller may pass no callback; the batch gate applies all the same.
          if (onMoved) {
            onMoved(moved);
          }
          gate_->passBatch();
        },
        staying);
  }
  RestoreOutcome restoreItems(const std::vector<TrashedItemRecord>& records,
                              const vorn::CancellationToken& cancellation) const override {
    gate_->passRestore();
    return real_->restoreItems(records, cancellation);
  }
  SafeTrashExecutor::MoveFigure figureOfRemoving(const std::vector<std::string>& moved,
                                                 const std::vector<std::string>& removedForGood,
                                                 const vorn::CancellationToken& cancellation,
                                                 const std::vector<KnownHolder>& staying) const override {
    // Passes no gate, so figures can be worked out while moves are held.
    return real_->figureOfRemoving(moved, removedForGood, cancellation, staying);
  }

 private:
  std::shared_ptr<const TrashEngine> real_;
  std::shared_ptr<const FakeTrashGate> gate_;
};

}  // namespace

std::shared_ptr<const TrashEngine> FakeEngineFactory::makeTrashEngine(const std::string& homeDirectory) const {
  // The base factory makes the real engine for the given home; this one only wraps it with the
  // test's gate.
  return std::make_shared<GatedTrashEngine>(WorkspaceEngineFactory::makeTrashEngine(homeDirectory), trash);
}

std::shared_ptr<const DiskScanEngine> FakeEngineFactory::makeDiskScanner(const DiskScanSettings& settings) const {
  // One fake serves all scanners, so the settings are noted here, where they are still known.
  disk->recordSettings(settings);
  return disk;
}

}  // namespace sorvik::testing
