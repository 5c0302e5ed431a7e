#include "SorvikApp/App/SorvikAppDelegate.h"

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/PlatformPaths.h"
#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Platform/SingleInstanceChannel.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

// The application as it starts: through the kit's launcher, which puts the
// workspace's menus into the main window once (the Account menu after
// them), keeps the delegate and the menus' controller while the loop runs,
// and ends the loop when Quit is chosen from the application menu.
TEST(SorvikAppDelegateTest, TheApplicationStartsThroughTheLauncherAndQuitsFromItsMenu) {
  sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  auto delegate = std::make_shared<SorvikAppDelegate>(CommandLine{}, nullptr, std::chrono::steady_clock::now(),
                                                      bed.services());
  SorvikAppDelegate* launched = delegate.get();
  const std::weak_ptr<SorvikAppDelegate> watched = delegate;
  std::vector<std::string> menuNames;
  bool windowShown = false;
  bool menusFromTheLauncher = false;
  // Once the window is shown, at the next turn of the loop.
  MainWindow& shown = launched->application()->shell().mainWindow();
  QObject::connect(&shown, &MainWindow::shown, &shown, [&] {
    MainWindow& window = launched->application()->shell().mainWindow();
    windowShown = window.isVisible();
    for (QAction* top : window.menuBar()->actions()) {
      menuNames.push_back(top->menu()->objectName().toStdString());
    }
    menusFromTheLauncher = vorn::VornAppKitLauncher::strongDelegate() == launched &&
                           &window.menus().controller() == vorn::VornAppKitLauncher::strongMenuController();
    window.menus().action("app.quit")->trigger();
  }, Qt::QueuedConnection);
  vorn::VornAppMenuConfiguration menus = delegate->menuConfiguration();

  const int status = vorn::VornAppKitLauncher::run(std::move(delegate), std::move(menus));

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(menusFromTheLauncher);
  EXPECT_EQ(menuNames, (std::vector<std::string>{"app", "file", "edit", "navigate", "help", "window", "menu.account"}));
  EXPECT_TRUE(watched.expired()) << "everything the application made goes with the loop";
  bed.finishWork();
  // Nothing of the ended application ends a loop turned afterwards (its
  // window closing on the way out asked to quit once more).
  QEventLoop after;
  QMetaObject::invokeMethod(&after, [&after] { after.exit(3); }, Qt::QueuedConnection);
  EXPECT_EQ(after.exec(), 3);
}

// A scan that runs until its token is cancelled (or gives up after 20
// seconds, a scan that nothing stopped): when it is stopped, it looks
// whether a launch would now find the single-instance channel free.
class ScanUntilStopped final : public DiskScanEngine {
 public:
  explicit ScanUntilStopped(std::filesystem::path channelFolder) : channelFolder_(std::move(channelFolder)) {}

