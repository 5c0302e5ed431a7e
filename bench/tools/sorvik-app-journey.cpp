// sorvik-app-journey FOLDER: the application's own objects, made as `sorvik`
// makes them, in a real window (1280 x 800) on the X display of $DISPLAY,
// timed the way a user meets them:
//
//   first map      from the start of main() to the end of the first paint of
//                  the disk map after the scan of FOLDER has ended (the folder
//                  given as `sorvik FOLDER` gives it);
//   switch <tab>   for every module, from the click on its sidebar entry to
//                  the end of the first frame the window paints with that
//                  module's panel in it (the window's update request that
//                  follows the click and paints the new panel), and each
//                  label of the panel that frame showed narrower than its
//                  text ("cut-label");
//   longest event  the longest event the GUI thread handled from the start to
//                  the end (QApplication::notify at the outermost level: an
//                  input event, a timer, a queued call, a paint), with its
//                  type and receiver, and the five longest; each with where
//                  its time went: the class of the event (a queued result
//                  from a worker names the function that posted it), the
//                  phase of the run it fell in, and the nested events that
//                  took a millisecond or more (paints, layouts); then the
//                  longest event of each phase, and the longest queued
//                  event by its origin: each result a worker handed back
//                  (by the function that posted it) and each queued call
//                  (by its receiver's class: a view's refresh, the shell's).
//                  Every event also says how much of it the thread spent on
//                  the processor: on a loaded machine the rest is waiting
//                  for a core, for the X server or for Qt's paint threads;
//   actions        after the switches, the actions that write the user's
//                  stored files (choose a folder, remove it from the recent
//                  folders, add and remove ignore entries, change the
//                  settings), each from its call to what the window shows;
//   peak memory    VmHWM of this process at the end, and on the way: at the
//                  first map and after the background duplicate pass.
//
// It then ends. Prints one "name value" line per figure. Run under Xvfb with
// a private HOME by bench/app-journey.sh. Its arguments and FOLDER are
// checked before the window is made: --help and a mistake need no display.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "ToolArguments.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <cxxabi.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-app-journey",
    .usage = "FOLDER",
    .description =
        "Makes the application's own objects as `sorvik FOLDER` makes them, in a 1280 x 800 window on the\n"
        "X display of $DISPLAY, and times them as a user meets them: launch to the first map of FOLDER\n"
        "(\"first-map-ms\"), every module's first frame after a click on its sidebar entry\n"
        "(\"switch-ms\", with each label shown narrower than its text as \"cut-label\"), the GUI\n"
        "thread's longest events with where their time went, and the peak memory at the first map, after\n"
        "the duplicate pass and at the end. Prints one \"name value\" line per figure, then ends. Exits 1\n"
        "when FOLDER cannot be listed or the journey is not done within 10 minutes; 2 on a usage error.\n",
    .minimumOperands = 1,
    .maximumOperands = 1,
};

using Clock = std::chrono::steady_clock;
const Clock::time_point started = Clock::now();

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct HandledEvent {
  double milliseconds = 0;
  int type = 0;
  std::string receiver;
  std::string what;   // the event's own class, shortened
  std::string phase;  // where in the run it fell
  double cpuMilliseconds = 0;  // of it, on the processor (the rest: waiting)
  std::vector<std::pair<double, std::string>> nested;  // inner events of 1 ms or more
};

// The processor time of the calling thread.
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A receiver named by its class and those of its first parents.
std::string receiverName(const QObject& receiver) {
  std::string name = receiver.metaObject()->className();
  int shown = 0;
  for (const QObject* parent = receiver.parent(); parent != nullptr && shown < 3; parent = parent->parent(), ++shown) {
    name += std::string(" in ") + parent->metaObject()->className();
  }
  return name;
}

