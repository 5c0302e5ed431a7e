// The system-junk panel's display caches and the ignore list's application
// to the workspace, at 100,000 junk items with 100 ignored prefixes (the goal
// is under 50 ms each), and the ignore test alone: the prepared matcher the
// workspace uses beside the store's one-path test.
//
// The view model runs on this thread with the application's own services
// over a temporary home (HOME and the XDG folders point into it), so nothing
// of the user's is read or written.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace sorvik;

constexpr int itemCount = 100'000;
constexpr int prefixCount = 100;

// The application object and a view model over a temporary home, made once.
CleanWorkspaceViewModel& workspace() {
  static CleanWorkspaceViewModel* viewModel = [] {
    static char folderTemplate[] = "/tmp/sorvik-bench-workspace-XXXXXX";
    const std::filesystem::path home = ::mkdtemp(folderTemplate);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    static int argc = 1;
    static char name[] = "sorvik-bench-workspace-junk";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return new CleanWorkspaceViewModel(WorkspaceServices::forRunningApplication(&application));
  }();
  return *viewModel;
}

// 1,000 project folders of 100 items each, across the ten categories.
SystemJunkScanReport junkReport() {
  std::vector<SystemJunkItem> items;
  items.reserve(itemCount);
  for (int index = 0; index < itemCount; ++index) {
    const auto category = static_cast<SystemJunkCategory>(index % 10);
    const std::string path = "/home/u/projects/p" + std::to_string(index / 100) + "/cache/item-" +
                             std::to_string(index);
    items.emplace_back(category, "Item " + std::to_string(index), "~/projects/cache", path, itemCount - index, 1,
                       std::nullopt, index % 3 == 0 ? JunkSafetyLevel::review : JunkSafetyLevel::safe);
  }
  return SystemJunkScanReport(std::move(items), 0, vorn::dateFromTimeInterval(1'800'000'000), 1.0);
}

// Every tenth project folder: 10 % of the items are ignored.
std::set<std::string> ignoredPrefixes() {
  std::set<std::string> prefixes;
  for (int index = 0; index < prefixCount; ++index) {
    prefixes.insert("/home/u/projects/p" + std::to_string(index * 10));
  }
  return prefixes;
}

void prepare(CleanWorkspaceViewModel& viewModel) {
  viewModel.ignoredPaths.set(ignoredPrefixes());
  viewModel.systemJunkReport.set(junkReport());
}

void BM_JunkDisplayCacheRebuild(benchmark::State& state) {
  CleanWorkspaceViewModel& viewModel = workspace();
  prepare(viewModel);
  viewModel.junkSearchText.set("");
  for (auto _ : state) {
    viewModel.rebuildJunkDisplayCaches();
    benchmark::DoNotOptimize(viewModel.cachedFilteredJunkItems.get().size());
  }
  state.counters["listed"] = static_cast<double>(viewModel.cachedFilteredJunkItems.get().size());
  state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_JunkDisplayCacheRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A search typed into the panel: the field's hook rebuilds once.
void BM_JunkSearchTextChange(benchmark::State& state) {
  CleanWorkspaceViewModel& viewModel = workspace();
  prepare(viewModel);
  bool toggle = false;
  for (auto _ : state) {
    viewModel.junkSearchText.set(toggle ? "item 9" : "item 1");
    toggle = !toggle;
  }
  viewModel.junkSearchText.set("");
}
BENCHMARK(BM_JunkSearchTextChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every item selected, then the list applied: the selection pruned, the
// caches rebuilt.
void BM_IgnoreListApplication(benchmark::State& state) {
  CleanWorkspaceViewModel& viewModel = workspace();
  prepare(viewModel);
  std::set<std::string> everyItem;
  for (const SystemJunkItem& item : viewModel.systemJunkReport.get()->items) {
    everyItem.insert(item.id);
  }
  for (auto _ : state) {
    state.PauseTiming();
    viewModel.selectedJunkIDs.set(everyItem);
    state.ResumeTiming();
    viewModel.applyIgnoreListToActiveResults();
  }
  state.counters["kept"] = static_cast<double>(viewModel.selectedJunkIDs.get().size());
}
BENCHMARK(BM_IgnoreListApplication)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Applied again to a selection it already pruned (90,000 ids kept): no
// set is rebuilt between the runs.
void BM_IgnoreListReapplication(benchmark::State& state) {
  CleanWorkspaceViewModel& viewModel = workspace();
  prepare(viewModel);
  std::set<std::string> everyItem;
  for (const SystemJunkItem& item : viewModel.systemJunkReport.get()->items) {
    everyItem.insert(item.id);
  }
  viewModel.selectedJunkIDs.set(std::move(everyItem));
  viewModel.applyIgnoreListToActiveResults();
  for (auto _ : state) {
    viewModel.applyIgnoreListToActiveResults();
  }
  state.counters["kept"] = static_cast<double>(viewModel.selectedJunkIDs.get().size());
}
BENCHMARK(BM_IgnoreListReapplication)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The list edited before each application (one prefix more, then one less),
// as adding or removing a path does: every item's path is matched against
// the changed list again, which the runs above do only once.
void BM_IgnoreListApplicationAfterEdit(benchmark::State& state) {
  CleanWorkspaceViewModel& viewModel = workspace();
  prepare(viewModel);
  std::set<std::string> everyItem;
  for (const SystemJunkItem& item : viewModel.systemJunkReport.get()->items) {
    everyItem.insert(item.id);
  }
  const std::set<std::string> original = ignoredPrefixes();
  std::set<std::string> edited = original;
  edited.insert("/home/u/projects/p5");
  bool useEdited = false;
  for (auto _ : state) {
    state.PauseTiming();
    viewModel.selectedJunkIDs.set(everyItem);
    viewModel.ignoredPaths.set(useEdited ? edited : original);
    useEdited = !useEdited;
    state.ResumeTiming();
    viewModel.applyIgnoreListToActiveResults();
  }
  viewModel.ignoredPaths.set(original);
}
BENCHMARK(BM_IgnoreListApplicationAfterEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the shred queue holding every item's path as well.
void BM_IgnoreListApplicationWithShredQueue(benchmark::State& state) {
  CleanWorkspaceViewModel& viewModel = workspace();
  prepare(viewModel);
  std::set<std::string> everyItem;
  std::vector<std::string> queue;
  for (const SystemJunkItem& item : viewModel.systemJunkReport.get()->items) {
    everyItem.insert(item.id);
    queue.push_back(item.url);
  }
  for (auto _ : state) {
    state.PauseTiming();
    viewModel.selectedJunkIDs.set(everyItem);
    viewModel.shredQueueURLs.set(queue);
    state.ResumeTiming();
    viewModel.applyIgnoreListToActiveResults();
  }
  state.counters["queueKept"] = static_cast<double>(viewModel.shredQueueURLs.get().size());
  viewModel.shredQueueURLs.set({});
}
BENCHMARK(BM_IgnoreListApplicationWithShredQueue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The ignore test over the items' paths alone.
void BM_IgnoreTestPreparedMatcher(benchmark::State& state) {
  const SystemJunkScanReport report = junkReport();
  const std::set<std::string> prefixes = ignoredPrefixes();
  for (auto _ : state) {
    const IgnoredPathMatcher matcher(prefixes);
    int ignored = 0;
    for (const SystemJunkItem& item : report.items) {
      ignored += matcher.isIgnored(item.url) ? 1 : 0;
    }
    benchmark::DoNotOptimize(ignored);
  }
  state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_IgnoreTestPreparedMatcher)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The store's one-path test prepares the whole list (each entry looked up on
// the disk, links followed) for every path: timed over the first 1,000 items.
void BM_IgnoreTestOnePathAtATime(benchmark::State& state) {
  const SystemJunkScanReport report = junkReport();
  const std::set<std::string> prefixes = ignoredPrefixes();
  constexpr size_t sampled = 1000;
  for (auto _ : state) {
    int ignored = 0;
    for (size_t index = 0; index < sampled && index < report.items.size(); ++index) {
      ignored += IgnoreListStore::isIgnored(report.items[index].url, prefixes) ? 1 : 0;
    }
    benchmark::DoNotOptimize(ignored);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sampled));
}
BENCHMARK(BM_IgnoreTestOnePathAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
