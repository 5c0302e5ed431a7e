// The system-junk panel at 100,000 items in 200 cache folders, offscreen:
// its build and first frame (as a module switch makes it), the first paint
// after a scan publishes its report (on the GUI thread: the report with the
// index and safe pre-selection the scan's worker worked out moved in, the
// panel's refresh and a paint of the whole panel; the worker's part is
// timed apart), a row's checkbox (the selection, the refresh and the
// paint), and a keystroke in the search field (the caches rebuilt, the
// refresh, then the window's own update: what the keystroke left to lay out
// and paint, no more). Its own main: the views need the QApplication of the
// GUI thread.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikApp/Views/Junk/SystemJunkItemList.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <set>

#include <stdlib.h>

#include <filesystem>
#include <memory>

namespace sorvik {
namespace {

CleanWorkspaceViewModel* workspace = nullptr;

constexpr size_t itemCount = 100'000;
constexpr size_t folderCount = 200;

// 500 items in each of 200 cache folders, spread over five categories, the
// largest first; every third one for review, the rest safe.
SystemJunkScanReport makeReport() {
  static constexpr SystemJunkCategory categories[] = {
      SystemJunkCategory::userCaches,    SystemJunkCategory::browserCaches, SystemJunkCategory::systemAndAppLogs,
      SystemJunkCategory::aiAndMLCaches, SystemJunkCategory::installersAndArchives,
  };
  std::vector<SystemJunkItem> items;
  items.reserve(itemCount);
  for (size_t index = 0; index < itemCount; ++index) {
    const size_t folder = index % folderCount;
    const std::string name = "cache" + std::to_string(folder) + "/entry-" + std::to_string(index) + ".bin";
    items.emplace_back(categories[folder % std::size(categories)], name, "~/.cache/" + name,
                       "/home/bench/.cache/" + name, static_cast<int64_t>(itemCount - index) * 1000, 1, std::nullopt,
                       index % 3 == 0 ? JunkSafetyLevel::review : JunkSafetyLevel::safe);
  }
  return SystemJunkScanReport(std::move(items), 0, std::chrono::system_clock::now(), 1.0);
}

struct Panel {
  std::unique_ptr<SystemJunkView> view;
};

// Counts the widgets that paint, as the window's updates paint them.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted.insert(watched);
    }
    return false;
  }
  std::set<QObject*> painted;
};

Panel showPanel() {
  Panel panel;
  panel.view = std::make_unique<SystemJunkView>(*workspace);
  panel.view->resize(1200, 800);
  panel.view->show();
  QApplication::processEvents();
  return panel;
}

// What the scan's end does with its report, then the panel's refresh and a
// paint of the whole panel.
void BM_FirstPaintAfterScan(benchmark::State& state) {
  const SystemJunkScanReport report = makeReport();
  double preparing = 0;
  double publishing = 0;
  double refreshing = 0;
  double painting = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    workspace->systemJunkReport.set(std::nullopt);
    workspace->junkSearchText.set("");
    Panel panel = showPanel();
    QElapsedTimer timer;
    timer.start();
    // The scan's worker's part, off the GUI thread in the application.
    PreparedJunkReport prepared(report, workspace->ignoredPaths.get());
    preparing += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.ResumeTiming();
    timer.restart();
    workspace->publishSystemJunkReport(std::move(prepared));
    publishing += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    panel.view->refreshNow();
    refreshing += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    panel.view->repaint();
    painting += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++rounds;
    state.PauseTiming();
    panel.view.reset();
    state.ResumeTiming();
  }
  state.counters["worker_ms"] = preparing / static_cast<double>(rounds);
  state.counters["publish_ms"] = publishing / static_cast<double>(rounds);
  state.counters["refresh_ms"] = refreshing / static_cast<double>(rounds);
  state.counters["paint_ms"] = painting / static_cast<double>(rounds);
  state.counters["items"] = static_cast<double>(workspace->systemJunkReport.get()->items.size());
  state.counters["selected"] = static_cast<double>(workspace->selectedJunkIDs.get().size());
}
BENCHMARK(BM_FirstPaintAfterScan)->Unit(benchmark::kMillisecond)->Iterations(5);