// The dynamic class of an event, demangled: a worker's result posted on the
// way back is an event whose class names the lambda, and so the function
// that posted it. Long names keep their head and tail.
std::string eventClass(const QEvent& event) {
  const char* mangled = typeid(event).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain != nullptr ? plain : mangled;
  std::free(plain);
  // Only the part that says where it came from: the posting function.
  if (const size_t parcel = name.find("Parcel<"); parcel != std::string::npos) {
    name = name.substr(parcel + 7);
    if (const size_t lambda = name.find("::{lambda"); lambda != std::string::npos) {
      name = name.substr(0, lambda);
    }
    if (const size_t arguments = name.find('('); arguments != std::string::npos) {
      name = name.substr(0, arguments);
    }
  }
  if (name.size() > 120) {
    name = name.substr(0, 60) + "…" + name.substr(name.size() - 59);
  }
  return name;
}

// Times every event the GUI thread handles at the outermost level, and
// tells `handled` about each (after it ran).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  std::function<void(QObject*, QEvent::Type, Clock::time_point ended)> handled;
  std::vector<HandledEvent> longest;  // the five longest, longest first
  // The longest of each phase, in the order the phases came.
  std::vector<HandledEvent> longestOfPhase;
  // The longest result a worker handed back and the longest queued call, by
  // where they came from.
  std::map<std::string, HandledEvent> longestHandOver;

  // Widgets painted since the last outermost event began.
  std::vector<QObject*> painted;

  // Where in the run the events now handled fall (printed with the longest).
  std::string phase = "launch";

  // The benchmark's own objects whose events are not the application's
  // work (a timer that reads the heap's figures, which walks every arena).
  std::set<const QObject*> untimed;

  bool notify(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted.push_back(receiver);
    }
    if (depth_ > 0) {
      if (depth_ > 1) {
        return QApplication::notify(receiver, event);
      }
      const std::string inner = receiverName(*receiver) + " (" + receiver->objectName().toStdString() + ") " +
                                std::to_string(static_cast<int>(event->type()));
      ++depth_;
      const Clock::time_point begun = Clock::now();
      const bool result = QApplication::notify(receiver, event);
      const double took = millisecondsBetween(begun, Clock::now());
      --depth_;
      if (took >= 1.0) {
        nested_.emplace_back(took, inner);
      }
      return result;
    }
    if (untimed.contains(receiver)) {
      return QApplication::notify(receiver, event);
    }
    painted.clear();
    nested_.clear();
    const QEvent::Type type = event->type();
    const std::string name = receiverName(*receiver);
    const std::string what = eventClass(*event);
    ++depth_;
    const double cpuBegun = threadCpuMilliseconds();
    const Clock::time_point begun = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    const Clock::time_point ended = Clock::now();
    const double cpu = threadCpuMilliseconds() - cpuBegun;
    --depth_;
    record({millisecondsBetween(begun, ended), static_cast<int>(type), name, what, phase, cpu, nested_});
    if (handled) {
      handled(receiver, type, ended);
    }
    return result;
  }

 private:
  void record(HandledEvent event) {
    // A worker's result by the function that posted it; a queued call (a
    // view's refresh) by the class that receives it.
    std::string key;
    if (event.what.starts_with("sorvik::")) {
      key = "result of " + event.what;
    } else if (event.type == QEvent::MetaCall) {
      key = "queued call on " + event.receiver.substr(0, event.receiver.find(' '));
    }
    if (!key.empty()) {
      HandledEvent& kept = longestHandOver[key];
      if (event.milliseconds > kept.milliseconds) {
        kept = event;
      }
    }
    if (longestOfPhase.empty() || longestOfPhase.back().phase != event.phase) {
      longestOfPhase.push_back(event);
    } else if (event.milliseconds > longestOfPhase.back().milliseconds) {
      longestOfPhase.back() = event;
    }
    if (longest.size() == 5 && event.milliseconds <= longest.back().milliseconds) {
      return;
    }
    longest.push_back(std::move(event));
    std::sort(longest.begin(), longest.end(),
              [](const HandledEvent& a, const HandledEvent& b) { return a.milliseconds > b.milliseconds; });
    if (longest.size() > 5) {
      longest.pop_back();
    }
  }

  int depth_ = 0;
  std::vector<std::pair<double, std::string>> nested_;
};

