// The turbo scan end to end through the workspace view model, beside the
// same engines called one after the other on one thread: the time to the
// disk tree's publication, to the scan's end (artefact pass included) and to
// the duplicate groups of the background pass, and the longest time the GUI
// thread spent on one event meanwhile (goal: under 16 ms, one frame).
//
// Trees: a generated one (SORVIK_TURBO_TREE, default
// /tmp/sorvik-bench-turbo-tree: 200,000 files, most of them empty, 10,000 of
// 8 KiB with their own bytes and 1,000 planted duplicate groups of 12 KiB),
// written once and kept; and /usr. The page cache is warm after the first
// iteration. HOME and the XDG folders point into a temporary folder, so the
// view model's settings, log and tool caches are its own.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times every event the GUI thread delivers; the longest is the stall. The
// wall time includes the time the system gave the thread's core to others
// (on a loaded machine); the thread's own CPU time does not.
class TimedApplication final : public QCoreApplication {
 public:
  TimedApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    const bool handled = QCoreApplication::notify(receiver, event);
    longestEvent = std::max(longestEvent, Clock::now() - start);
    longestEventCpu = std::max(longestEventCpu, threadCpuSeconds() - cpuStart);
    return handled;
  }

  Clock::duration longestEvent{};
  double longestEventCpu = 0;
};

TimedApplication* application = nullptr;

void writeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))) {
    std::abort();
  }
  ::close(fd);
}

std::string randomBytes(std::mt19937_64& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  return bytes;
}

// 2,000 folders of 100 files; a marker file says the tree is complete.
std::string generatedTree() {
  const char* configured = std::getenv("SORVIK_TURBO_TREE");
  const std::string root = configured ? configured : "/tmp/sorvik-bench-turbo-tree";
  const std::string marker = root + "/.complete";
  if (std::filesystem::exists(marker)) {
    return root;
  }
  std::filesystem::remove_all(root);
  std::mt19937_64 random(25);
  std::vector<std::string> copies;
  for (int group = 0; group < 1'000; ++group) {
    copies.push_back(randomBytes(random, 12'288));
  }
  int written = 0;
  for (int folder = 0; folder < 2'000; ++folder) {
    const std::string dir = root + "/p" + std::to_string(folder / 100) + "/f" + std::to_string(folder);
    std::filesystem::create_directories(dir);
    for (int file = 0; file < 100; ++file, ++written) {
      const std::string path = dir + "/file" + std::to_string(file) + ".dat";
      if (written % 20 == 0) {
        writeFile(path, randomBytes(random, 8'192));
      } else if (written % 20 == 1 && written / 20 < 2'500) {
        // 2,500 planted copies over 1,000 groups (two or three copies each).
        writeFile(path, copies[static_cast<size_t>(written / 20) % copies.size()]);
      } else {
        writeFile(path, "");
      }
    }
  }
  writeFile(marker, "");
  return root;
}

int64_t processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

std::string treeFor(int64_t which) { return which == 0 ? generatedTree() : std::string("/usr"); }

// The engines as the view model configures them, one after the other.
void BM_TurboScanEnginesAlone(benchmark::State& state) {
  const std::string root = treeFor(state.range(0));
  const int64_t workers = std::clamp<int64_t>(processors(), 2, 8);
  const int lanes = static_cast<int>(std::clamp<int64_t>(2 * processors(), 4, 16));
  const sorvik::FastBulkDiskScanner scanner(52'428'800, 500, lanes, true, 64, true, 4096);
  double disk = 0, complete = 0, duplicates = 0;
  size_t groups = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    sorvik::DiskScanResult result = scanner.scan(root);
    disk += seconds(Clock::now() - start);
    const auto artifacts = sorvik::DevArtifactDetector(workers).detectFromDiskTree(
        result.root, sorvik::DevArtifactCacheSelection::none(), {}, {});
    benchmark::DoNotOptimize(artifacts.items.data());
    complete += seconds(Clock::now() - start);
    const sorvik::DuplicateScanResult found =
        sorvik::StagedDuplicateFinder(4096, true, true, true, workers).findDuplicates(result.duplicateCandidates, root);
    const auto tree = sorvik::DuplicateTreeBuilder::build(found.groups, root);
    benchmark::DoNotOptimize(tree.get());
    duplicates += seconds(Clock::now() - start);
    groups = found.groups.size();
    state.SetIterationTime(seconds(Clock::now() - start));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["disk_s"] = disk / n;
  state.counters["complete_s"] = complete / n;
  state.counters["duplicates_s"] = duplicates / n;
  state.counters["groups"] = static_cast<double>(groups);
}

// The same scan through the view model, its way back and its event loop.
void BM_TurboScanThroughViewModel(benchmark::State& state) {
  const std::string root = treeFor(state.range(0));
  auto viewModel = std::make_unique<sorvik::CleanWorkspaceViewModel>(
      sorvik::WorkspaceServices::forRunningApplication(application));
  QCoreApplication::processEvents();
  double disk = 0, complete = 0, duplicates = 0, stall = 0, stallCpu = 0;
  size_t groups = 0;
  for (auto _ : state) {
    viewModel->diskScanResult.set(std::nullopt);
    QCoreApplication::processEvents();
    application->longestEvent = {};
    application->longestEventCpu = 0;
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    viewModel->scanUnifiedWorkspace(root);
    Clock::duration longest = Clock::now() - start;  // the start itself runs on the GUI thread
    double longestCpu = threadCpuSeconds() - cpuStart;
    const auto runUntil = [&](const auto& condition) {
      while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      return Clock::now() - start;
    };
    disk += seconds(runUntil([&] { return viewModel->diskScanResult.get().has_value(); }));
    complete += seconds(runUntil([&] { return !viewModel->isScanning.get(); }));
    duplicates += seconds(runUntil([&] { return !viewModel->isAnalyzingDuplicatesInBackground.get(); }));
    longest = std::max(longest, application->longestEvent);
    stall = std::max(stall, seconds(longest));
    stallCpu = std::max(stallCpu, std::max(longestCpu, application->longestEventCpu));
    groups = viewModel->duplicateGroups.get().size();
    state.SetIterationTime(seconds(Clock::now() - start));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["disk_s"] = disk / n;
  state.counters["complete_s"] = complete / n;
  state.counters["duplicates_s"] = duplicates / n;
  state.counters["longest_gui_event_ms"] = stall * 1000.0;
  state.counters["longest_gui_event_cpu_ms"] = stallCpu * 1000.0;
  state.counters["groups"] = static_cast<double>(groups);
}

// 0: the generated tree, 1: /usr.
BENCHMARK(BM_TurboScanEnginesAlone)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TurboScanThroughViewModel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("sorvik-bench-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  TimedApplication app(argc, argv);
  application = &app;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}