void publish() {
  if (!workspace->systemJunkReport.get() || workspace->systemJunkReport.get()->items.size() != itemCount) {
    workspace->publishSystemJunkReport(PreparedJunkReport(makeReport(), workspace->ignoredPaths.get()));
  }
  workspace->junkSearchText.set("");
  workspace->selectSafeSystemJunk();
}

// A click on a row's checkbox in the middle of the list.
void BM_ToggleOneRow(benchmark::State& state) {
  publish();
  Panel panel = showPanel();
  SystemJunkItemListView& list = *panel.view->itemList();
  const int row = list.listModel().rowCount() / 2;
  list.scrollTo(list.listModel().index(row));
  QApplication::processEvents();
  double selecting = 0;
  double refreshing = 0;
  double painting = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    list.act(row, JunkRowAction::toggleSelection);
    selecting += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    panel.view->refreshNow();
    refreshing += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    panel.view->repaint();
    painting += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++rounds;
  }
  state.counters["select_ms"] = selecting / static_cast<double>(rounds);
  state.counters["refresh_ms"] = refreshing / static_cast<double>(rounds);
  state.counters["paint_ms"] = painting / static_cast<double>(rounds);
  state.counters["selected"] = static_cast<double>(workspace->selectedJunkIDs.get().size());
}
BENCHMARK(BM_ToggleOneRow)->Unit(benchmark::kMillisecond);

// The size of the selection the clean button shows, alone.
void BM_SelectedBytes(benchmark::State& state) {
  publish();
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = workspace->selectedSystemJunkBytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["selected"] = static_cast<double>(workspace->selectedJunkIDs.get().size());
}
BENCHMARK(BM_SelectedBytes)->Unit(benchmark::kMillisecond);

// The panel made as a module switch makes it (arg 0: before any scan;
// 1: over the report of 100,000 items), then shown and painted once: the
// build is the switch's own event, the show and paint its first frame.
void BM_BuildThePanel(benchmark::State& state) {
  if (state.range(0) == 0) {
    workspace->systemJunkReport.set(std::nullopt);
  } else {
    publish();
  }
  double building = 0;
  double showing = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto view = std::make_unique<SystemJunkView>(*workspace);
    building += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    view->resize(1200, 800);
    view->show();
    view->repaint();
    showing += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++rounds;
    state.PauseTiming();
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["build_ms"] = building / static_cast<double>(rounds);
  state.counters["show_paint_ms"] = showing / static_cast<double>(rounds);
}
BENCHMARK(BM_BuildThePanel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One keystroke of "entry-4" typed and then erased: the caches rebuilt, the
// refresh, and the window's update that follows (the list's layout when its
// rows changed, and the paint of what the keystroke changed).
void BM_SearchKeystroke(benchmark::State& state) {
  publish();
  Panel panel = showPanel();
  PaintCounter counter;
  const auto watch = [&](QWidget& widget) { widget.installEventFilter(&counter); };
  watch(*panel.view);
  for (QWidget* child : panel.view->findChildren<QWidget*>()) {
    watch(*child);
  }
  int64_t paintedWidgets = 0;
  static const char* const texts[] = {"e", "en", "ent", "entr", "entry", "entry-", "entry-4", "entry-",
                                      "entry", "entr", "ent", "en", "e", ""};
  size_t at = 0;
  double rebuilding = 0;
  double refreshing = 0;
  double painting = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    workspace->junkSearchText.set(texts[at % std::size(texts)]);
    rebuilding += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    panel.view->refreshNow();
    refreshing += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    counter.painted.clear();
    QApplication::processEvents();
    painting += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    paintedWidgets += static_cast<int64_t>(counter.painted.size());
    ++at;
  }
  state.counters["caches_ms"] = rebuilding / static_cast<double>(at);
  state.counters["refresh_ms"] = refreshing / static_cast<double>(at);
  state.counters["update_ms"] = painting / static_cast<double>(at);
  state.counters["widgets_painted"] = static_cast<double>(paintedWidgets) / static_cast<double>(at);
  workspace->junkSearchText.set("");
  state.counters["listed_at_end"] = static_cast<double>(workspace->cachedFilteredJunkItems.get().size());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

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
