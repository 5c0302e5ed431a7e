// sorvik-diskmap-screenshot [--treemap] [--turkish] [--mark] [--drill-mark] FOLDER [OUTPUT]: the disk-map
// panel alone in a 1320 x 840 window over the theme's ground, on a real
// scan of FOLDER made by the application's own view model and services
// (what it prints and the keys it answers: the description below).
// Run under Xvfb by scripts/diskmap-screenshots (with a window manager) and
// bench/diskmap-compare.sh.
// Its arguments and FOLDER are checked before the window is made: --help
// and a mistake need no display.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceWidgetSeams.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "ToolArguments.h"
#include "VornKit/Design/VornGroundBackground.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

// No minimum of operands can be set, because --grab-screen takes none while the other form needs
// FOLDER; main checks that itself.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-diskmap-screenshot",
    .usage = "[--treemap] [--turkish] [--mark] [--drill-mark] FOLDER [OUTPUT]\n--grab-screen OUTPUT",
    .description =
        "Shows the disk-map panel alone in a 1320 x 840 window over the theme's ground, on a real scan of\n"
        "FOLDER made by the application's own view model, on the X display of $DISPLAY (--treemap: the\n"
        "treemap instead of the sunburst; --turkish: in Turkish). Once the first map is on screen it\n"
        "prints \"map shown <ms> ms\" (from the start), then \"hub <x> <y>\" and \"sector <x> <y>\" (the\n"
        "middle of the largest inner sector, in the window). Then, with --mark, it ends; with\n"
        "--drill-mark it clicks that sector and prints \"drilled <ms> ms\" (from the click to the\n"
        "repainted map) before it ends. Otherwise it stays: F12 saves the window with its frame as\n"
        "OUTPUT-<n>.png (n from 1) once the map is drawn for the pointer where it is, Escape ends.\n"
        "--grab-screen saves the whole screen as OUTPUT and ends at once.\n"
        "Exits 1 when FOLDER cannot be listed or no map came within five minutes; 2 on a usage error.\n",
    .options = {{"--treemap"}, {"--turkish"}, {"--mark"}, {"--drill-mark"}, {"--grab-screen", ToolValue::text}},
    .maximumOperands = 2,
};

using Clock = std::chrono::steady_clock;
// Initialised before main runs, so "map shown" also counts reading the arguments and starting Qt,
// not just the scan and the drawing.
const Clock::time_point started = Clock::now();

double millisecondsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Sees every paint before it runs and hands its widget to `painted`.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::function<void(QWidget*)> painted) : painted_(std::move(painted)) {}

 protected:
  // Installed on the application object, this sees the events of every widget in the GUI thread.
  // It returns false so that the paint still goes ahead; true would swallow it and leave the
  // widget undrawn.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      painted_(static_cast<QWidget*>(watched));
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> painted_;
};

// The window: F12 saves it with the desktop's frame, as the screen shows it,
// once `shown` holds (the map drawn whole for the pointer where it is now),
// Escape ends.
class ShotWindow : public vorn::VornGroundBackground {
 public:
  explicit ShotWindow(QString output) : VornGroundBackground(vorn::VornProductPalette::deepEmerald), output_(std::move(output)) {}

  // Holds at once by default; main replaces it with a test of the map, built on references to
  // main's own variables.
  std::function<bool()> shown = [] { return true; };

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F12 && !output_.isEmpty()) {
      // The number is taken at the key press, before the wait, so a save that fails still uses it
      // up. With "out" as OUTPUT the first two presses aim at out-1.png and out-2.png.
      const QString file = output_ + "-" + QString::number(++shots_) + ".png";
      const auto report = [file](const char* what) {
        std::printf("%s %s\n", what, qPrintable(file));
        std::fflush(stdout);
      };
      // Saving waits for both the desktop's frame and the finished map. The callbacks hold copies
      // of the file name and of report, so they do not depend on this handler's locals.
      sorvik::pictures::when(
          [this] { return sorvik::pictures::framed(*this) && shown(); },
          [this, file, report] { report(sorvik::pictures::grabFramed(*this).save(file) ? "saved" : "could not save"); },
          [report] { report("could not save (the map was not drawn in time)"); });
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      QApplication::quit();
      return;
    }
    // F12 also ends up here when no OUTPUT was given.
    VornGroundBackground::keyPressEvent(event);
  }

 private:
  QString output_;
  int shots_ = 0;
};

}  // namespace

