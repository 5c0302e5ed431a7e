// The duplicate folder tree at 100,000 duplicate groups (200,000 copies in
// 1,000 folders), offscreen: flattening the fully open tree, what a
// selection change of one copy repaints, the longest paint while scrolling
// the whole list page by page, the bytes the view layer adds per row (the
// rows, their index and the shown selection; the tree is the view model's),
// a new panel opened on a large selection, the click on Keep Oldest to the
// refreshed panel, and a new panel's first paint. Its own main: the views
// need the QApplication of the GUI thread.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WayBack.h"
#include "SorvikApp/ViewModels/WorkQueues.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeDelegate.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeUIState.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>

#include <malloc.h>
#include <time.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

namespace sorvik {
namespace {

CleanWorkspaceViewModel* workspace = nullptr;
WorkQueues* workQueues = nullptr;

constexpr int64_t groupCount = 100'000;

// Two copies per group: one under /data/a<k>, one under /data/b<k>, 100
// groups per folder pair.
std::vector<DuplicateGroup> makeGroups() {
  std::vector<DuplicateGroup> groups;
  groups.reserve(groupCount);
  for (int64_t index = 0; index < groupCount; ++index) {
    const std::string folder = std::to_string(index / 200);
    const std::string name = "file-" + std::to_string(index) + ".bin";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(index * 2654435761ULL));
    groups.emplace_back(hash, 1'000'000 - index, std::vector<std::string>{"/data/a" + folder + "/" + name,
                                                                          "/data/b" + folder + "/" + name});
  }
  return groups;
}

const DuplicateTreeNode& tree() {
  static const DuplicateTreeNode root = [] {
    workspace->duplicateGroups.set(makeGroups());
    workspace->duplicateTreeRoot.set(*DuplicateTreeBuilder::build(workspace->duplicateGroups.get(), "/data"));
    return *workspace->duplicateTreeRoot.get();
  }();
  return root;
}

size_t heapBytes() { return ::mallinfo2().uordblks; }

void BM_FlattenFullyOpenTree(benchmark::State& state) {
  const DuplicateTreeNode& root = tree();
  DuplicateTreeUIState treeState;
  treeState.syncAndFlatten(root, true);
  for (auto _ : state) {
    treeState.expandAll(root);
    benchmark::DoNotOptimize(treeState.visibleRows.get().data());
  }
  state.counters["rows"] = static_cast<double>(treeState.visibleRows.get().size());
}
BENCHMARK(BM_FlattenFullyOpenTree)->Unit(benchmark::kMillisecond);

// The builder's flattening alone (the rows made and dropped), every folder open.
void BM_FlattenRowsOnly(benchmark::State& state) {
  const DuplicateTreeNode& root = tree();
  const DuplicateOpenFolders open = DuplicateOpenFolders::everyFolderOf(root);
  size_t rows = 0;
  for (auto _ : state) {
    const FlattenedDuplicateRows flattened = DuplicateTreeBuilder::flattenVisibleRows(root, open, "");
    rows = flattened.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FlattenRowsOnly)->Unit(benchmark::kMillisecond);

// What a new tree costs when it arrives: the forced sync of a fresh state
// (the root and its first folders open).
void BM_FirstSyncOfANewTree(benchmark::State& state) {
  const DuplicateTreeNode& root = tree();
  size_t rows = 0;
  for (auto _ : state) {
    DuplicateTreeUIState treeState;
    treeState.syncAndFlatten(root, true);
    rows = treeState.visibleRows.get().size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FirstSyncOfANewTree)->Unit(benchmark::kMillisecond);

struct ShownTree {
  std::unique_ptr<DuplicateTreeView> view;
  size_t viewLayerBytes = 0;
};

ShownTree showFullyOpenTree() {
  const DuplicateTreeNode& root = tree();
  workspace->selectedDuplicateURLs.set({});
  ShownTree shown;
  const size_t before = heapBytes();
  shown.view = std::make_unique<DuplicateTreeView>(*workspace, root);
  shown.view->model().expandAll();
  shown.view->resize(1100, 800);
  shown.view->show();
  QApplication::processEvents();
  shown.viewLayerBytes = heapBytes() - before;
  return shown;
}

void BM_SelectionChangeRepaintsOneRow(benchmark::State& state) {
  ShownTree shown = showFullyOpenTree();
  DuplicateTreeView& view = *shown.view;
  QListView& list = *view.list();
  list.scrollTo(view.model().index(50'000), QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  const int row = list.indexAt(list.viewport()->rect().center()).row();
  int64_t painted = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const int64_t before = view.delegate().paintedRows();
    const int target = view.model().kind(row) == DuplicateTreeModel::Kind::file ? row : row + 1;
    view.model().setFileSelected(target, rounds % 2 == 0);
    QApplication::processEvents();
    painted += view.delegate().paintedRows() - before;
    ++rounds;
  }
  state.counters["rows_painted_per_change"] = static_cast<double>(painted) / static_cast<double>(rounds);
  state.counters["rows_reported"] = static_cast<double>(view.model().lastReportedRowCount());
}
BENCHMARK(BM_SelectionChangeRepaintsOneRow)->Unit(benchmark::kMillisecond);

double threadMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Keep Oldest's choice is worked out on a worker: the time on the GUI
// thread is that of the call and of the choice's way back, in ms of its
// processor clock; the worker's is waited for.
double autoSelectOldest() {
  const double start = threadMilliseconds();
  workspace->autoSelectDuplicates(true);
  const double asked = threadMilliseconds();
  workQueues->waitForDone();
  const double done = threadMilliseconds();
  QCoreApplication::sendPostedEvents(&WayBackInbox::instance(), WayBackParcel::eventType());
  return (asked - start) + (threadMilliseconds() - done);
}

// Page by page through the whole list, each page painted at once. Wall time
// counts what the other processes of a shared machine take from the thread;
// the thread's own processor time is what the paint costs.
void BM_ScrollWholeListLongestFrame(benchmark::State& state) {
  ShownTree shown = showFullyOpenTree();
  QListView& list = *shown.view->list();
  QScrollBar& bar = *list.verticalScrollBar();
  double longestWall = 0;
  double longestCpu = 0;
  int64_t frames = 0;
  int64_t slowFrames = 0;
  int64_t slowCpuFrames = 0;
  double total = 0;
  double totalCpu = 0;
  int longestAt = -1;
  for (auto _ : state) {
    for (int value = 0; value <= bar.maximum(); value += list.viewport()->height()) {
      bar.setValue(value);
      QElapsedTimer timer;
      timer.start();
      const double cpuBefore = threadMilliseconds();
      list.viewport()->repaint();
      const double cpu = threadMilliseconds() - cpuBefore;
      const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      if (ms > longestWall) {
        longestWall = ms;
        longestAt = static_cast<int>(frames);
      }
      longestCpu = std::max(longestCpu, cpu);
      slowFrames += ms >= 16 ? 1 : 0;
      slowCpuFrames += cpu >= 16 ? 1 : 0;
      total += ms;
      totalCpu += cpu;
      ++frames;
    }
    bar.setValue(0);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["longest_frame_ms"] = longestWall;
  state.counters["longest_frame_at"] = longestAt;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
  state.counters["frames_over_16ms"] = static_cast<double>(slowFrames);
  state.counters["frames_over_16ms_cpu"] = static_cast<double>(slowCpuFrames);
  state.counters["mean_frame_ms"] = total / static_cast<double>(frames);
  state.counters["mean_frame_cpu_ms"] = totalCpu / static_cast<double>(frames);
  state.counters["rows"] = static_cast<double>(shown.view->model().rowCount());
}
BENCHMARK(BM_ScrollWholeListLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// One refresh of the whole duplicates workspace (tree shown) while half the
// copies are selected: what every change of the view model costs it.
void BM_WorkspaceRefreshWithLargeSelection(benchmark::State& state) {
  tree();
  std::set<std::string> half;
  for (const DuplicateGroup& group : workspace->duplicateGroups.get()) {
    half.insert(group.files.back());
  }
  workspace->selectedDuplicateURLs.set(std::move(half));
  DuplicatesWorkspaceView view(*workspace);
  view.resize(1300, 800);
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.refreshNow();
  }
  state.counters["selected"] = static_cast<double>(workspace->selectedDuplicateURLs.get().size());
  workspace->selectedDuplicateURLs.set({});
  QApplication::processEvents();
}
BENCHMARK(BM_WorkspaceRefreshWithLargeSelection)->Unit(benchmark::kMillisecond);

// A large selection (one copy of every group, as Keep Oldest leaves it)
// made before a new tree panel opens: the panel's build, its first layout
// and its first frame, on the GUI thread's processor clock. Nothing of it
// should grow with the selection.
void BM_NewTreePanelWithLargeSelection(benchmark::State& state) {
  const DuplicateTreeNode& root = tree();
  autoSelectOldest();
  // The view model's own answers (fully selected groups, selected bytes)
  // are worked out once, before the first panel, as the workspace does.
  benchmark::DoNotOptimize(workspace->fullySelectedDuplicateHashes().size());
  benchmark::DoNotOptimize(workspace->selectedDuplicateBytes());
  double longestBuild = 0;
  double longestFrame = 0;
  for (auto _ : state) {
    const double start = threadMilliseconds();
    auto view = std::make_unique<DuplicateTreeView>(*workspace, root);
    view->resize(1100, 800);
    const double built = threadMilliseconds();
    view->show();
    QApplication::processEvents();
    const double shown = threadMilliseconds();
    longestBuild = std::max(longestBuild, built - start);
    longestFrame = std::max(longestFrame, shown - built);
    state.SetIterationTime((shown - start) / 1e3);
    state.PauseTiming();
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["selected"] = static_cast<double>(workspace->selectedDuplicateURLs.get().size());
  state.counters["longest_build_cpu_ms"] = longestBuild;
  state.counters["longest_show_cpu_ms"] = longestFrame;
  workspace->selectedDuplicateURLs.set({});
  QApplication::processEvents();
}
BENCHMARK(BM_NewTreePanelWithLargeSelection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The click on Keep Oldest in the duplicates workspace (the tree shown,
// nothing selected before): the action itself (its call and its choice's
// way back), then the panel's refresh that follows it and the frame, each
// on the GUI thread's processor clock.
void BM_KeepOldestToRefreshedPanel(benchmark::State& state) {
  tree();
  workspace->selectedDuplicateURLs.set({});
  DuplicatesWorkspaceView view(*workspace);
  view.resize(1300, 800);
  view.show();
  QApplication::processEvents();
  double longestAction = 0;
  double longestRefresh = 0;
  for (auto _ : state) {
    const double action = autoSelectOldest();
    const double selected = threadMilliseconds();
    QApplication::processEvents();
    const double refresh = threadMilliseconds() - selected;
    longestAction = std::max(longestAction, action);
    longestRefresh = std::max(longestRefresh, refresh);
    state.SetIterationTime((action + refresh) / 1e3);
    state.PauseTiming();
    workspace->selectedDuplicateURLs.set({});
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["selected"] = static_cast<double>(workspace->selectedDuplicateURLs.get().size());
  state.counters["longest_action_cpu_ms"] = longestAction;
  state.counters["longest_refresh_cpu_ms"] = longestRefresh;
}
BENCHMARK(BM_KeepOldestToRefreshedPanel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first paint of a new duplicates panel on the folder tree (the root
// and its first folders open, a page of rows in view), the whole panel and
// its tree's list alone, on the GUI thread's processor clock: the first
// iteration pays what nothing before it made (the symbols' pictures, the
// fonts' glyphs; run this case alone to see it), the others what every new
// panel pays.
void BM_PanelFirstPaint(benchmark::State& state) {
  tree();
  workspace->selectedDuplicateURLs.set({});
  double first = -1;
  double longestLater = 0;
  double longestList = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<DuplicatesWorkspaceView>(*workspace);
    view->resize(1300, 800);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
    const double start = threadMilliseconds();
    view->repaint();
    const double painted = threadMilliseconds() - start;
    state.SetIterationTime(painted / 1e3);
    if (first < 0) {
      first = painted;
    } else {
      longestLater = std::max(longestLater, painted);
    }
    state.PauseTiming();
    if (view->treeView() != nullptr) {
      const double listStart = threadMilliseconds();
      view->treeView()->list()->viewport()->repaint();
      longestList = std::max(longestList, threadMilliseconds() - listStart);
    }
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["first_paint_cpu_ms"] = first;
  state.counters["longest_later_paint_cpu_ms"] = longestLater;
  state.counters["longest_list_repaint_cpu_ms"] = longestList;
}
BENCHMARK(BM_PanelFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_ViewLayerBytesPerRow(benchmark::State& state) {
  tree();
  size_t bytes = 0;
  int rows = 0;
  for (auto _ : state) {
    ShownTree shown = showFullyOpenTree();
    bytes = shown.viewLayerBytes;
    rows = shown.view->model().rowCount();
  }
  state.counters["rows"] = rows;
  state.counters["bytes_per_row"] = static_cast<double>(bytes) / rows;
}
BENCHMARK(BM_ViewLayerBytesPerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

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
}  // namespace sorvik

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path home = sorvik::makeTemporaryHome();
  {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      return 1;
    }
    sorvik::WorkspaceServices services = sorvik::WorkspaceServices::forRunningApplication(&application);
    const std::shared_ptr<sorvik::WorkQueues> queues = services.workQueues;
    {
      sorvik::CleanWorkspaceViewModel viewModel(std::move(services));
      sorvik::workspace = &viewModel;
      sorvik::workQueues = queues.get();
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      queues->waitForDone();
      QCoreApplication::sendPostedEvents();
      sorvik::workspace = nullptr;
      sorvik::workQueues = nullptr;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