  DiskScanResult scan(const std::string& rootPath, const ScanProgressHandler&,
                      const vorn::CancellationToken& cancellation) const override {
    note([](Seen& seen) { seen.started = true; });
    const auto begun = std::chrono::steady_clock::now();
    while (!cancellation.isCancelled()) {
      if (std::chrono::steady_clock::now() - begun > std::chrono::seconds(20)) {
        note([](Seen& seen) { seen.ended = std::chrono::steady_clock::now(); });
        return DiskScanResult{DiskNode(std::nullopt, "root", rootPath, true, 0, 0, 0), {}, {}, 0, 20};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::unique_ptr<vorn::SingleInstanceChannel> launch =
        vorn::SingleInstanceChannel::claim("Sorvik", [] {}, channelFolder_);
    const bool free = launch->role() == vorn::SingleInstanceChannel::Role::primary;
    note([free](Seen& seen) {
      seen.stopped = true;
      seen.channelFreeWhenStopped = free;
      seen.ended = std::chrono::steady_clock::now();
    });
    throw vorn::CancellationError{};
  }
  DiskScanResult scanClusters(const std::string&, const std::string& rootPath, const std::vector<std::string>&,
                              const ScanProgressHandler& onProgress,
                              const vorn::CancellationToken& cancellation) const override {
    return scan(rootPath, onProgress, cancellation);
  }

  struct Seen {
    bool started = false;
    bool stopped = false;
    bool channelFreeWhenStopped = false;
    std::optional<std::chrono::steady_clock::time_point> ended;
  };
  Seen waitUntil(const std::function<bool(const Seen&)>& condition) const {
    std::unique_lock held(lock_);
    changed_.wait(held, [&] { return condition(seen_); });
    return seen_;
  }

 private:
  void note(const std::function<void(Seen&)>& change) const {
    {
      const std::lock_guard guard(lock_);
      change(seen_);
    }
    changed_.notify_all();
  }

  std::filesystem::path channelFolder_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  mutable Seen seen_;
};

// The bed's engines, with the scan above.
class LongScanFactory final : public WorkspaceEngineFactory {
 public:
  LongScanFactory(std::shared_ptr<const WorkspaceEngineFactory> bed, std::shared_ptr<ScanUntilStopped> scanner)
      : bed_(std::move(bed)), scanner_(std::move(scanner)) {}

  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& home) const override {
    return bed_->makeAppTrashWatch(home);
  }
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(const std::string& home) const override {
    return bed_->makeApplicationCatalog(home);
  }
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string& home) const override {
    return bed_->makeAppLeftoverScanner(home);
  }
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& home) const override {
    return bed_->makePerformanceEngine(home);
  }
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& home) const override {
    return bed_->makeProtectionEngine(home);
  }
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string& home) const override {
    return bed_->makeSmartCareEngine(home);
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
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings&) const override { return scanner_; }
  std::shared_ptr<const ShredEngine> makeShredder(const std::string& home) const override {
    return bed_->makeShredder(home);
  }
  std::shared_ptr<const DockerEngine> makeDockerEngine() const override { return bed_->makeDockerEngine(); }
  std::shared_ptr<const TrashEngine> makeTrashEngine(const std::string& home) const override {
    return bed_->makeTrashEngine(home);
  }

 private:
  std::shared_ptr<const WorkspaceEngineFactory> bed_;
  std::shared_ptr<ScanUntilStopped> scanner_;
};

// Quit while a long scan runs: the single-instance channel is given up
// before anything else (a launch from then on opens a window of its own
// rather than handing its folder to a process that has none), and the
// workspace's work is stopped at once, not left to run on for as long as
// it takes with no window.
TEST(SorvikAppDelegateTest, AQuitGivesUpTheChannelFirstAndStopsTheWorkAtOnce) {
  sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  const std::filesystem::path channelFolder = bed.folder.makeFolder("runtime/Velmora");
  std::filesystem::permissions(channelFolder, std::filesystem::perms::owner_all);
  std::filesystem::permissions(channelFolder.parent_path(), std::filesystem::perms::owner_all);
  auto instance = std::make_unique<SingleInstance>(std::vector<std::string>{}, channelFolder);
  ASSERT_TRUE(instance->isPrimary());
  const auto scanner = std::make_shared<ScanUntilStopped>(channelFolder);
  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<LongScanFactory>(services.engines, scanner);
  auto delegate = std::make_shared<SorvikAppDelegate>(CommandLine{}, std::move(instance),
                                                      std::chrono::steady_clock::now(), services);
  delegate->application()->viewModel().scanUnifiedWorkspace(bed.folder.makeFolder("work").native());
  scanner->waitUntil([](const ScanUntilStopped::Seen& seen) { return seen.started; });

  const auto quit = std::chrono::steady_clock::now();
  delegate->applicationWillTerminate();
  const ScanUntilStopped::Seen seen =
      scanner->waitUntil([](const ScanUntilStopped::Seen& now) { return now.ended.has_value(); });

  EXPECT_TRUE(seen.stopped) << "the quit did not stop the scan";
  EXPECT_LT(*seen.ended - quit, std::chrono::seconds(2));
  EXPECT_TRUE(seen.channelFreeWhenStopped) << "the channel was still held when the work was stopped";
  delegate.reset();
  bed.finishWork();
}

