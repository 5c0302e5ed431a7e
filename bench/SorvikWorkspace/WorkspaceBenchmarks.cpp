// The workspace view model at the size of real results, on the GUI thread of
// a QCoreApplication that lives on the benchmark's main thread:
//
//  - BM_RescanTree: the bulk disk scanner over an on-disk tree of about a
//    million entries (made beforehand with sorvik-make-tree, see
//    bench/workspace-bench.sh), as a rescan after a cleanup would cost;
//  - BM_ReconcileRemovedPaths: taking 1, 100 and 10,000 removed files out of
//    a result of the same size held in memory (a tree of 1,001,111 nodes,
//    100,000 large files, 100,000 duplicate candidates and 5,000 duplicate
//    groups of 4 files, with their folder tree), with its share of the
//    rescan's mean; and the duplicate folder tree's rebuild alone, which the
//    reconciliation needs only when its anchor goes;
//  - BM_ProgressFlood: a duplicate scan whose engine reports from 8 threads,
//    1,000 reports a second each, for one second, while the GUI thread is
//    busy; the time is what the GUI thread then needs to deliver what was
//    queued;
//  - BM_JunkSearchKeystroke and BM_LargeFileSearchKeystroke: one keystroke
//    of the search text over 100,000 junk items (the junk display caches
//    are rebuilt by the field's observer) and over 100,000 large files (the
//    filtered list is computed on read).
//
// The view model runs on a home of its own in a temporary folder (HOME and
// the XDG folders point there), so the user's settings and log are never
// touched.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Platform/WindowHeapArena.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using namespace sorvik;
using Clock = std::chrono::steady_clock;

// ---- The flooding engine ----

constexpr int floodThreads = 8;
constexpr int reportsPerThread = 1'000;
constexpr auto floodLength = std::chrono::seconds(1);

// A duplicate finder that only reports: `floodThreads` threads, each
// `reportsPerThread` reports spread evenly over `floodLength`, then it holds
// the run open until released, so that only progress is queued while the
// benchmark measures.
class FloodingDuplicateEngine final : public DuplicateEngine {
 public:
  DuplicateScanResult fromCandidates(DuplicateCandidateList, const DiskNode& scannedTree,
                                     const ScanProgressHandler& onProgress,
                                     const vorn::CancellationToken& cancellation) const override {
    return inFolder(scannedTree.path(), onProgress, cancellation);
  }
  DuplicateScanResult fromDiskTree(const DiskNode& root, const ScanProgressHandler& onProgress,
                                   const vorn::CancellationToken& cancellation) const override {
    return inFolder(root.path(), onProgress, cancellation);
  }
  DuplicateScanResult inFolder(const std::string& folder, const ScanProgressHandler& onProgress,
                               const vorn::CancellationToken&) const override {
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < floodThreads; ++thread) {
      threads.emplace_back([&, thread] {
        for (int report = 0; report < reportsPerThread; ++report) {
          std::this_thread::sleep_until(start + floodLength * report / reportsPerThread);
          ScanProgress progress;
          progress.scannedItems = static_cast<int64_t>(report) * floodThreads + thread;
          progress.currentPath = folder + "/thread-" + std::to_string(thread) + "/file-" + std::to_string(report);
          progress.fractionCompleted = static_cast<double>(report + 1) / reportsPerThread;
          onProgress(progress);
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    std::unique_lock held(lock_);
    flooded_ = true;
    changed_.notify_all();
    changed_.wait(held, [this] { return released_; });
    return {};
  }

  void waitUntilFlooded() const {
    std::unique_lock held(lock_);
    changed_.wait(held, [this] { return flooded_; });
  }
  void release() const {
    std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  void reset() const {
    std::lock_guard guard(lock_);
    flooded_ = false;
    released_ = false;
  }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  mutable bool flooded_ = false;
  mutable bool released_ = false;
};

class FloodingEngineFactory final : public WorkspaceEngineFactory {
 public:
  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string&) const override { return nullptr; }
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(const std::string&) const override {
    return nullptr;
  }
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string&) const override { return nullptr; }
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string&) const override { return nullptr; }
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string&) const override { return nullptr; }
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string&) const override { return nullptr; }
  std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t) const override { return nullptr; }
  std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(bool, int64_t,
                                                             std::shared_ptr<vorn::WorkPriority>) const override {
    return duplicates;
  }
  std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const override { return nullptr; }
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings&) const override { return nullptr; }
  std::shared_ptr<const ShredEngine> makeShredder(const std::string&) const override { return nullptr; }
  std::shared_ptr<const DockerEngine> makeDockerEngine() const override { return nullptr; }

  std::shared_ptr<FloodingDuplicateEngine> duplicates = std::make_shared<FloodingDuplicateEngine>();
};

// ---- The workspace ----

