// Pruning removed paths from a size tree of about a million nodes (10,000
// folders of 99 files below four levels of ten folders), as the workspace
// does after every cleanup: 1, 100 and 10,000 files. The memory counters
// count what malloc's heap holds (mallinfo2) plus the arena blocks the trees
// map straight from the kernel: the bytes the tree holds, and the bytes the
// pruned tree adds while both are alive.

#include "SorvikCore/Models/DiskTreeBuilder.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace sorvik;

constexpr int fanout = 10;
constexpr int folderLevels = 4;
constexpr int filesPerFolder = 99;

size_t heapBytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

size_t treeBytes(size_t heapBefore, const DiskNode& tree, size_t mappedBefore = 0) {
  return heapBytes() - heapBefore + tree.storage()->mappedBytes() - mappedBefore;
}

int64_t fileSize(uint64_t index) {
  uint64_t mixed = index * 0x9E3779B97F4A7C15ULL;
  mixed ^= mixed >> 29;
  return static_cast<int64_t>(mixed % 2'000'000);
}

struct Counter {
  uint64_t files = 0;
};

// Built as a scan builds it: bottom-up, each folder's children stored as
// one sorted run.
DiskNodeRecord makeFolder(DiskTreeBuilder& builder, const std::string& name, int level, Counter& counter) {
  std::vector<DiskNodeRecord> children;
  int64_t allocated = 0, logical = 0, files = 0;
  const Date date{std::chrono::seconds(1'700'000'000)};
  if (level == folderLevels) {
    for (int index = 0; index < filesPerFolder; ++index) {
      const int64_t size = fileSize(counter.files++);
      const int64_t blocks = (size + 4095) / 4096 * 4096;
      children.push_back(builder.file("file-" + std::to_string(index) + ".dat", blocks, size, date));
      allocated += blocks;
      logical += size;
      files += 1;
    }
  } else {
    for (int index = 0; index < fanout; ++index) {
      children.push_back(makeFolder(builder, "folder-" + std::to_string(index), level + 1, counter));
      allocated += children.back().allocatedSize;
      logical += children.back().logicalSize;
      files += children.back().fileCount;
    }
  }
  std::stable_sort(children.begin(), children.end(), recordSortsBefore);
  return builder.folder(name, allocated, logical, files, date, children);
}

int64_t countNodes(const DiskNode& root) {
  int64_t count = 0;
  root.walk([&](const DiskNode&) {
    ++count;
    return true;
  });
  return count;
}

constexpr char rootPath[] = "/home/user/Tree";

// The path of the file numbered `index` in the order the tree was made.
std::string filePath(size_t index) {
  std::string path = rootPath;
  size_t folder = index / filesPerFolder;
  std::string folders;
  for (int level = 0; level < folderLevels; ++level) {
    folders.insert(0, "/folder-" + std::to_string(folder % fanout));
    folder /= fanout;
  }
  return path + folders + "/file-" + std::to_string(index % filesPerFolder) + ".dat";
}

// The removed files, spread evenly over the tree.
std::unordered_set<std::string> removedPaths(size_t count) {
  size_t files = filesPerFolder;
  for (int level = 0; level < folderLevels; ++level) {
    files *= fanout;
  }
  std::unordered_set<std::string> removed;
  const size_t stride = files / count;
  for (size_t index = 0; index < count; ++index) {
    removed.insert(filePath(index * stride + index % stride));
  }
  return removed;
}

void BM_PruneTree(benchmark::State& state) {
  const size_t before = heapBytes();
  Counter counter;
  const DiskNode root = [&] {
    DiskTreeBuilder builder;
    const DiskNodeRecord top = makeFolder(builder, "Tree", 0, counter);
    return builder.finish(top, rootPath);
  }();
  const size_t oneTree = treeBytes(before, root);
  const auto removed = removedPaths(static_cast<size_t>(state.range(0)));
  const int64_t nodes = countNodes(root);
  size_t found = 0;
  for (const std::string& path : removed) {
    found += root.node(path) ? 1 : 0;
  }
  if (found != removed.size()) {
    state.SkipWithError("a removed path is not in the tree");
    return;
  }

  for (auto _ : state) {
    const std::optional<DiskNode> pruned = root.removingPaths(removed);
    benchmark::DoNotOptimize(pruned);
  }
  // The memory once more outside the timed loop: malloc's figures take a
  // walk over its arenas that the pruning itself does not.
  const size_t start = heapBytes();
  const std::optional<DiskNode> pruned = root.removingPaths(removed);
  const size_t added = treeBytes(start, *pruned, root.storage()->mappedBytes());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["treeBytesPerNode"] = static_cast<double>(oneTree) / static_cast<double>(nodes);
  state.counters["removed"] = static_cast<double>(removed.size());
  state.counters["bothTreesOverOne"] = static_cast<double>(oneTree + added) / static_cast<double>(oneTree);
}
// Real time: the pruning of many paths spreads over oneTBB's threads.
BENCHMARK(BM_PruneTree)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
