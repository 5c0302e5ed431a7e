#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"

#include "SorvikCore/support/RefusingSystemCalls.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tbb/global_control.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace sorvik {
namespace {

using sorvik::testing::MountedTmpfs;
using sorvik::testing::RefusingSystemCalls;
using sorvik::testing::TemporaryFolder;

constexpr int64_t largeThreshold = 100'000;

FastBulkDiskScanner scanner(int concurrency = 16, bool compact = true, int fileCap = 64,
                            int64_t duplicateMinimum = 4096) {
  return FastBulkDiskScanner(largeThreshold, 500, concurrency, compact, fileCap, true, duplicateMinimum);
}

// A file of `size` bytes without writing them (allocated size 0).
void sparseFile(const std::filesystem::path& path, int64_t size) {
  std::filesystem::create_directories(path.parent_path());
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::ftruncate(descriptor, size), 0);
  ::close(descriptor);
}

// A file of `size` bytes whose blocks are taken without writing them: it
// takes that much of the disk at once.
void allocatedFile(const std::filesystem::path& path, int64_t size) {
  ASSERT_GE(sorvik::testing::makeAllocatedFile(path, size), size) << path;
}

DiskNode child(const DiskNode& node, const std::string& name) {
  for (const DiskNode& candidate : node.children()) {
    if (candidate.name() == name) {
      return candidate;
    }
  }
  throw std::runtime_error("no child " + name + " in " + node.path());
}

bool hasChild(const DiskNode& node, const std::string& name) {
  const DiskNodeChildren children = node.children();
  return std::any_of(children.begin(), children.end(),
                     [&](const DiskNode& candidate) { return candidate.name() == name; });
}

std::set<std::string> candidatePaths(const DiskScanResult& result) {
  std::set<std::string> paths;
  for (const auto& candidate : result.duplicateCandidates) {
    paths.insert(candidate.path);
  }
  return paths;
}

struct PlanCase {
  int depth, budget;
  size_t subfolders;
  SubfolderPlan expected;
};

TEST(FastBulkDiskScannerTest, LaneAndBudgetTable) {
  using Mode = SubfolderPlan::Mode;
  const PlanCase cases[] = {
      {0, 16, 10, {Mode::fanOut, 10, 5}},   {0, 16, 3, {Mode::fanOut, 3, 5}},
      {0, 5, 3, {Mode::fanOut, 3, 2}},      {0, 5, 8, {Mode::fanOut, 5, 2}},
      {0, 12, 8, {Mode::fanOut, 8, 4}},     {1, 16, 2, {Mode::fanOut, 2, 8}},
      {2, 4, 40, {Mode::fanOut, 4, 2}},     {3, 16, 10, {Mode::fanOut, 10, 1}},
      {4, 16, 10, {Mode::sequential, 1, 1}}, {0, 1, 10, {Mode::sequential, 1, 1}},
      {2, 4, 1, {Mode::singleDescent, 1, 4}}, {3, 4, 1, {Mode::sequential, 1, 1}},
      {0, 16, 0, {Mode::sequential, 1, 1}},
  };
  for (const PlanCase& c : cases) {
    EXPECT_EQ(FastBulkDiskScanner::planSubfolders(c.depth, c.budget, c.subfolders), c.expected)
        << "depth " << c.depth << " budget " << c.budget << " subfolders " << c.subfolders;
  }
}

TEST(FastBulkDiskScannerTest, ClusterBudgets) {
  const std::tuple<size_t, int, int> cases[] = {{2, 16, 8}, {3, 16, 5}, {4, 16, 4}, {5, 16, 4},
                                                {9, 16, 4}, {3, 4, 2},  {2, 1, 2}};
  for (const auto& [folders, concurrency, budget] : cases) {
    EXPECT_EQ(FastBulkDiskScanner::clusterBudget(folders, concurrency), budget) << folders << "/" << concurrency;
  }
}

TEST(FastBulkDiskScannerTest, ClampsSettings) {
  const FastBulkDiskScanner clamped(1, 0, -3, false, 5, true, 0);
  EXPECT_EQ(clamped.maxConcurrency(), 1);
  EXPECT_EQ(clamped.maxDirectFilesPerFolder(), 16);
  EXPECT_EQ(clamped.duplicateMinimumBytes(), 1);
}

TEST(FastBulkDiskScannerTest, TreeTotalsKindsAndOrder) {
  TemporaryFolder folder;
  folder.writeFile("root/a.txt", std::string(5000, 'a'));
  folder.writeFile("root/docs/b.txt", std::string(9000, 'b'));
  folder.writeFile("root/docs/deep/c.txt", "c");
  folder.makeFolder("root/empty");
  std::filesystem::create_directory_symlink(folder / "root/docs", folder / "root/link");
  ::mkfifo((folder / "root/pipe").c_str(), 0644);

  const DiskScanResult result = scanner().scan(folder / "root");
  const DiskNode& root = result.root;
  EXPECT_EQ(root.path(), (folder / "root").string());
  EXPECT_EQ(root.id(), root.path());
  EXPECT_EQ(root.fileCount(), 3);
  EXPECT_EQ(root.logicalSize(), 14001);
  EXPECT_FALSE(hasChild(root, "link"));
  EXPECT_FALSE(hasChild(root, "pipe"));
  EXPECT_EQ(child(root, "docs").fileCount(), 2);
  EXPECT_EQ(child(child(root, "docs"), "deep").logicalSize(), 1);
  const DiskNodeChildren children = root.children();
  EXPECT_TRUE(std::is_sorted(children.begin(), children.end(), DiskNode::sortDescending));
  EXPECT_EQ(result.skippedEntries, 0);
}