std::shared_ptr<FloodingEngineFactory> engines;
CleanWorkspaceViewModel* workspace = nullptr;

// Counts the way back's posts as the GUI thread delivers them.
class DeliveredPosts final : public QObject {
 public:
  DeliveredPosts() { WayBackInbox::instance().installEventFilter(this); }
  ~DeliveredPosts() override { WayBackInbox::instance().removeEventFilter(this); }

  int64_t count() const { return count_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Seen before the inbox acquires it: acquired here as the inbox does.
    threadHandOff::acquired(event);
    if (event->type() == WayBackParcel::eventType()) {
      ++count_;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int64_t count_ = 0;
};

// ---- The synthetic result: 10,000 folders of 99 files below four levels
// of ten folders ----

constexpr int fanout = 10;
constexpr int folderLevels = 4;
constexpr int filesPerFolder = 99;
constexpr size_t fileCount = 990'000;
constexpr size_t largeFileCount = 100'000;
constexpr size_t candidateCount = 100'000;
constexpr size_t duplicateFileCount = 20'000;
constexpr size_t copiesPerGroup = 4;
constexpr char rootPath[] = "/home/user/Tree";

int64_t fileSize(uint64_t index) {
  uint64_t mixed = index * 0x9E3779B97F4A7C15ULL;
  mixed ^= mixed >> 29;
  return static_cast<int64_t>(mixed % 2'000'000);
}

DiskNodeRecord makeFolder(DiskTreeBuilder& builder, const std::string& name, int level, uint64_t& files) {
  std::vector<DiskNodeRecord> children;
  int64_t allocated = 0, logical = 0, count = 0;
  const Date date{std::chrono::seconds(1'700'000'000)};
  if (level == folderLevels) {
    for (int index = 0; index < filesPerFolder; ++index) {
      const int64_t size = fileSize(files++);
      const int64_t blocks = (size + 4095) / 4096 * 4096;
      children.push_back(builder.file("file-" + std::to_string(index) + ".dat", blocks, size, date));
      allocated += blocks;
      logical += size;
      count += 1;
    }
  } else {
    for (int index = 0; index < fanout; ++index) {
      children.push_back(makeFolder(builder, "folder-" + std::to_string(index), level + 1, files));
      allocated += children.back().allocatedSize;
      logical += children.back().logicalSize;
      count += children.back().fileCount;
    }
  }
  std::stable_sort(children.begin(), children.end(), recordSortsBefore);
  return builder.folder(name, allocated, logical, count, date, children);
}

// The path of the file numbered `index` in the order the tree was made.
std::string filePath(size_t index) {
  size_t folder = index / filesPerFolder;
  std::string folders;
  for (int level = 0; level < folderLevels; ++level) {
    folders.insert(0, "/folder-" + std::to_string(folder % fanout));
    folder /= fanout;
  }
  return rootPath + folders + "/file-" + std::to_string(index % filesPerFolder) + ".dat";
}

struct SyntheticResult {
  DiskScanResult disk;
  std::vector<DuplicateGroup> groups;
  DuplicateTreeNode tree;  // of the groups, as a scan publishes it beside them
};

const SyntheticResult& syntheticResult() {
  static const SyntheticResult result = [] {
    uint64_t files = 0;
    DiskTreeBuilder builder;
    const DiskNodeRecord top = makeFolder(builder, "Tree", 0, files);
    DiskNode root = builder.finish(top, rootPath);
    // Large files, candidates and duplicates each take every n-th file, from
    // different starting points, so a removal spread over the tree hits all
    // three lists.
    std::vector<LargeFileItem> large;
    large.reserve(largeFileCount);
    for (size_t index = 0; index < largeFileCount; ++index) {
      const size_t file = index * (fileCount / largeFileCount);
      const int64_t size = 52'428'800 + fileSize(file);
      large.emplace_back(filePath(file), "file-" + std::to_string(file % filesPerFolder) + ".dat", size, size,
                         Date{std::chrono::seconds(1'700'000'000 + file)});
    }
    std::vector<IndexedDuplicateCandidate> candidates;
    candidates.reserve(candidateCount);
    for (size_t index = 0; index < candidateCount; ++index) {
      const size_t file = index * (fileCount / candidateCount) + 3;
      candidates.push_back({filePath(file), 4096 + fileSize(file), 1'700'000'000.0});
    }
    std::vector<DuplicateGroup> groups;
    for (size_t group = 0; group < duplicateFileCount / copiesPerGroup; ++group) {
      std::vector<std::string> copies;
      for (size_t copy = 0; copy < copiesPerGroup; ++copy) {
        const size_t file = (group * copiesPerGroup + copy) * (fileCount / duplicateFileCount) + 7;
        copies.push_back(filePath(file));
      }
      groups.emplace_back("hash-" + std::to_string(group), 1'000'000 + static_cast<int64_t>(group), std::move(copies));
    }
    const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, std::string(rootPath));
    return SyntheticResult{DiskScanResult{std::move(root), std::move(large), std::move(candidates), 0, 1.0},
                           std::move(groups), *tree};
  }();
  return result;
}

// `count` removed files spread evenly over the tree, every tenth of them
// one that a list or a group holds.
std::unordered_set<std::string> removedPaths(size_t count) {
  std::unordered_set<std::string> removed;
  const size_t stride = fileCount / count;
  for (size_t index = 0; index < count; ++index) {
    const size_t file = index * stride + (index % 10 == 0 ? 0 : index % stride);
    removed.insert(filePath(file));
  }
  return removed;
}

// ---- Rescan ----

double rescanMeanSeconds = 0;

std::string scanTreeFolder() {
  const char* folder = std::getenv("SORVIK_BENCH_SCAN_TREE");
  return folder ? folder : "/tmp/sorvik-bench-scan-tree";
}

void BM_RescanTree(benchmark::State& state) {
  const std::string folder = scanTreeFolder();
  if (!std::filesystem::is_directory(folder)) {
    state.SkipWithError(("no tree at " + folder + ": make one with sorvik-make-tree --empty --fanout 32").c_str());
    return;
  }
  // As sorvik-scan scans (the disk map's settings).
  const FastBulkDiskScanner scanner(52'428'800, 500, FastBulkDiskScanner::defaultConcurrency(), true, 64, true, 4096);
  benchmark::DoNotOptimize(scanner.scan(folder));  // a warm page cache, as right after a cleanup
  double total = 0;
  int64_t nodes = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const DiskScanResult result = scanner.scan(folder);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    nodes = result.root.fileCount();
    benchmark::DoNotOptimize(result);
  }
  rescanMeanSeconds = total / static_cast<double>(state.iterations());
  state.counters["files"] = static_cast<double>(nodes);
}
BENCHMARK(BM_RescanTree)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// ---- Reconciliation ----

// Restoring the result between rounds frees some 400,000 small blocks.
// glibc's malloc sorts freed blocks into its bins only at its next large
// request, up to 10,000 of them a request, so that work would fall on
// whichever step of the next round first asks for a large block (milliseconds
// here). It is done before the clock runs, so the time is the round's own.
// (The blocks are held until the end: a freed one would fit the next
// request at once and end its sorting.)
void settleHeap() {
  std::vector<void*> blocks(64);
  for (void*& block : blocks) {
    block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
  }
  for (void* block : blocks) {
    std::free(block);
  }
}

void BM_ReconcileRemovedPaths(benchmark::State& state) {
  const SyntheticResult& result = syntheticResult();
  const std::unordered_set<std::string> removed = removedPaths(static_cast<size_t>(state.range(0)));
  // One untimed round first: the heap grows to its size once.
  workspace->diskScanResult.set(result.disk);
  workspace->duplicateGroups.set(result.groups);
  workspace->duplicateTreeRoot.set(result.tree);
  workspace->reconcileRemovedPaths(removed);
  double total = 0;
  size_t groupsLeft = 0, largeLeft = 0;
  for (auto _ : state) {
    state.PauseTiming();
    workspace->diskScanResult.set(result.disk);
    workspace->duplicateGroups.set(result.groups);
    workspace->duplicateTreeRoot.set(result.tree);
    workspace->selectedDuplicateURLs.set({});
    settleHeap();
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    workspace->reconcileRemovedPaths(removed);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    groupsLeft = workspace->duplicateGroups.get().size();
    largeLeft = workspace->diskScanResult.get()->largeFiles.size();
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["removed"] = static_cast<double>(removed.size());
  state.counters["largeFilesLeft"] = static_cast<double>(largeLeft);
  state.counters["groupsLeft"] = static_cast<double>(groupsLeft);
  if (rescanMeanSeconds > 0) {
    state.counters["ofRescan"] = mean / rescanMeanSeconds;
  }
}
BENCHMARK(BM_ReconcileRemovedPaths)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The duplicate folder tree alone, made again from the 5,000 groups: what
// the reconciliation spends when it cannot prune the published tree in place
// (its anchor went, or it is not the groups' own).
void BM_RebuildDuplicateTree(benchmark::State& state) {
  const SyntheticResult& result = syntheticResult();
  workspace->diskScanResult.set(result.disk);
  workspace->duplicateGroups.set(result.groups);
  for (auto _ : state) {
    workspace->rebuildDuplicateTree();
  }
  state.counters["copies"] = static_cast<double>(duplicateFileCount);
}
BENCHMARK(BM_RebuildDuplicateTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Progress flood ----

void BM_ProgressFlood(benchmark::State& state) {
  const FloodingDuplicateEngine& engine = *engines->duplicates;
  int64_t delivered = 0;
  double fraction = 0;
  for (auto _ : state) {
    engine.reset();
    DeliveredPosts posts;
    workspace->scanDuplicates("/flood");
    // The GUI thread is busy for the whole flood: everything queues.
    engine.waitUntilFlooded();
    const Clock::time_point start = Clock::now();
    QCoreApplication::sendPostedEvents();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    delivered = posts.count();
    fraction = workspace->progressMonitor.overallFraction.get();

    engine.release();
    while (workspace->isScanning.get()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }
  state.counters["reports"] = floodThreads * reportsPerThread;
  state.counters["delivered"] = static_cast<double>(delivered);
  state.counters["fraction"] = fraction;
}
BENCHMARK(BM_ProgressFlood)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- Display caches, one keystroke at a time ----
//
// Each iteration is one write of the search text, the text of a keystroke
// whose query lists every item, about a tenth of them, or a handful: the
// rebuild copies every listed item into the caches, so the time follows what
// is listed as much as the items searched.

constexpr size_t listedItems = 100'000;

const SystemJunkCategory junkCategories[] = {
    SystemJunkCategory::userCaches,       SystemJunkCategory::browserCaches,
    SystemJunkCategory::systemAndAppLogs, SystemJunkCategory::mailAndChatAttachments,
    SystemJunkCategory::installersAndArchives, SystemJunkCategory::trashBins,
};

// Every item's name holds "Cache"; "application-1" is in about 11 % of the
// details; "entry-4242" in 11 of them.
const char* const junkQueries[] = {"Cache", "application-1", "entry-4242"};

void BM_JunkSearchKeystroke(benchmark::State& state) {
  std::vector<SystemJunkItem> items;
  items.reserve(listedItems);
  for (size_t index = 0; index < listedItems; ++index) {
    const std::string application = "application-" + std::to_string(index % 997);
    const std::string path = "/home/user/.cache/" + application + "/entry-" + std::to_string(index);
    items.emplace_back(junkCategories[index % std::size(junkCategories)], "Entry " + std::to_string(index) + " Cache",
                       "~/.cache/" + application + "/entry-" + std::to_string(index), path,
                       fileSize(index), 1, Date{std::chrono::seconds(1'700'000'000)}, JunkSafetyLevel::safe);
  }
  workspace->junkSearchText.set("");
  workspace->systemJunkReport.set(SystemJunkScanReport(std::move(items), 0, Date{}, 1.0));
  const std::string query = junkQueries[state.range(0)];
  for (auto _ : state) {
    workspace->junkSearchText.set(query);
  }
  state.SetLabel(query);
  state.counters["items"] = listedItems;
  state.counters["listed"] = static_cast<double>(workspace->cachedFilteredJunkItems.get().size());
  workspace->systemJunkReport.set(std::nullopt);
  workspace->junkSearchText.set("");
}
BENCHMARK(BM_JunkSearchKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Every large file's name ends in ".dat"; "file-4" starts about 11 % of the
// names; the last is one file's path.
const char* const largeFileQueries[] = {".dat", "file-4", "folder-3/folder-4/folder-2/folder-1/file-36.dat"};

void BM_LargeFileSearchKeystroke(benchmark::State& state) {
  workspace->diskScanResult.set(syntheticResult().disk);
  workspace->largeFileMinSizeMB.set(50);
  const std::string query = largeFileQueries[state.range(0)];
  size_t listed = 0;
  for (auto _ : state) {
    workspace->largeFileSearchText.set(query);
    listed = workspace->filteredLargeFiles().size();
  }
  state.SetLabel(query);
  state.counters["items"] = static_cast<double>(syntheticResult().disk.largeFiles.size());
  state.counters["listed"] = static_cast<double>(listed);
  workspace->largeFileSearchText.set("");
}
BENCHMARK(BM_LargeFileSearchKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Sets HOME and the XDG folders into a new temporary folder for the process.
std::filesystem::path makeTemporaryHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sorvik-bench-home-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::filesystem::path home = pattern;
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  return home;
}

}  // namespace

int main(int argc, char** argv) {
  vorn::limitHeapArenas();  // the heap the application runs with
  vorn::windowHeapArena::reserveForThisThread();
  const std::filesystem::path home = makeTemporaryHome();
  {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      return 1;
    }
    engines = std::make_shared<FloodingEngineFactory>();
    WorkspaceServices services = WorkspaceServices::forRunningApplication(&application);
    services.engines = engines;
    const std::shared_ptr<WorkQueues> queues = services.workQueues;
    {
      CleanWorkspaceViewModel viewModel(std::move(services));
      workspace = &viewModel;
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      queues->waitForDone();
      QCoreApplication::sendPostedEvents();
      workspace = nullptr;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
