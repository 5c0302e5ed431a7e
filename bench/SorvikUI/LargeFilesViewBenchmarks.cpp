// The large-files panel at 100,000 large files, offscreen: what a change of
// the sort order, the filter text or the size threshold costs from the
// write to the repainted list (the view model's filtering and sorting, the
// model's reset, the header and one paint of the rows on screen), what a
// selection change costs with half the files selected, and the longest
// paint while scrolling the whole list page by page. Its own main: the views
// need the QApplication of the GUI thread.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>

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

constexpr int64_t fileCount = 100'000;
constexpr int64_t MiB = 1'048'576;

// 100,000 files in 1,000 folders, 50 MiB to about 2 GiB, modified up to
// three years ago; every 50th without a date.
void publishFiles() {
  static bool published = false;
  if (published) {
    return;
  }
  published = true;
  const vorn::Date now = std::chrono::system_clock::now();
  std::vector<LargeFileItem> files;
  files.reserve(fileCount);
  for (int64_t index = 0; index < fileCount; ++index) {
    const std::string name = "file-" + std::to_string(index) + ".bin";
    const int64_t size = 50 * MiB + (index * 7919 % 2000) * MiB;
    std::optional<vorn::Date> modified;
    if (index % 50 != 0) {
      modified = now - std::chrono::hours(24 * (index * 31 % 1100));
    }
    files.emplace_back("/data/folder" + std::to_string(index % 1000) + "/" + name, name, size, size, modified);
  }
  workspace->diskScanResult.set(
      DiskScanResult{DiskNode(std::nullopt, "data", "/data", true, 0, 0, 0, {}), std::move(files), {}, 0, 1});
}

struct Shown {
  std::unique_ptr<LargeFilesView> view;
};

Shown showPanel() {
  publishFiles();
  workspace->largeFileMinSizeMB.set(50);
  workspace->largeFileSearchText.set("");
  workspace->largeFileSortOrder.set(LargeFileSortOrder::largest);
  workspace->selectedLargeFileIDs.set({});
  Shown shown;
  shown.view = std::make_unique<LargeFilesView>(*workspace);
  shown.view->resize(1100, 800);
  shown.view->show();
  QApplication::processEvents();
  return shown;
}

// A write, the panel's refresh and one paint of the rows on screen.
template <typename Change>
void measureChange(benchmark::State& state, Change change) {
  Shown shown = showPanel();
  LargeFilesView& view = *shown.view;
  int64_t round = 0;
  double longest = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    change(round++);
    view.refreshNow();
    view.list()->viewport()->repaint();
    longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  state.counters["rows"] = static_cast<double>(view.model().rowCount());
  state.counters["longest_ms"] = longest;
}

void BM_SortOrderChange(benchmark::State& state) {
  measureChange(state, [](int64_t round) {
    workspace->largeFileSortOrder.set(round % 2 == 0 ? LargeFileSortOrder::oldest : LargeFileSortOrder::largest);
  });
}
BENCHMARK(BM_SortOrderChange)->Unit(benchmark::kMillisecond);

// A keystroke that narrows the list to about a tenth, then clears it again.
void BM_FilterTextChange(benchmark::State& state) {
  measureChange(state, [](int64_t round) { workspace->largeFileSearchText.set(round % 2 == 0 ? "file-1" : ""); });
}
BENCHMARK(BM_FilterTextChange)->Unit(benchmark::kMillisecond);

void BM_ThresholdChange(benchmark::State& state) {
  measureChange(state, [](int64_t round) { workspace->largeFileMinSizeMB.set(round % 2 == 0 ? 500 : 50); });
}
BENCHMARK(BM_ThresholdChange)->Unit(benchmark::kMillisecond);

// One check box with half the files selected: the header's visible
// selection is counted again, the rows are repainted, the list is not reset.
void BM_SelectionChangeWithHalfSelected(benchmark::State& state) {
  Shown shown = showPanel();
  std::set<std::string> half;
  for (const LargeFileItem& item : workspace->diskScanResult.get()->largeFiles) {
    if (half.size() * 2 < static_cast<size_t>(fileCount)) {
      half.insert(item.id);
    }
  }
  workspace->selectedLargeFileIDs.set(std::move(half));
  shown.view->refreshNow();
  const int64_t resets = shown.view->model().resetCount();
  const std::string id = workspace->diskScanResult.get()->largeFiles.back().id;
  for (auto _ : state) {
    workspace->selectedLargeFileIDs.mutate([&](std::set<std::string>& chosen) {
      if (!chosen.erase(id)) {
        chosen.insert(id);
      }
    });
    shown.view->refreshNow();
    shown.view->list()->viewport()->repaint();
  }
  state.counters["resets"] = static_cast<double>(shown.view->model().resetCount() - resets);
}
BENCHMARK(BM_SelectionChangeWithHalfSelected)->Unit(benchmark::kMillisecond);

double threadMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Page by page through the whole list, each page painted at once; wall time
// counts what other processes take from the thread, the thread's processor
// time what the paint costs.
void BM_ScrollWholeListLongestFrame(benchmark::State& state) {
  Shown shown = showPanel();
  QListView& list = *shown.view->list();
  QScrollBar& bar = *list.verticalScrollBar();
  double longestWall = 0;
  double longestCpu = 0;
  int64_t frames = 0;
  int64_t slowFrames = 0;
  double total = 0;
  double totalCpu = 0;
  for (auto _ : state) {
    for (int value = 0; value <= bar.maximum(); value += list.viewport()->height()) {
      bar.setValue(value);
      QElapsedTimer timer;
      timer.start();
      const double cpuBefore = threadMilliseconds();
      list.viewport()->repaint();
      const double cpu = threadMilliseconds() - cpuBefore;
      longestCpu = std::max(longestCpu, cpu);
      totalCpu += cpu;
      const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      longestWall = std::max(longestWall, ms);
      slowFrames += ms >= 16 ? 1 : 0;
      total += ms;
      ++frames;
    }
    bar.setValue(0);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["longest_frame_ms"] = longestWall;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
  state.counters["frames_over_16ms"] = static_cast<double>(slowFrames);
  state.counters["mean_frame_ms"] = total / static_cast<double>(frames);
  state.counters["mean_frame_cpu_ms"] = totalCpu / static_cast<double>(frames);
}
BENCHMARK(BM_ScrollWholeListLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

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
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      queues->waitForDone();
      QCoreApplication::sendPostedEvents();
      sorvik::workspace = nullptr;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