// A folder the scan cannot open stays in the tree, marked, whether it lies
// near the root (read by the concurrent jobs) or deep (read synchronously
// inside one); a summarised folder with a closed folder inside is marked
// too. Their parents, read whole, are not; the count says how many were
// missed.
TEST(FastBulkDiskScannerTest, FoldersThatCannotBeReadStayMarked) {
  TemporaryFolder folder;
  folder.writeFile("root/open/a.txt", std::string(5000, 'a'));
  folder.writeFile("root/locked/b.txt", std::string(5000, 'b'));
  folder.writeFile("root/deep/one/two/three/locked/c.txt", "c");
  folder.writeFile("root/deep/one/two/three/d.txt", "d");
  folder.writeFile("root/web/node_modules/pkg/index.js", std::string(3000, 'j'));
  folder.writeFile("root/web/node_modules/private/locked/e.js", "e");
  const RefusingSystemCalls refusing({"locked", "closed-root"});
  for (const int concurrency : {1, 16}) {
    SCOPED_TRACE(concurrency);
    std::optional<DiskScanResult> result;
    {
      const DirectorySystemCalls::Override installed(refusing);
      result = scanner(concurrency).scan(folder / "root");
    }
    const DiskNode& root = result->root;
    const DiskNode locked = child(root, "locked");
    EXPECT_TRUE(locked.isDirectory());
    EXPECT_TRUE(locked.isUnreadable());
    // Its own blocks, which its parent's listing gave, as disk-usage tools
    // count a folder they cannot read.
    EXPECT_EQ(locked.effectiveSize(), sorvik::testing::allocatedBytesOf(folder / "root/locked"));
    const DiskNode three = child(child(child(child(root, "deep"), "one"), "two"), "three");
    EXPECT_FALSE(three.isUnreadable());
    EXPECT_TRUE(child(three, "locked").isUnreadable());
    const DiskNode modules = child(child(root, "web"), "node_modules");
    EXPECT_TRUE(modules.isUnreadable()) << "summarised, with a folder inside it could not open";
    EXPECT_EQ(modules.fileCount(), 1);
    EXPECT_FALSE(root.isUnreadable());
    EXPECT_FALSE(child(root, "open").isUnreadable());
    EXPECT_FALSE(child(root, "web").isUnreadable());
    EXPECT_EQ(result->skippedEntries, 3);
  }

  folder.writeFile("closed-root/f.txt", "f");
  const DirectorySystemCalls::Override installed(refusing);
  const DiskScanResult closed = scanner().scan(folder / "closed-root");
  EXPECT_TRUE(closed.root.isUnreadable());
  EXPECT_TRUE(closed.root.children().empty());
  EXPECT_EQ(closed.skippedEntries, 1);
}

