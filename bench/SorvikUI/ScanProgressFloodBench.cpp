// sorvik-bench-scan-flood [SECONDS]: the full-screen scan overlay and the
// toolbar's live scan pill under a flood of progress reports, 1,000 a
// second (one every millisecond, each a queued call as a scan's reports
// arrive), for SECONDS (default 10): the first half with the overlay shown,
// the second half collapsed into the pill. Prints the longest time the GUI
// thread spent on one event, and how often each view was painted against
// the frames (16.7 ms) of its half. Run it offscreen or under Xvfb.

#include "SorvikApp/ViewModels/Clock.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/Views/Frame/LiveScanPill.h"
#include "SorvikApp/Views/Frame/ScanOverlayView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Times every event the GUI thread dispatches.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_++ > 0) {
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (measuring && ms > longestMs) {
      longestMs = ms;
      longestType = event->type();
    }
    if (measuring && event->type() == QEvent::LayoutRequest) {
      ++layouts;
      layoutReceivers[std::string(receiver->metaObject()->className()) + "/" + receiver->objectName().toStdString()]++;
      if (std::getenv("FLOOD_TRACE") != nullptr) {
        const QObject* child = receiver->children().isEmpty() ? nullptr : receiver->children().constFirst();
        std::fprintf(stderr, "layout %s at %lld (first child %s)\n", receiver->metaObject()->className(),
                     static_cast<long long>(sinceStart.elapsed()), child ? child->metaObject()->className() : "-");
      }
    }
    if (measuring && ms > 16) {
      ++slowEvents;
      slowList += std::string(" ") + receiver->metaObject()->className() + "/" +
                  receiver->objectName().toStdString() + " type " + std::to_string(static_cast<int>(event->type())) +
                  " of " +
                  std::to_string(ms).substr(0, 5) + " ms at " + std::to_string(sinceStart.elapsed()) + " ms;";
    }
    --depth_;
    return handled;
  }
  bool measuring = false;
  double longestMs = 0;
  int longestType = 0;
  int slowEvents = 0;
  int layouts = 0;
  std::map<std::string, int> layoutReceivers;
  std::string slowList;
  QElapsedTimer sinceStart;

 private:
  int depth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  TimedApplication app(argc, argv);
  sorvik::SystemClock clock;
  sorvik::ScanProgressMonitor monitor(clock);

  QWidget window;
  window.resize(1320, 840);
  auto* layout = new QVBoxLayout(&window);
  auto* pill = new sorvik::LiveScanPill(monitor, vorn::VornLanguage::en, [] {}, [] {});
  layout->addWidget(pill, 0, Qt::AlignRight);
  layout->addStretch(1);
  auto* overlay = new sorvik::ScanOverlayView(monitor, vorn::VornLanguage::en, [] {}, &window);
  overlay->setGeometry(window.rect());
  window.show();
  QApplication::processEvents();

  // The first showing of the overlay lays out its sixty widgets and loads
  // their fonts: a cost paid once per process, at the first scan. Measured
  // apart, then the flood on the overlay as every later scan meets it.
  app.measuring = true;
  monitor.begin("Reading folders", "/home/user", std::nullopt, 3, true, false, std::nullopt, std::nullopt);
  for (int turn = 0; turn < 20; ++turn) {
    QApplication::processEvents();
  }
  monitor.finish();
  QApplication::processEvents();
  const double firstShowingMs = app.longestMs;
  app.measuring = false;
  app.longestMs = 0;
  app.slowEvents = 0;
  app.slowList.clear();
  app.layouts = 0;
  app.layoutReceivers.clear();

  monitor.begin("Reading folders", "/home/user", std::nullopt, 3, true, false, std::nullopt, std::nullopt);
  const int overlayPaintsBefore = overlay->paintCount();
  int64_t items = 0;
  QElapsedTimer clockRun;
  clockRun.start();
  const auto total = static_cast<qint64>(seconds * 1000);
  bool collapsed = false;
  int overlayPaints = 0;
  int pillPaintsBefore = 0;
  app.measuring = true;
  app.sinceStart.start();

  // One report each millisecond, in bursts when the timer runs late, as
  // reports queue up behind a slow event.
  qint64 sent = 0;
  QTimer flood;
  flood.setTimerType(Qt::PreciseTimer);
  QObject::connect(&flood, &QTimer::timeout, [&] {
    const qint64 due = std::min(clockRun.elapsed(), total);
    for (; sent < due; ++sent) {
      items += 37;
      const std::string path = "/home/user/Projects/atlas/node_modules/package-" + std::to_string(sent % 997) +
                               "/lib/file-" + std::to_string(sent) + ".js";
      QMetaObject::invokeMethod(
          &monitor,
          [&monitor, items, path, fraction = static_cast<double>(sent) / static_cast<double>(total)] {
            monitor.updateProgress(sorvik::ScanProgress{items, items * 4096, path, sorvik::ScanPhase::scanning,
                                                        fraction},
                                   0, 1);
          },
          Qt::QueuedConnection);
    }
    if (!collapsed && clockRun.elapsed() >= total / 2) {
      collapsed = true;
      overlayPaints = overlay->paintCount() - overlayPaintsBefore;
      monitor.minimizeOverlay();
      pillPaintsBefore = pill->paintCount();
    }
    if (clockRun.elapsed() >= total) {
      flood.stop();
      QTimer::singleShot(50, &app, &QApplication::quit);
    }
  });
  flood.start(1);
  QApplication::exec();
  app.measuring = false;

  const int pillPaints = pill->paintCount() - pillPaintsBefore;
  const double halfMs = static_cast<double>(total) / 2;
  const double frames = halfMs / (1000.0 / 60);
  std::printf("reports: %lld in %.1f s (%.0f a second)\n", static_cast<long long>(sent), seconds,
              static_cast<double>(sent) / seconds);
  std::printf("first showing of the overlay (once per process): longest event %.2f ms\n", firstShowingMs);
  std::printf("longest GUI-thread event: %.2f ms (event type %d); %d events over 16 ms:%s\n", app.longestMs,
              app.longestType, app.slowEvents, app.slowList.c_str());
  std::printf("overlay: %d paints in %.0f frames of its %.1f s (%.2f a frame)\n", overlayPaints, frames,
              halfMs / 1000, overlayPaints / frames);
  std::printf("pill: %d paints in %.0f frames of its %.1f s (%.2f a frame)\n", pillPaints, frames, halfMs / 1000,
              pillPaints / frames);
  std::printf("layout requests: %d:", app.layouts);
  for (const auto& [name, count] : app.layoutReceivers) {
    std::printf(" %s %d;", name.c_str(), count);
  }
  std::printf("\n");
  const bool ok = app.longestMs < 16 && overlayPaints <= frames && pillPaints <= frames;
  std::printf("%s\n", ok ? "goal held" : "goal MISSED");
  return ok ? 0 : 1;
}