// A figure of /proc/self/status in KiB ("VmHWM", "VmRSS").
long statusKibibytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// The heap's figures beside the resident size, in KiB: what the allocator
// holds in use, what it keeps free in its arenas (not given back), and what
// it mapped for large blocks; then the resident size and its high-water mark.
std::string memoryFigures() {
  const struct mallinfo2 heap = mallinfo2();
  char text[256];
  std::snprintf(text, sizeof text, "heap-in-use %zu heap-free %zu heap-mapped %zu resident %ld hwm %ld",
                heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024, statusKibibytes("VmRSS"),
                statusKibibytes("VmHWM"));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const std::string folder = arguments.operands()[0];
  if (!arguments.checkFolder(folder)) {
    return 1;
  }
  // The heap as `sorvik` sets it up: its arenas limited, no huge-page restart.
  vorn::limitHeapArenas();
  vorn::setApplicationName("Sorvik");
  TimedApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  sorvik::ApplicationShell::applyDarkStyle();
  // The folder opened as the command line opens it: its scan starts while
  // the window is made and shown.
  auto app = std::make_unique<sorvik::WorkspaceApplication>(std::vector<std::string>{folder});
  sorvik::MainWindow& window = app->shell().mainWindow();
  sorvik::MainWorkspaceView& content = app->content();
  sorvik::CleanWorkspaceViewModel& vm = app->viewModel();
  window.resize(1280, 800);
  window.move(0, 0);
  app->shell().openPaths({});  // shows the window, as `sorvik` does

  // The steps, each waiting for what the window shows.
  enum class Step { scanning, switching, settling, done };
  Step step = Step::scanning;
  int status = 0;
  std::vector<sorvik::CleanModuleTab> tabs;
  for (const sorvik::CleanModuleTab tab : sorvik::allCleanModuleTabs()) {
    if (tab != sorvik::CleanModuleTab::diskMap) {
      tabs.push_back(tab);
    }
  }
  tabs.push_back(sorvik::CleanModuleTab::diskMap);  // and back to the map
  size_t next = 0;
  bool mapRepaintAsked = false;
  Clock::time_point clickedAt;
  QWidget* awaited = nullptr;  // the panel whose first frame is awaited
  // A map panel whose sectors' picture is still being drawn.
  const auto mapPictureAwaited = [](QWidget* panel) {
    auto* map = qobject_cast<sorvik::SunburstDiskMapView*>(panel);
    return map != nullptr && map->sunburst()->isVisible() && !map->sunburst()->segments().empty() &&
           !map->sunburst()->isPictureCurrent();
  };

  const auto scanEnded = [&] {
    return vm.diskScanResult.get().has_value() && !vm.isScanning.get() &&
           vm.diskScanResult.get()->root.path() != std::string();
  };
  // After the switches, the actions that write the user's stored files:
  // each is timed from its call to what it shows, and its events count in
  // the longest event like every other.
  struct Action {
    std::string name;
    std::function<void()> run;
    std::function<bool()> shown;
  };
  const std::string home = QDir::homePath().toStdString();
  const std::string smallFolder = home + "/Journey/small";
  QDir().mkpath(QString::fromStdString(smallFolder));
  std::ofstream(smallFolder + "/note.txt") << "a small folder to choose";
  const auto listed = [&vm](const std::string& folder) {
    const std::vector<std::string>& folders = vm.bookmarkedFolders.get();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
  };
  const std::vector<Action> actions{
      {"choose a folder", [&] { vm.selectFolderAndScan(smallFolder); },
       [&] { return scanEnded() && vm.diskScanResult.get()->root.path() == smallFolder && listed(smallFolder); }},
      {"remove a recent folder", [&] { vm.removeBookmark(smallFolder); }, [&] { return !listed(smallFolder); }},
      {"add ignore entries",
       [&] {
         for (int index = 0; index < 5; ++index) {
           vm.ignorePath(home + "/Ignored " + std::to_string(index));
         }
       },
       [&] { return vm.ignoredPaths.get().size() == 5; }},
      {"remove ignore entries",
       [&] {
         for (int index = 0; index < 5; ++index) {
           vm.unignorePath(home + "/Ignored " + std::to_string(index));
         }
       },
       [&] { return vm.ignoredPaths.get().empty(); }},
      {"change the settings",
       [&] {
         for (int gigabytes = 20; gigabytes <= 30; ++gigabytes) {
           vm.setLowDiskThresholdGB(gigabytes);
         }
         vm.setReminderIntervalDays(3);
       },
       [&] { return vm.lowDiskThresholdGB.get() == 30; }},
  };
  size_t nextAction = 0;
  Clock::time_point actedAt;
  QTimer watch;
  application.untimed.insert(&watch);
  watch.setInterval(20);
  QTimer pause;
  pause.setSingleShot(true);
  const auto actNext = [&] {
    if (nextAction == actions.size()) {
      step = Step::done;
      QTimer::singleShot(0, &application, &QApplication::quit);
      return;
    }
    const Action& action = actions[nextAction++];
    application.phase = action.name;
    actedAt = Clock::now();
    action.run();
    watch.start();
  };
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const Action& action = actions[nextAction - 1];
    if (action.shown()) {
      watch.stop();
      std::printf("action-ms %s %.1f\n", action.name.c_str(), millisecondsBetween(actedAt, Clock::now()));
      std::fflush(stdout);
      QTimer::singleShot(300, actNext);
    }
  });
  const auto switchNext = [&] {
    if (next == tabs.size()) {
      step = Step::settling;
      actNext();
      return;
    }
    const sorvik::CleanModuleTab tab = tabs[next++];
    application.phase = "the switch to " + std::string(sorvik::rawValue(tab));
    step = Step::switching;
    awaited = nullptr;
    clickedAt = Clock::now();
    content.sidebar().tabButton(tab)->click();
  };
  QObject::connect(&pause, &QTimer::timeout, switchNext);

  application.handled = [&](QObject*, QEvent::Type type, Clock::time_point ended) {
    switch (step) {
      case Step::scanning: {
        if (application.phase == "launch" && vm.isScanning.get()) {
          application.phase = "the scan";
        } else if (application.phase == "the scan" && scanEnded()) {
          application.phase = "the scan's hand-over";
        }
        auto* panel = qobject_cast<sorvik::SunburstDiskMapView*>(content.panel());
        // Paints run inside the window's update request.
        const bool mapPainted =
            panel != nullptr && std::find(application.painted.begin(), application.painted.end(),
                                          static_cast<QObject*>(panel->sunburst())) != application.painted.end();
        // The map is drawn once the paint laid down the sectors' picture
        // (drawn on a worker; the paints before it show none).
        const bool mapReady = panel != nullptr && scanEnded() && !panel->sunburst()->segments().empty() &&
                              panel->sunburst()->isPictureCurrent();
        // The picture may have been laid down before the scan ended (during
        // its last stage): then no later frame need paint the map again, so
        // one is asked for, again after each frame that did not paint it (a
        // frame can pass the map by, while the scan's overlay still covers
        // it or a new picture is on its way).
        if (type == QEvent::UpdateRequest && !mapPainted) {
          mapRepaintAsked = false;
        }
        if (mapReady && !mapPainted && !mapRepaintAsked) {
          mapRepaintAsked = true;
          panel->sunburst()->update();
        }
        if (type == QEvent::UpdateRequest && mapPainted && mapReady) {
          std::printf("first-map-ms %.1f\n", millisecondsBetween(started, ended));
          std::printf("files %lld\n", static_cast<long long>(vm.diskScanResult.get()->root.fileCount()));
          std::printf("peak-kib-at-first-map %ld\n", statusKibibytes("VmHWM"));
          std::printf("memory-kib at-first-map %s\n", memoryFigures().c_str());
          std::fflush(stdout);
          step = Step::settling;
          application.phase = "the duplicate pass";
          // The background duplicate pass runs after the scan; switches are
          // timed once it has ended, as a user's would be after a while.
          QTimer* idle = new QTimer(&application);
          application.untimed.insert(idle);
          QObject::connect(idle, &QTimer::timeout, [&, idle] {
            if (!vm.isAnalyzingDuplicatesInBackground.get() && !vm.isScanning.get()) {
              std::printf("peak-kib-after-duplicates %ld (resident %ld)\n", statusKibibytes("VmHWM"),
                          statusKibibytes("VmRSS"));
              std::printf("memory-kib after-duplicates %s\n", memoryFigures().c_str());
              application.phase = "the pause after the duplicate pass";
              application.untimed.erase(idle);
              idle->deleteLater();
              pause.start(300);
            }
          });
          idle->start(50);
        }
        break;
      }
      case Step::switching:
        if (awaited == nullptr && content.panel() != nullptr && content.panelTab() == tabs[next - 1]) {
          awaited = content.panel();
        }
        // The frame is done when the window's update request that painted
        // the new panel ends: the panel or what it holds (a panel that
        // paints nothing of its own, filled in turns, has its cards painted
        // before a frame that repaints the panel itself). The map's frame is
        // the one that lays down its sectors' picture.
        if (awaited != nullptr && type == QEvent::UpdateRequest && awaited->isVisible() &&
            std::any_of(application.painted.begin(), application.painted.end(),
                        [&](QObject* object) {
                          auto* widget = qobject_cast<QWidget*>(object);
                          return widget != nullptr && (widget == awaited || awaited->isAncestorOf(widget));
                        }) &&
            !mapPictureAwaited(awaited)) {
          // Labels the frame painted narrower than their texts (laid out
          // before their texts were measured).
          for (const QLabel* label : awaited->findChildren<QLabel*>()) {
            if (label->isVisible() && label->minimumSizeHint().width() > label->width()) {
              std::printf("cut-label %s \"%s\" %d px of %d\n", std::string(sorvik::rawValue(tabs[next - 1])).c_str(),
                          label->text().toStdString().c_str(), label->width(), label->minimumSizeHint().width());
            }
          }
          std::printf("switch-ms %s %.1f\n", std::string(sorvik::rawValue(tabs[next - 1])).c_str(),
                      millisecondsBetween(clickedAt, ended));
          std::printf("memory-kib after-switch-%s %s\n", std::string(sorvik::rawValue(tabs[next - 1])).c_str(),
                      memoryFigures().c_str());
          std::fflush(stdout);
          step = Step::settling;
          pause.start(300);
        }
        break;
      case Step::settling:
      case Step::done:
        break;
    }
  };
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] {
    std::fprintf(stderr, "sorvik-app-journey: not done within 10 minutes\n");
    std::printf("unfinished %s\n", std::string(application.phase).c_str());
    status = 1;
    QApplication::quit();
  });
  deadline.start(10 * 60 * 1000);

  QApplication::exec();
  application.handled = nullptr;
  for (const HandledEvent& event : application.longest) {
    std::printf("longest-event-ms %.1f type %d receiver %s\n", event.milliseconds, event.type, event.receiver.c_str());
    std::printf("  during %s, event %s, %.1f ms of it on the processor\n", event.phase.c_str(), event.what.c_str(),
                event.cpuMilliseconds);
    for (const auto& [took, inner] : event.nested) {
      std::printf("  inner %.1f ms %s\n", took, inner.c_str());
    }
  }
  for (const HandledEvent& event : application.longestOfPhase) {
    std::printf("phase-longest-ms %.1f (%.1f on the processor) during %s: type %d receiver %s event %s\n",
                event.milliseconds, event.cpuMilliseconds, event.phase.c_str(), event.type, event.receiver.c_str(),
                event.what.c_str());
  }
  for (const auto& [poster, event] : application.longestHandOver) {
    std::printf("queued-ms %.1f (%.1f on the processor) %s, during %s\n", event.milliseconds,
                event.cpuMilliseconds, poster.c_str(), event.phase.c_str());
  }
  std::printf("memory-kib at-end %s\n", memoryFigures().c_str());
  std::printf("peak-kib %ld\n", statusKibibytes("VmHWM"));
  std::fflush(stdout);
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