// Two separate runs share this entry: the screen grab, which returns early, and the panel. For the
// panel, the view model is set up first, then the window, then the scan; from there the event loop
// drives everything, with the paint watch noticing the first map and the drilled one and queueing
// what is printed.
int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const std::vector<std::string>& operands = arguments.operands();
  if (arguments.has("--grab-screen")) {
    if (!operands.empty()) {
      arguments.usageError("unexpected operand '" + operands.front() + "'");
    }
    const QString output = QFile::decodeName(arguments.text("--grab-screen").c_str());
    QApplication application(argc, argv);
    return QGuiApplication::primaryScreen()->grabWindow(0).save(output) ? 0 : 1;
  }
  // The next step reads operands[0], so this relies on usageError not returning.
  if (operands.empty()) {
    arguments.usageError("missing operand");
  }
  if (!arguments.checkFolder(operands[0])) {
    return 1;
  }
  const bool treemap = arguments.has("--treemap");
  const bool turkish = arguments.has("--turkish");
  const bool mark = arguments.has("--mark");
  const bool drillMark = arguments.has("--drill-mark");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  sorvik::ApplicationShell::applyDarkStyle();

  sorvik::WorkspaceServices services = sorvik::WorkspaceServices::forRunningApplication(&application);
  // The panel has to be in place before the services are moved into the view model on the next
  // line; after that the local is spent.
  services.previewPanel = std::make_shared<sorvik::PreviewWindowPanel>();
  auto viewModel = std::make_unique<sorvik::CleanWorkspaceViewModel>(std::move(services));
  // Language and style are set before the panel is built and the scan starts, so the first map
  // timed is already the one asked for.
  viewModel->language.set(turkish ? vorn::VornLanguage::tr : vorn::VornLanguage::en);
  viewModel->diskMapStyle.set(treemap ? sorvik::DiskMapVisualStyle::treemap : sorvik::DiskMapVisualStyle::sunburst);

  auto window = std::make_unique<ShotWindow>(operands.size() == 2 ? QFile::decodeName(operands[1].c_str()) : QString());
  window->setWindowTitle("Sorvik — Disk Map");
  // The layout belongs to the window, and adding the panel makes it the window's child, so both
  // raw pointers end with window.reset() and are not deleted by hand.
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(20, 20, 20, 20);
  auto* panel = new sorvik::SunburstDiskMapView(*viewModel);
  layout->addWidget(panel);
  // With 20 pixels of margin on each side, 1320 x 840 leaves 1280 x 800 for the panel.
  window->resize(1320, 840);
  window->move(0, 0);
  window->show();
  viewModel->scanUnifiedWorkspace(operands[0]);

  sorvik::SunburstInteractiveCanvas* sunburst = panel->sunburst();
  // The map drawn whole, for the folder drilled into and what the pointer
  // is on.
  window->shown = [&] {
    // The treemap is asked for anew each time and tested for null, while the sunburst's pointer is
    // taken once above.
    if (treemap) {
      return panel->treemap() != nullptr && !panel->treemap()->canvas()->tiles().empty();
    }
    // Segments alone are not enough: the picture must match the present state and no newer one may
    // still be in the making.
    return !sunburst->segments().empty() && sunburst->isPictureCurrent() && sunburst->picturesInFlight() == 0;
  };
  int status = 0;
  bool announced = false;
  Clock::time_point clickedAt;
  // Empty means no drill is awaited. The click fills it, and the watch clears it when the drilled
  // map is painted.
  std::string drilledPath;

  // Reports what the map shows once its paint is done: the first map, then
  // (with --drill-mark) the drilled one.
  const auto announceFirstMap = [&] {
    // From here on the paint watch stops looking for a first map and looks for the drilled one.
    announced = true;
    std::printf("map shown %.1f ms\n", millisecondsSince(started));
    const sorvik::SunburstGeometry geometry = sunburst->drawingGeometry();
    // The geometry is in the canvas's own coordinates; mapTo turns it into the window's, which the
    // printed marks use.
    const QPoint hub = sunburst->mapTo(window.get(), QPoint(static_cast<int>(geometry.centerX),
                                                            static_cast<int>(geometry.centerY)));
    std::printf("hub %d %d\n", hub.x(), hub.y());
    for (const sorvik::SunburstSegment& segment : sunburst->segments()) {
      // Passes over the outer rings and plain files and stops at the first folder of the inner
      // ring, so calling it the largest rests on the order of segments().
      if (segment.depth != 0 || !segment.node.isDirectory()) {
        continue;
      }
      // Angles run clockwise from the top, hence sine for x and minus cosine for y. A sector from
      // 0 to pi with ratios 0.2 and 0.4 on a radius of 300 has its middle at angle pi/2 and
      // distance 90, a point 90 pixels to the right of the centre.
      const double angle = (segment.startRad + segment.endRad) / 2;
      const double radius = geometry.radius * (segment.innerRatio + segment.outerRatio) / 2;
      const QPoint at(static_cast<int>(geometry.centerX + radius * std::sin(angle)),
                      static_cast<int>(geometry.centerY - radius * std::cos(angle)));
      const QPoint inWindow = sunburst->mapTo(window.get(), at);
      std::printf("sector %d %d\n", inWindow.x(), inWindow.y());
      if (drillMark && !treemap) {
        // Both are set before the click is sent, so that the watch knows the folder for any
        // repaint the click causes and the time includes the handling of the click.
        drilledPath = segment.node.path();
        clickedAt = Clock::now();
        // The buttons argument is the state after the event: left held for the press, none for the
        // release.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), sunburst->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), sunburst->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so events on the stack will do
        // and the press is handled in full before the release.
        QApplication::sendEvent(sunburst, &press);
        QApplication::sendEvent(sunburst, &release);
      }
      break;
    }
    std::fflush(stdout);
    // With --drill-mark but no folder clicked there is no repaint to wait for, so the run ends
    // here as it does with --mark.
    if (mark || (drillMark && drilledPath.empty())) {
      QApplication::quit();
    }
  };
  PaintWatch watch([&](QWidget* painted) {
    if (!announced) {
      // Only a paint of the map's own canvas counts, and only with something to draw; paints of
      // other widgets or of a canvas still empty are passed over.
      const bool hasContent = treemap ? (panel->treemap() != nullptr && painted == panel->treemap()->canvas() &&
                                         !panel->treemap()->canvas()->tiles().empty())
                                      : (painted == sunburst && !sunburst->segments().empty() &&
                                         sunburst->isPictureCurrent());
      if (hasContent) {
        // The watch runs before the paint does. Queueing puts the report behind the paint under
        // way, so the time includes it.
        QMetaObject::invokeMethod(&application, announceFirstMap, Qt::QueuedConnection);
      }
      return;
    }
    // Searching backwards from position 0 is a test for a prefix. The "|" ends the path, so a
    // drill into /data/a is not taken as done by a key that starts with /data/ab|.
    if (!drilledPath.empty() && painted == sunburst && sunburst->isPictureCurrent() &&
        panel->layoutCache().cachedKey().rfind(drilledPath + "|", 0) == 0) {
      QMetaObject::invokeMethod(
          &application,
          [&] {
            std::printf("drilled %.2f ms\n", millisecondsSince(clickedAt));
            std::fflush(stdout);
            QApplication::quit();
          },
          Qt::QueuedConnection);
      // Keeps later repaints of the same folder from queueing a second report; the queued one
      // needs only clickedAt.
      drilledPath.clear();
    }
  });
  // In place before the event loop starts, so paints handled by the loop pass through the watch.
  application.installEventFilter(&watch);
  QTimer::singleShot(std::chrono::minutes(5), [&] {
    std::fprintf(stderr, "sorvik-diskmap-screenshot: no map within five minutes\n");
    status = 1;
    QApplication::quit();
  });
  QApplication::exec();
  // The order matters: the panel was built on a reference to the view model, so the window goes
  // first. Background work is waited for last, while the application object still exists.
  window.reset();
  viewModel.reset();
  sorvik::finishBackgroundWork();
  return status;
}