TEST(FastBulkDiskScannerTest, CompactsBuildFoldersOnlyBesideTheirMarker) {
  TemporaryFolder folder;
  for (int index = 0; index < 30; ++index) {
    folder.writeFile("root/web/node_modules/pkg" + std::to_string(index) + "/index.js", std::string(5000, 'j'));
  }
  folder.writeFile("root/rust/Cargo.toml", "[package]");
  folder.writeFile("root/rust/target/debug/app", std::string(6000, 'r'));
  folder.writeFile("root/plain/target/output.txt", std::string(6000, 'p'));

  const DiskNode root = scanner().scan(folder / "root").root;
  const DiskNode& modules = child(child(root, "web"), "node_modules");
  EXPECT_TRUE(modules.isDirectory());
  EXPECT_TRUE(modules.children().empty());
  EXPECT_EQ(modules.fileCount(), 30);
  EXPECT_EQ(modules.logicalSize(), 150'000);
  EXPECT_TRUE(child(child(root, "rust"), "target").children().empty());
  EXPECT_EQ(child(child(root, "rust"), "target").fileCount(), 1);
  EXPECT_FALSE(child(child(root, "plain"), "target").children().empty());

  const DiskScanResult walked = scanner(16, false).scan(folder / "root");
  EXPECT_EQ(child(child(walked.root, "web"), "node_modules").children().size(), 30u);
  for (const auto& candidate : walked.duplicateCandidates) {
    EXPECT_EQ(candidate.path.find("node_modules"), std::string::npos) << candidate.path;
    EXPECT_EQ(candidate.path.find("target"), std::string::npos) << candidate.path;
  }
}

TEST(FastBulkDiskScannerTest, PerFolderFileCap) {
  TemporaryFolder folder;
  for (int index = 0; index < 20; ++index) {
    folder.writeFile("root/small/s" + std::to_string(index), std::string(1024, 's'));
    allocatedFile(folder / "root/large" / ("l" + std::to_string(index)), 1 << 20);
  }
  for (int index = 0; index < 18; ++index) {
    allocatedFile(folder / "root/mixed" / ("l" + std::to_string(index)), 1 << 20);
  }
  for (int index = 0; index < 10; ++index) {
    folder.writeFile("root/mixed/s" + std::to_string(index), std::string(1024, 's'));
  }
  const DiskNode root = scanner(16, true, 5).scan(folder / "root").root;  // 5 behaves as 16
  EXPECT_EQ(child(root, "small").children().size(), 16u);
  EXPECT_EQ(child(root, "small").fileCount(), 20);
  EXPECT_EQ(child(root, "small").logicalSize(), 20 * 1024);
  EXPECT_EQ(child(root, "large").children().size(), 20u);
  EXPECT_EQ(child(root, "mixed").children().size(), 18u);
  EXPECT_EQ(child(root, "mixed").fileCount(), 28);
}

TEST(FastBulkDiskScannerTest, LargeFilesAndDuplicateCandidateRules) {
  TemporaryFolder folder;
  // Long, but of no blocks: no large file, and no duplicate candidate (it
  // frees nothing, and would be read as its whole length of zeros).
  sparseFile(folder / "root/sparse-large.bin", 200'000);
  folder.writeFile("root/doc.txt", std::string(5000, 'd'));
  folder.writeFile("root/small.txt", std::string(100, 's'));
  folder.writeFile("root/.DS_Store", std::string(5000, 'x'));
  folder.writeFile("root/.ds_store", std::string(5000, 'x'));
  folder.writeFile("root/Tool.app/Contents/big.bin", std::string(150'000, 'b'));
  folder.writeFile("root/Tool.app/Contents/copy.txt", std::string(5000, 'c'));
  folder.writeFile("root/empty.txt", "");

  const DiskScanResult result = scanner().scan(folder / "root");
  const std::string root = (folder / "root").string();
  EXPECT_EQ(candidatePaths(result), (std::set<std::string>{root + "/doc.txt", root + "/.ds_store"}));
  std::set<std::string> large;
  for (const auto& item : result.largeFiles) {
    large.insert(item.name);
  }
  EXPECT_EQ(large, (std::set<std::string>{"big.bin"}));

  const DiskScanResult tiny = scanner(16, true, 64, 0).scan(folder / "root");
  EXPECT_FALSE(candidatePaths(tiny).contains(root + "/empty.txt"));
  EXPECT_TRUE(candidatePaths(tiny).contains(root + "/small.txt"));
}

// A file that takes no blocks (sparse, never written) takes no space in the
// map: a folder holding only it measures its own blocks, so that along every
// path a child is never larger than its parent; it is no large file, however
// long it is, and the root measures exactly the blocks of the rest.
TEST(FastBulkDiskScannerTest, ASparseFileTakesNoSpaceAlongItsPath) {
  TemporaryFolder folder;
  const auto data = folder.writeFile("root/docs/data.bin", std::string(64'000, 'd'));
  if (sorvik::testing::makeSparseFile(folder / "root/vm/disk.img", int64_t{1} << 30) != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  const DiskScanResult result = scanner().scan(folder / "root");
  const int64_t dataBlocks = sorvik::testing::allocatedBytesOf(data);
  EXPECT_EQ(result.root.effectiveSize(), dataBlocks + sorvik::testing::folderBlocksOf(folder / "root"));
  EXPECT_EQ(child(result.root, "vm").effectiveSize(), sorvik::testing::allocatedBytesOf(folder / "root/vm"));
  EXPECT_EQ(child(child(result.root, "vm"), "disk.img").effectiveSize(), 0);
  EXPECT_EQ(child(child(result.root, "vm"), "disk.img").logicalSize(), int64_t{1} << 30);
  result.root.walk([](const DiskNode& node) {
    for (const DiskNode& below : node.children()) {
      EXPECT_LE(below.effectiveSize(), node.effectiveSize()) << below.path() << " in " << node.path();
    }
    return true;
  });
  std::vector<std::string> large;
  for (const LargeFileItem& item : result.largeFiles) {
    large.push_back(item.name);
  }
  EXPECT_EQ(large, std::vector<std::string>{}) << "a file of no blocks frees nothing";
}

// A tree wide and deep enough that every visiting mode is used.
void writeWideTree(const TemporaryFolder& folder) {
  for (int top = 0; top < 9; ++top) {
    for (int middle = 0; middle < (top % 3) + 1; ++middle) {
      for (int leaf = 0; leaf < 4; ++leaf) {
        const std::string base = "root/t" + std::to_string(top) + "/m" + std::to_string(middle) + "/l" +
                                 std::to_string(leaf) + "/x/y";
        for (int file = 0; file < 3; ++file) {
          folder.writeFile(base + "/f" + std::to_string(file), std::string(static_cast<size_t>(4097 + top * 7 + file), 'q'));
        }
      }
    }
    allocatedFile(folder / ("root/t" + std::to_string(top)) / "big.bin", 300'000 + top);
  }
}

TEST(FastBulkDiskScannerTest, SameResultAtAnyConcurrency) {
  TemporaryFolder folder;
  writeWideTree(folder);
  const DiskScanResult reference = scanner(1).scan(folder / "root");
  EXPECT_EQ(reference.root.fileCount(), 9 + 4 * 3 * (1 + 2 + 3) * 3);
  for (const int concurrency : {4, 16}) {
    const DiskScanResult result = scanner(concurrency).scan(folder / "root");
    EXPECT_EQ(result.root, reference.root) << concurrency;
    EXPECT_EQ(result.largeFiles, reference.largeFiles) << concurrency;
    EXPECT_EQ(candidatePaths(result), candidatePaths(reference)) << concurrency;
    EXPECT_EQ(result.skippedEntries, reference.skippedEntries);
  }
}

// Progress is reported on the threads that do the work, so the reporting
// threads show which threads a scan used.
std::set<std::thread::id> scanThreads(const FastBulkDiskScanner& scanner, const std::filesystem::path& root) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  scanner.scan(root, [&](const ScanProgress&) {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
  });
  return threads;
}

TEST(FastBulkDiskScannerTest, AScanOnlyRaisesTheProcesssThreadLimitAndOnlyWhileItRuns) {
  TemporaryFolder folder;
  writeWideTree(folder);
  const auto limit = [] {
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  };
  const size_t before = limit();
  // The limit seen by every report before completion, at each concurrency.
  const auto limitsDuringScan = [&](int concurrency) {
    std::mutex mutex;
    std::set<size_t> limits;
    scanner(concurrency).scan(folder / "root", [&](const ScanProgress& progress) {
      std::lock_guard lock(mutex);
      if (progress.phase != ScanPhase::completed) {
        limits.insert(limit());
      }
    });
    return limits;
  };
  EXPECT_EQ(limitsDuringScan(static_cast<int>(before) + 8), std::set<size_t>{before + 8});
  EXPECT_EQ(limit(), before);
  // A scan with less concurrency never lowers the limit for the rest of the process.
  EXPECT_EQ(limitsDuringScan(1), std::set<size_t>{before});

  // While a narrow scan runs, another part of the process can still raise
  // the limit, and a wider scan still gets its width.
  {
    std::mutex mutex;
    std::condition_variable changed;
    bool narrowInside = false, release = false;
    std::thread narrow([&] {
      scanner(1).scan(folder / "root", [&](const ScanProgress&) {
        std::unique_lock lock(mutex);
        narrowInside = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
      });
    });
    {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return narrowInside; });
    }
    {
      const tbb::global_control raised(tbb::global_control::max_allowed_parallelism, before + 16);
      EXPECT_EQ(limit(), before + 16);
    }
    EXPECT_EQ(limitsDuringScan(static_cast<int>(before) + 8), std::set<size_t>{before + 8});
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    changed.notify_all();
    narrow.join();
  }
  EXPECT_EQ(limit(), before);

  // An application that allows one thread keeps every job of a wide scan on
  // the calling thread.
  {
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(scanThreads(scanner(16), folder / "root"), std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(limit(), 1u);
  }
  EXPECT_EQ(limit(), before);
}

TEST(FastBulkDiskScannerTest, ProgressEndsWithCompletionAndSequentialRootReportsEveryBranch) {
  TemporaryFolder folder;
  writeWideTree(folder);
  std::mutex mutex;
  std::vector<ScanProgress> reports;
  const auto record = [&](const ScanProgress& progress) {
    std::lock_guard lock(mutex);
    reports.push_back(progress);
  };
  scanner(0).scan((folder / "root/./t1/..").string(), record);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().phase, ScanPhase::completed);
  EXPECT_EQ(reports.back().fractionCompleted, 1.0);
  EXPECT_EQ(reports.back().currentPath, (folder / "root").string());
  std::vector<double> branchFractions;
  for (size_t index = 0; index + 1 < reports.size(); ++index) {
    EXPECT_GE(*reports[index].fractionCompleted, 0.02);
    EXPECT_LE(*reports[index].fractionCompleted, 0.98);
  }
  // Nine top-level branches, each reported when it finishes (the throttle
  // does not apply), and the fractions only rise.
  EXPECT_GE(reports.size(), 10u);
  for (size_t index = 1; index + 1 < reports.size(); ++index) {
    EXPECT_GE(*reports[index].fractionCompleted, *reports[index - 1].fractionCompleted);
  }
}

TEST(FastBulkDiskScannerTest, RootWithoutSubfoldersCompletesAtOne) {
  TemporaryFolder folder;
  folder.writeFile("root/only.txt", "x");
  std::vector<ScanProgress> reports;
  scanner().scan(folder / "root", [&](const ScanProgress& progress) { reports.push_back(progress); });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().fractionCompleted, 1.0);
  for (size_t index = 0; index + 1 < reports.size(); ++index) {
    EXPECT_LT(*reports[index].fractionCompleted, 0.5);
  }
}

// Runs `scanWith`, cancelling on its first progress report: the scan must
// end with the cancellation error and never report completion.
void expectCancelledOnFirstReport(
    const std::function<void(const ProgressCallback&, const vorn::CancellationToken&)>& scanWith) {
  vorn::CancellationSource source;
  std::atomic<bool> completed{false};  // reports may arrive on several threads at once
  const ProgressCallback onProgress = [&](const ScanProgress& progress) {
    if (progress.phase == ScanPhase::completed) {
      completed = true;
    }
    source.cancel();
  };
  EXPECT_THROW(scanWith(onProgress, source.token()), vorn::CancellationError);
  EXPECT_FALSE(completed);
}

TEST(FastBulkDiskScannerTest, CancellationYieldsNoResult) {
  TemporaryFolder folder;
  writeWideTree(folder);
  for (const int concurrency : {1, 16}) {
    expectCancelledOnFirstReport([&](const ProgressCallback& onProgress, const vorn::CancellationToken& token) {
      scanner(concurrency).scan(folder / "root", onProgress, token);
    });
  }
  vorn::CancellationSource cancelled;
  cancelled.cancel();
  EXPECT_THROW(scanner().scan(folder / "root", {}, cancelled.token()), vorn::CancellationError);
}

int nodeDepth(const DiskNode& node) {
  int deepest = 0;
  for (const DiskNode& child : node.children()) {
    deepest = std::max(deepest, 1 + nodeDepth(child));
  }
  return deepest;
}

// A pathological nesting is walked to a bounded depth, summarised below it
// and counted as skipped where even the summary stops, at any concurrency.
TEST(FastBulkDiskScannerTest, DeepNestingIsBoundedAndCounted) {
  TemporaryFolder folder;
  std::filesystem::path level = folder / "root";
  for (int depth = 1; depth <= 330; ++depth) {
    level /= "d";
    if (depth == 10 || depth == 300 || depth == 325) {
      std::filesystem::create_directories(level);
      std::ofstream(level / "f") << "x";
    }
  }
  std::filesystem::create_directories(level);
  for (const int concurrency : {1, 16}) {
    const DiskScanResult result = scanner(concurrency).scan(folder / "root");
    EXPECT_EQ(result.root.fileCount(), 2) << "the file 325 levels down lies beyond the summary";
    EXPECT_EQ(result.skippedEntries, 1);
    EXPECT_EQ(nodeDepth(result.root), 257);  // the folder 257 levels down is a childless summary
  }
}

TEST(FastBulkDiskScannerTest, SymbolicLinkRootIsResolved) {
  TemporaryFolder folder;
  folder.writeFile("real/data.txt", std::string(777, 'd'));
  std::filesystem::create_directory_symlink(folder / "real", folder / "alias");
  const DiskScanResult result = scanner().scan(folder / "alias");
  EXPECT_EQ(result.root.fileCount(), 1);
  EXPECT_EQ(result.root.path(), std::filesystem::canonical(folder / "real").string());
  EXPECT_TRUE(result.root.node(result.root.path() + "/data.txt"));
}

TEST(FastBulkDiskScannerTest, OtherVolumesAreNeitherShownNorCounted) {
  TemporaryFolder folder;
  folder.writeFile("root/own.txt", std::string(1000, 'o'));
  MountedTmpfs tmpfs(folder / "root/mounted", "8m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  folder.writeFile("root/mounted/inside.txt", std::string(50'000, 'i'));
  const DiskScanResult result = scanner().scan(folder / "root");
  EXPECT_FALSE(hasChild(result.root, "mounted"));
  EXPECT_EQ(result.root.fileCount(), 1);
}

// Overlay files report the device of their layer, its folders the
// overlay's: every file is counted, listed and noted as on any other volume.
TEST(FastBulkDiskScannerTest, OverlayFilesOfEveryLayerAreCounted) {
  TemporaryFolder folder;
  const sorvik::testing::MountedOverlay overlay(folder.path(), {{"dir/lower.bin", std::string(150'000, 'l')}});
  if (!overlay.mounted()) {
    GTEST_SKIP() << "cannot mount an overlay here (" << overlay.error() << "); needs root";
  }
  std::ofstream(overlay.merged() / "dir/upper.bin") << std::string(5000, 'u');
  const DiskScanResult result = scanner().scan(overlay.merged());
  const auto expected = sorvik::testing::findRegularFileTotals(overlay.merged());
  ASSERT_EQ(expected.files, 2);
  EXPECT_EQ(result.root.fileCount(), 2);
  EXPECT_EQ(result.root.logicalSize(), expected.logical);
  EXPECT_EQ(result.root.allocatedSize(), expected.allocated);
  EXPECT_EQ(child(result.root, "dir").children().size(), 2u);
  ASSERT_EQ(result.largeFiles.size(), 1u);
  EXPECT_EQ(result.largeFiles[0].name, "lower.bin");
  EXPECT_EQ(candidatePaths(result), (std::set<std::string>{(overlay.merged() / "dir/lower.bin").string(),
                                                           (overlay.merged() / "dir/upper.bin").string()}));
}

// Sparse files of the largest length a file may have (tmpfs allows it):
// folder totals, the root's and the progress figures stop at the largest
// value, whichever walk sums them, and never wrap round.
TEST(FastBulkDiskScannerTest, HugeSparseFilesClampTotalsAtTheLargestValue) {
  TemporaryFolder folder;
  MountedTmpfs tmpfs(folder / "tmpfs", "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  const auto root = folder / "tmpfs/root";
  for (const char* relative : {"a.img", "b.img", "walked/c.img", "walked/deeper/d.img", "walked/deeper/e.img",
                               "node_modules/f.img", "node_modules/g.img"}) {
    sparseFile(root / relative, INT64_MAX);
  }
  for (const int concurrency : {1, 16}) {
    std::mutex mutex;
    std::vector<ScanProgress> reports;
    const DiskScanResult result = scanner(concurrency).scan(root, [&](const ScanProgress& progress) {
      std::lock_guard lock(mutex);
      reports.push_back(progress);
    });
    EXPECT_EQ(result.root.fileCount(), 7);
    EXPECT_EQ(result.root.logicalSize(), INT64_MAX) << concurrency;
    EXPECT_EQ(result.root.allocatedSize(), 0);
    EXPECT_EQ(child(result.root, "walked").logicalSize(), INT64_MAX);
    EXPECT_EQ(child(result.root, "node_modules").logicalSize(), INT64_MAX);
    ASSERT_FALSE(reports.empty());
    for (const ScanProgress& report : reports) {
      EXPECT_GE(report.scannedBytes, 0) << concurrency;
    }
    EXPECT_EQ(reports.back().scannedBytes, INT64_MAX) << concurrency;
  }
  const DiskScanResult clusters = scanner().scanClusters(
      "Clusters", "/clusters", {(root / "walked").string(), (root / "node_modules").string()});
  EXPECT_EQ(clusters.root.fileCount(), 5);
  EXPECT_EQ(clusters.root.logicalSize(), INT64_MAX);
}

int64_t allocatedOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<int64_t>(info.st_blocks) * 512;
}

// The file nodes of the tree by path (folders left out).
std::map<std::string, DiskNode> fileNodes(const DiskNode& root) {
  std::map<std::string, DiskNode> files;
  root.walk([&](const DiskNode& node) {
    if (!node.isDirectory()) {
      files.emplace(node.path(), node);
    }
    return true;
  });
  return files;
}

// Lists every folder through readdir: getdents64 always fails as on a file
// system that does not support it.
class ReaddirOnlySystemCalls : public DirectorySystemCalls {
 public:
  ssize_t readEntries(int, void*, size_t) const override {
    errno = EINVAL;
    return -1;
  }
};

// A file of several names (hard links) takes its blocks once, as disk-usage
// tools count it: the name first in byte order carries them, every other
// name is listed with its length and allocated 0, whichever folder it lies
// in and whichever job meets it first. Its large-file items and duplicate
// candidates stay one per name with the file's own sizes.
TEST(FastBulkDiskScannerTest, HardLinkedFileTakesItsBlocksOnce) {
  TemporaryFolder folder;
  const auto root = folder / "root";
  const auto original = folder.writeFile("root/a/original.bin", std::string(150'000, 'h'));
  const std::vector<std::filesystem::path> names{original, root / "a/second.bin", root / "b/third.bin",
                                                 root / "b/deep/fourth.bin"};
  for (size_t index = 1; index < names.size(); ++index) {
    std::filesystem::create_directories(names[index].parent_path());
    std::filesystem::create_hard_link(original, names[index]);
  }
  const auto plain = folder.writeFile("root/b/plain.bin", std::string(5000, 'p'));
  const int64_t linkedBlocks = allocatedOf(original);
  ASSERT_GT(linkedBlocks, 0);
  const int64_t expectedAllocated = linkedBlocks + allocatedOf(plain) + sorvik::testing::folderBlocksOf(root);
  ASSERT_EQ(sorvik::testing::diskUsageOf(root), expectedAllocated);

  const struct {
    const char* name;
    int concurrency;
    bool readdirOnly;
  } cases[] = {{"getdents64, one lane", 1, false},
               {"getdents64, sixteen lanes", 16, false},
               {"readdir fallback", 16, true}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const ReaddirOnlySystemCalls readdirOnly;
    std::optional<DirectorySystemCalls::Override> override;
    if (testCase.readdirOnly) {
      override.emplace(readdirOnly);
    }
    const DiskScanResult result = scanner(testCase.concurrency).scan(root);
    EXPECT_EQ(result.skippedEntries, 0);
    EXPECT_EQ(result.root.fileCount(), 5);
    EXPECT_EQ(result.root.logicalSize(), 4 * 150'000 + 5000);
    EXPECT_EQ(result.root.allocatedSize(), expectedAllocated);

    const std::map<std::string, DiskNode> files = fileNodes(result.root);
    for (const auto& name : names) {
      ASSERT_TRUE(files.contains(name.string())) << name;
      const DiskNode& node = files.at(name.string());
      EXPECT_EQ(node.logicalSize(), 150'000) << name;
      EXPECT_EQ(node.allocatedSize(), name == original ? linkedBlocks : 0) << name;
    }
    // Every folder's total follows the name that carries the blocks, beside
    // its own.
    result.root.walk([&](const DiskNode& node) {
      if (node.isDirectory()) {
        int64_t sum = sorvik::testing::allocatedBytesOf(node.path());
        for (const DiskNode& child : node.children()) {
          sum += child.allocatedSize();
        }
        EXPECT_EQ(node.allocatedSize(), sum) << node.path();
      }
      return true;
    });

    // One large file, listed by the name that carries its blocks, with
    // every other name: removing it takes them all.
    ASSERT_EQ(result.largeFiles.size(), 1u);
    const LargeFileItem& item = result.largeFiles.front();
    EXPECT_EQ(item.allocatedSize, linkedBlocks);
    EXPECT_EQ(item.linkCount, 4u);
    EXPECT_EQ(item.url, original.string());
    std::set<std::string> listedNames(item.otherNames.begin(), item.otherNames.end());
    listedNames.insert(item.url);
    std::set<std::string> expectedNames;
    for (const auto& name : names) {
      expectedNames.insert(name.string());
    }
    EXPECT_EQ(listedNames, expectedNames);
    std::set<std::string> expectedCandidates{plain.string()};
    for (const auto& name : names) {
      expectedCandidates.insert(name.string());
    }
    EXPECT_EQ(candidatePaths(result), expectedCandidates);
  }
}

// Summarised build folders and the folders of a cluster pass share the
// scan's count of files met: a file named inside and outside a compact
// folder, or below two cluster roots, takes its blocks once, with the name
// first in byte order (a compact folder stands for the names inside it).
TEST(FastBulkDiskScannerTest, HardLinksAcrossCompactFoldersAndClusterRootsTakeTheirBlocksOnce) {
  TemporaryFolder folder;
  const auto root = folder / "root";
  const auto original = folder.writeFile("root/src/original.bin", std::string(60'000, 'h'));
  for (const char* name : {"root/node_modules/pkg/one.bin", "root/node_modules/pkg/two.bin",
                           "root/node_modules/other/three.bin", "root/lib/four.bin"}) {
    std::filesystem::create_directories((folder / name).parent_path());
    std::filesystem::create_hard_link(original, folder / name);
  }
  const int64_t blocks = allocatedOf(original);
  ASSERT_GT(blocks, 0);

  const auto ownBlocks = [&](const char* relative) { return sorvik::testing::allocatedBytesOf(folder / relative); };
  for (const int concurrency : {1, 16}) {
    const DiskScanResult result = scanner(concurrency).scan(root);
    EXPECT_EQ(result.root.fileCount(), 5) << concurrency;
    EXPECT_EQ(result.root.logicalSize(), 5 * 60'000) << concurrency;
    EXPECT_EQ(result.root.allocatedSize(), blocks + sorvik::testing::folderBlocksOf(root)) << concurrency;
    EXPECT_EQ(result.root.allocatedSize(), sorvik::testing::diskUsageOf(root)) << concurrency;
    const DiskNode modules = child(result.root, "node_modules");
    EXPECT_TRUE(modules.children().empty());
    EXPECT_EQ(modules.fileCount(), 3) << concurrency;
    EXPECT_EQ(modules.allocatedSize(), sorvik::testing::folderBlocksOf(root / "node_modules")) << concurrency;
    EXPECT_EQ(child(result.root, "lib").allocatedSize(), blocks + ownBlocks("root/lib")) << concurrency;
    EXPECT_EQ(child(result.root, "src").allocatedSize(), ownBlocks("root/src")) << concurrency;
  }
  // Where the first name lies inside the compact folder, the folder takes
  // the blocks.
  std::filesystem::remove(root / "lib/four.bin");
  const DiskScanResult inside = scanner().scan(root);
  EXPECT_EQ(child(inside.root, "node_modules").allocatedSize(),
            blocks + sorvik::testing::folderBlocksOf(root / "node_modules"));
  EXPECT_EQ(inside.root.allocatedSize(), sorvik::testing::diskUsageOf(root));
  ASSERT_TRUE(inside.linkedFiles);
  ASSERT_EQ(inside.linkedFiles->files().size(), 1u);
  EXPECT_FALSE(inside.linkedFiles->files().front().counted) << "no name met carries it";
  std::filesystem::create_hard_link(root / "src/original.bin", root / "lib/four.bin");

  const DiskScanResult clusters =
      scanner().scanClusters("Clusters", "/clusters", {(root / "src").string(), (root / "lib").string()});
  EXPECT_EQ(clusters.root.fileCount(), 2);
  EXPECT_EQ(clusters.root.logicalSize(), 2 * 60'000);
  EXPECT_EQ(clusters.root.allocatedSize(), blocks + ownBlocks("root/src") + ownBlocks("root/lib"));
  EXPECT_EQ(child(clusters.root, "lib").allocatedSize(), blocks + ownBlocks("root/lib"));
}

// What each folder takes by an independent walk (lstat, no link followed,
// no other file system entered): its own blocks, those of every entry in it
// and below it, and each file of several names once, with its name first in
// byte order. Also which name that is, for every file of several names.
struct RuleFigures {
  std::map<std::string, int64_t> folders;
  std::map<std::string, bool> carriesBlocks;  // every name of a file of several names
};

RuleFigures figuresByTheRule(const std::filesystem::path& top) {
  RuleFigures figures;
  struct stat rootInfo {};
  EXPECT_EQ(::lstat(top.c_str(), &rootInfo), 0);
  const std::string root = top.string();
  const auto charge = [&](const std::string& path, int64_t bytes) {
    for (std::string folder = path; folder.size() >= root.size(); folder = folder.substr(0, folder.rfind('/'))) {
      figures.folders[folder] += bytes;
      if (folder == root) {
        break;
      }
    }
  };
  std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> names;
  std::map<std::pair<dev_t, ino_t>, int64_t> blocks;
  std::vector<std::string> folders{root};
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    struct stat own {};
    EXPECT_EQ(::lstat(folder.c_str(), &own), 0) << folder;
    charge(folder, static_cast<int64_t>(own.st_blocks) * 512);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
      const std::string path = entry.path().string();
      struct stat info {};
      EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
      if (S_ISDIR(info.st_mode)) {
        if (info.st_dev == rootInfo.st_dev) {
          folders.push_back(path);
        }
      } else if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
        names[{info.st_dev, info.st_ino}].push_back(path);
        blocks[{info.st_dev, info.st_ino}] = static_cast<int64_t>(info.st_blocks) * 512;
      } else {
        charge(folder, static_cast<int64_t>(info.st_blocks) * 512);
      }
    }
  }
  for (auto& [file, paths] : names) {
    std::sort(paths.begin(), paths.end());
    charge(paths.front().substr(0, paths.front().rfind('/')), blocks[file]);
    for (const std::string& path : paths) {
      figures.carriesBlocks[path] = path == paths.front();
    }
  }
  return figures;
}

// Every folder node's blocks, by path.
std::map<std::string, int64_t> folderBlocks(const DiskNode& root) {
  std::map<std::string, int64_t> folders;
  root.walk([&](const DiskNode& node) {
    if (node.isDirectory()) {
      folders[node.path()] = node.allocatedSize();
    }
    return true;
  });
  return folders;
}

// The map counts what disk-usage tools count: each folder's own blocks
// (many empty folders add up), those of links and other entries, a file of
// several names once, on ext4 of 1 KiB blocks as on the disk the tests run
// on; every folder node holds what the walk of the rule gives it (a crowded
// folder's files left out as nodes, a compact folder measured whole).
TEST(FastBulkDiskScannerTest, TheMapCountsWhatDiskUsageToolsCount) {
  TemporaryFolder folder;
  const auto makeTree = [](const std::filesystem::path& root) {
    for (int top = 0; top < 30; ++top) {
      for (int inner = 0; inner < 100; ++inner) {
        std::filesystem::create_directories(root / ("empty/e" + std::to_string(top)) / ("f" + std::to_string(inner)));
      }
    }
    for (int index = 0; index < 40; ++index) {
      const std::filesystem::path file = root / ("crowd/f" + std::to_string(index));
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << std::string(static_cast<size_t>(700 * index + 1), 'c');
    }
    std::filesystem::create_directories(root / "web/node_modules/pkg/lib");
    std::ofstream(root / "web/node_modules/pkg/lib/index.js") << std::string(3000, 'j');
    std::filesystem::create_directories(root / "links");
    std::filesystem::create_symlink(std::string(200, 'x'), root / "links/long-target");
    std::filesystem::create_symlink("short", root / "links/short-target");
    std::filesystem::create_hard_link(root / "crowd/f39", root / "links/twin-of-f39");
    std::filesystem::create_hard_link(root / "crowd/f3", root / "web/node_modules/pkg/f3");
    std::filesystem::create_hard_link(root / "web/node_modules/pkg/lib/index.js", root / "links/index.js");
  };
  std::optional<sorvik::testing::MountedExt4Image> smallBlocks;
  smallBlocks.emplace(folder.makeFolder("ext4"), 1024);
  if (!smallBlocks->mounted()) {
    std::cerr << "ext4 of 1 KiB blocks left out: " << smallBlocks->error() << "\n";
    smallBlocks.reset();
  }
  std::vector<std::filesystem::path> roots{folder / "root"};
  if (smallBlocks) {
    roots.push_back(smallBlocks->mountPoint() / "root");
  }
  for (const std::filesystem::path& root : roots) {
    SCOPED_TRACE(root);
    makeTree(root);
    const RuleFigures expected = figuresByTheRule(root);
    ASSERT_EQ(expected.folders.at(root.string()), sorvik::testing::diskUsageOf(root));
    for (const int concurrency : {1, 16}) {
      SCOPED_TRACE(concurrency);
      const DiskScanResult result = scanner(concurrency, true, 16).scan(root);
      EXPECT_EQ(result.root.allocatedSize(), sorvik::testing::diskUsageOf(root));
      for (const auto& [path, bytes] : folderBlocks(result.root)) {
        EXPECT_EQ(bytes, expected.folders.at(path)) << path;
      }
      EXPECT_EQ(child(result.root, "empty").allocatedSize(), sorvik::testing::diskUsageOf(root / "empty"));
      EXPECT_EQ(child(result.root, "crowd").childCount(), 16u);
    }
  }
}

// A scan charges each file of several names to the same name every time,
// however many threads meet its names in whatever order: the figures of
// every node are those of the rule, scan after scan.
TEST(FastBulkDiskScannerTest, AFileOfSeveralNamesIsChargedToTheSameNameInEveryScan) {
  TemporaryFolder folder;
  const std::filesystem::path root = folder / "root";
  std::mt19937 random(11);
  std::vector<std::filesystem::path> files;
  for (int top = 0; top < 16; ++top) {
    for (int file = 0; file < 12; ++file) {
      files.push_back(folder.writeFile("root/t" + std::to_string(top) + "/m" + std::to_string(file % 3) + "/f" +
                                           std::to_string(file),
                                       std::string(static_cast<size_t>(1000 + 4096 * (file % 5)), 'f')));
    }
  }
  // Each file takes one to three more names in other folders, some inside
  // a compact folder, some in a folder too crowded to list them all.
  std::filesystem::create_directories(root / "web/node_modules");
  std::filesystem::create_directories(root / "crowd");
  for (size_t index = 0; index < files.size(); ++index) {
    const int more = 1 + static_cast<int>(random() % 3);
    for (int name = 0; name < more; ++name) {
      const std::filesystem::path where =
          name == 0 && index % 4 == 0   ? root / "web/node_modules"
          : name == 1 && index % 2 == 0 ? root / "crowd"
                                        : root / ("t" + std::to_string(random() % 16)) / "links";
      std::filesystem::create_directories(where);
      const std::string linkName = "n" + std::to_string(index) + "-" + std::to_string(name);
      std::filesystem::create_hard_link(files[index], where / linkName);
    }
  }
  const RuleFigures expected = figuresByTheRule(root);
  std::optional<DiskScanResult> first;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    DiskScanResult result = scanner(16, true, 16).scan(root);
    EXPECT_EQ(result.root.allocatedSize(), sorvik::testing::diskUsageOf(root));
    for (const auto& [path, bytes] : folderBlocks(result.root)) {
      EXPECT_EQ(bytes, expected.folders.at(path)) << path;
    }
    for (const auto& [path, node] : fileNodes(result.root)) {
      if (expected.carriesBlocks.contains(path)) {
        EXPECT_EQ(node.allocatedSize() > 0, expected.carriesBlocks.at(path)) << path;
      }
    }
    if (!first) {
      first = std::move(result);
      continue;
    }
    EXPECT_EQ(result.root, first->root);
    EXPECT_EQ(result.largeFiles, first->largeFiles);
    ASSERT_TRUE(result.linkedFiles && first->linkedFiles);
    ASSERT_EQ(result.linkedFiles->files().size(), first->linkedFiles->files().size());
    for (size_t index = 0; index < first->linkedFiles->files().size(); ++index) {
      const LinkedFile& file = result.linkedFiles->files()[index];
      EXPECT_EQ(file.names, first->linkedFiles->files()[index].names);
      EXPECT_EQ(file.counted, first->linkedFiles->files()[index].counted);
    }
  }
}

// The scanner's root totals over a real system tree equal those disk-usage
// tools count: du's blocks (folders and links included; /usr holds drivers
// of several names) and the files and lengths of find's list.
TEST(FastBulkDiskScannerTest, UsrTotalsEqualDiskUsageTools) {
  if (!std::filesystem::is_directory("/usr")) {
    GTEST_SKIP() << "no /usr";
  }
  const auto [files, allocated, logical] = sorvik::testing::findRegularFileTotals("/usr");
  const int64_t usage = sorvik::testing::diskUsageOf("/usr");
  const DiskScanResult result = FastBulkDiskScanner(52'428'800, 500, FastBulkDiskScanner::defaultConcurrency(),
                                                    true, 64, true, 4096)
                                    .scan("/usr");
  if (const auto after = sorvik::testing::findRegularFileTotals("/usr");
      after.files != files || after.allocated != allocated || after.logical != logical ||
      sorvik::testing::diskUsageOf("/usr") != usage) {
    GTEST_SKIP() << "/usr changed while it was scanned";
  }
  ASSERT_GT(usage, 0) << "du could not be run";
  EXPECT_EQ(result.root.fileCount(), files);
  EXPECT_EQ(result.root.allocatedSize(), usage);
  EXPECT_EQ(result.root.logicalSize(), logical);
}

TEST(ClusterScanningTest, EmptyAndSingleFolderPasses) {
  TemporaryFolder folder;
  folder.writeFile("a/x.txt", std::string(100, 'x'));
  int reports = 0;
  const DiskScanResult empty =
      scanner().scanClusters("Clusters", "/clusters", {}, [&](const ScanProgress&) { ++reports; });
  EXPECT_EQ(empty.root.id(), "/clusters");
  EXPECT_EQ(empty.root.name(), "Clusters");
  EXPECT_TRUE(empty.root.children().empty());
  EXPECT_EQ(reports, 0);

  const std::string a = (folder / "a").string();
  const DiskScanResult single = scanner().scanClusters("Clusters", "/clusters", {a, a + "/", a + "/."});
  EXPECT_EQ(single.root, scanner().scan(a).root);
}

// A folder named directly and through a link to it is one folder: scanned
// once, under one id.
TEST(ClusterScanningTest, FolderReachedTwiceIsScannedOnce) {
  TemporaryFolder folder;
  folder.writeFile("real/x.txt", std::string(100, 'x'));
  folder.writeFile("other/y.txt", std::string(200, 'y'));
  std::filesystem::create_directory_symlink(folder / "real", folder / "alias");
  const std::string real = (folder / "real").string(), alias = (folder / "alias").string();

  EXPECT_EQ(scanner().scanClusters("Clusters", "/clusters", {real, alias}).root, scanner().scan(real).root);
  const DiskScanResult result =
      scanner().scanClusters("Clusters", "/clusters", {alias, real, (folder / "other").string()});
  ASSERT_EQ(result.root.children().size(), 2u);
  EXPECT_NE(result.root.children()[0].id(), result.root.children()[1].id());
  EXPECT_EQ(result.root.fileCount(), 2);

  // A folder inside another listed folder is measured once, within it.
  folder.writeFile("real/inner/z.txt", std::string(300, 'z'));
  const DiskScanResult nested =
      scanner().scanClusters("Clusters", "/clusters", {real + "/inner", (folder / "other").string(), real});
  ASSERT_EQ(nested.root.children().size(), 2u);
  EXPECT_EQ(nested.root.fileCount(), 3);
}

TEST(ClusterScanningTest, CancellationYieldsNoResult) {
  TemporaryFolder folder;
  writeWideTree(folder);
  std::vector<std::string> urls;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "root")) {
    if (entry.is_directory()) {
      urls.push_back(entry.path().string());
    }
  }
  ASSERT_GE(urls.size(), 3u);
  // With fewer lanes than folders, a folder always starts after the cancel.
  for (const int concurrency : {1, 2}) {
    expectCancelledOnFirstReport([&](const ProgressCallback& onProgress, const vorn::CancellationToken& token) {
      scanner(concurrency).scanClusters("Clusters", "/clusters", urls, onProgress, token);
    });
  }
}

TEST(ClusterScanningTest, SyntheticRootWithProgressOverFolders) {
  TemporaryFolder folder;
  folder.writeFile("a/x.txt", std::string(3000, 'x'));
  folder.writeFile("b/y.txt", std::string(9000, 'y'));
  folder.writeFile("c/sub/z.txt", std::string(6000, 'z'));
  std::mutex mutex;
  std::vector<ScanProgress> reports;
  const auto before = std::chrono::system_clock::now();
  const DiskScanResult result = scanner().scanClusters(
      "Picked", "/picked", {(folder / "a").string(), (folder / "b").string(), (folder / "c").string()},
      [&](const ScanProgress& progress) {
        std::lock_guard lock(mutex);
        reports.push_back(progress);
      });
  EXPECT_EQ(result.root.id(), "cluster:/picked");
  EXPECT_EQ(result.root.path(), "/picked");
  EXPECT_EQ(result.root.fileCount(), 3);
  EXPECT_EQ(result.root.logicalSize(), 18000);
  ASSERT_EQ(result.root.children().size(), 3u);
  EXPECT_EQ(result.root.children()[0].name(), "b");
  EXPECT_EQ(result.root.children()[2].name(), "a");
  ASSERT_TRUE(result.root.modificationDate());
  EXPECT_GE(*result.root.modificationDate(), before);

  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().phase, ScanPhase::completed);
  EXPECT_EQ(reports.back().currentPath, "/picked");
  std::vector<double> branchFractions;
  for (const auto& report : reports) {
    const bool finishedFolder = report.currentPath == (folder / "a").string() ||
                                report.currentPath == (folder / "b").string() ||
                                report.currentPath == (folder / "c").string();
    if (report.phase == ScanPhase::scanning && finishedFolder && report.fractionCompleted >= 1.0 / 3) {
      branchFractions.push_back(*report.fractionCompleted);
    }
  }
  std::sort(branchFractions.begin(), branchFractions.end());
  ASSERT_GE(branchFractions.size(), 3u);
  EXPECT_GE(branchFractions[branchFractions.size() - 2], 2.0 / 3);
  EXPECT_DOUBLE_EQ(branchFractions.back(), 0.98);
}

TEST(ClusterScanningTest, EachFolderIsMeasuredOnItsOwnVolume) {
  TemporaryFolder folder;
  folder.writeFile("disk/local.txt", std::string(1000, 'l'));
  MountedTmpfs tmpfs(folder / "other");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  folder.writeFile("other/remote.txt", std::string(2000, 'r'));
  const DiskScanResult result = scanner().scanClusters(
      "Two volumes", "/two", {(folder / "disk").string(), (folder / "other").string()});
  EXPECT_EQ(result.root.fileCount(), 2);
  EXPECT_EQ(child(result.root, "other").logicalSize(), 2000);
}

}  // namespace
}  // namespace sorvik