// The bytes this process has read so far (every thread's reads, holes of a
// sparse file included), from the kernel's own count.
int64_t bytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// Quit while the real duplicate pass that follows a scan hashes two copies
// of 1 GiB (their blocks taken, never written: no hole to skip, and reading
// them whole takes seconds): the hashing stops within a chunk, and the
// pass's work is over well within the bound, instead of reading on with no
// window.
TEST(SorvikAppDelegateTest, AQuitDuringTheDuplicatePassStopsItsHashingWithinAChunk) {
  sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  const std::filesystem::path folder = bed.folder.makeFolder("work/Disks");
  for (const char* name : {"a.img", "b.img"}) {
    if (sorvik::testing::makeAllocatedFile(folder / name, int64_t{1} << 30) == 0) {
      GTEST_SKIP() << "this file system cannot take blocks without writing them";
    }
  }
  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
  auto delegate = std::make_shared<SorvikAppDelegate>(CommandLine{}, nullptr, std::chrono::steady_clock::now(),
                                                      services);
  const int64_t before = bytesReadByThisProcess();
  delegate->application()->viewModel().scanUnifiedWorkspace(folder.native());
  // Until the pass has read 256 MiB of the copies, delivering the scan's end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (bytesReadByThisProcess() - before < (int64_t{256} << 20)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the duplicate pass never read the copies";
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  const auto quit = std::chrono::steady_clock::now();
  delegate->applicationWillTerminate();
  const int64_t atQuit = bytesReadByThisProcess();
  bed.workQueues->waitForDone();
  EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(2)) << "the pass ran on after the quit";
  EXPECT_LT(bytesReadByThisProcess() - atQuit, int64_t{64} << 20) << "the pass read on after the quit";
  delegate.reset();
  bed.finishWork();
}

// The signals that end a program from outside (a session's logout, a
// closed terminal, Ctrl+C) quit the application as its Quit command does:
// sent while a move of many items to the Trash runs, the move stops after
// the batch it is in, every item that reached the Trash is in the history
// with its info file, and the same signal again while the application
// quits cuts nothing short. Sent while the window's first frame is awaited
// (events handled before the loop runs), the quit waits for the loop.
enum class SignalMoment { duringAMove, beforeTheLoop };

struct SignalCase {
  const char* name;
  int signal;
  SignalMoment moment;

  friend void PrintTo(const SignalCase& test, std::ostream* stream) { *stream << test.name; }
};

class SignalQuitTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  // In a process of its own (the signal would otherwise reach the test
  // program): exits 0 when all of it held, else 1 with what did not.
  [[noreturn]] static void launchAndSignal(const SignalCase& test) {
    ::alarm(120);  // a quit that never comes fails rather than hangs
    // As a program started from a terminal has them (a shell starts a
    // background job with SIGINT ignored, which the application keeps).
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      ::signal(signal, SIG_DFL);
    }
    sorvik::testing::qtApplication();
    std::string failure;
    {
      WorkspaceTestBed bed;
      std::vector<std::string> files;
      for (int index = 0; index < 2'100; ++index) {
        files.push_back(bed.folder.writeFile("home/Copies/copy-" + std::to_string(index) + ".bin", "copy").native());
      }
      auto delegate = std::make_shared<SorvikAppDelegate>(CommandLine{}, nullptr, std::chrono::steady_clock::now(),
                                                          bed.services());
      // Kept beyond the loop, as the application keeps it while it waits
      // for its work.
      const std::shared_ptr<SorvikAppDelegate> kept = delegate;
      CleanWorkspaceViewModel& viewModel = delegate->application()->viewModel();
      bed.engines->trash->closeBatchGate();
      if (test.moment == SignalMoment::beforeTheLoop) {
        // On this thread, before the events are handled.
        ::raise(test.signal);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
      } else {
        MainWindow& shown = delegate->application()->shell().mainWindow();
        QObject::connect(&shown, &MainWindow::shown, &shown, [&] {
          viewModel.requestTrash(files, 1, "2100 copies");
          WorkspaceTestBed::awaitTrashRequest(viewModel);
          viewModel.confirmPendingTrash();
          bed.engines->trash->waitForBatches(1);
          // To the process, as a session sends it: any thread may take it.
          ::kill(::getpid(), test.signal);
        }, Qt::QueuedConnection);
      }
      vorn::VornAppMenuConfiguration menus = delegate->menuConfiguration();
      const int status = vorn::VornAppKitLauncher::run(std::move(delegate), std::move(menus));
      if (status != 0) {
        failure += "the loop ended with " + std::to_string(status) + "; ";
      }
      // Again while the application quits: the move is still held.
      ::raise(test.signal);
      bed.engines->trash->openBatchGate();
      bed.finishWork();

      const std::filesystem::path trash = bed.home() / ".local/share/Trash";
      std::set<std::string> items;
      std::set<std::string> records;
      for (const auto& [folder, names] : {std::pair{trash / "files", &items}, std::pair{trash / "info", &records}}) {
        if (std::filesystem::exists(folder)) {
          for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names->insert(entry.path().filename().string());
          }
        }
      }
      std::set<std::string> recorded;
      const CleanupLifetimeStats stats = CleanupHistoryStore(LinuxPlatformPaths().cleanupHistoryFile()).load();
      if (stats.lastTrashMove) {
        for (const TrashedItemRecord& item : stats.lastTrashMove->items) {
          recorded.insert(std::filesystem::path(item.resultingTrashURL.value_or("")).filename().string());
        }
      }
      std::set<std::string> recordsOfItems;
      for (const std::string& item : items) {
        recordsOfItems.insert(item + ".trashinfo");
      }
      if (recorded != items) {
        failure += std::to_string(items.size()) + " items in the Trash, " + std::to_string(recorded.size()) +
                   " in the history; ";
      }
      if (records != recordsOfItems) {
        failure += std::to_string(records.size()) + " info files for " + std::to_string(items.size()) + " items; ";
      }
      if (test.moment == SignalMoment::duringAMove && (items.empty() || items.size() >= files.size())) {
        failure += "the quit did not stop the move (" + std::to_string(items.size()) + " moved); ";
      }
      const std::string said = "Quitting on " + std::string(test.name) + ".";
      const std::vector<vorn::VornLogEntry> lines = bed.logLines();
      if (std::none_of(lines.begin(), lines.end(),
                       [&](const vorn::VornLogEntry& line) { return line.message == said; })) {
        failure += "the log does not say \"" + said + "\"; ";
      }
    }
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      std::fflush(stderr);
      std::exit(1);
    }
    std::exit(0);
  }
};

TEST_P(SignalQuitTest, TheSignalTakesTheRoadOfQuitAndEveryRecordIsKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(launchAndSignal(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalQuitTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, SignalMoment::duringAMove},
                                           SignalCase{"SIGHUP", SIGHUP, SignalMoment::duringAMove},
                                           SignalCase{"SIGINT", SIGINT, SignalMoment::duringAMove},
                                           SignalCase{"SIGTERM", SIGTERM, SignalMoment::beforeTheLoop}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name) +
                                  (info.param.moment == SignalMoment::beforeTheLoop ? "BeforeTheLoop" : "DuringAMove");
                         });

// A signal the application was started to ignore (SIGHUP under nohup,
// SIGINT in a shell's background job) stays ignored: it does not quit it.
TEST(SorvikAppDelegateTest, ASignalIgnoredAtTheStartStaysIgnored) {
  sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
  ::signal(SIGHUP, SIG_IGN);
  {
    const SorvikAppDelegate delegate(CommandLine{}, nullptr, std::chrono::steady_clock::now(), bed.services());
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
  }
  bed.finishWork();
  ::sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace sorvik
