// sorvik-app-screenshot FOLDER OUTDIR: starts the application's objects as
// the application does and saves pictures of the main window into OUTDIR:
// after start (workspace-start.png), while it scans FOLDER with the
// full-screen overlay (workspace-overlay.png), after "Run in Background"
// with the toolbar's pill (workspace-pill.png), after the scan
// (workspace-after-scan.png, also app-window.png and
// workspace-diskmap-sunburst.png: the Disk Map tab's sunburst), the sunburst
// with the pointer on its largest sector (workspace-diskmap-hovered.png),
// drilled into that sector's folder (workspace-diskmap-drilled.png), the
// treemap of that folder after the style switch, a tile under the pointer
// (workspace-diskmap-treemap.png), its Duplicates tab
// (workspace-duplicates.png) and the disk map in Turkish, drilled and
// hovered (workspace-turkish.png, also workspace-diskmap-turkish.png), and
// its treemap (workspace-diskmap-treemap-turkish.png). The pointer is moved
// on the X server as a user moves it; the buttons are pressed as a user
// presses them (a click on the button), a sector by a press and release at
// its middle. Run under Xvfb by scripts/app-screenshot, with a private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/LiveScanPill.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/ScanOverlayView.h"
#include "SorvikApp/Views/SunburstDiskMapView.h"
#include "SorvikApp/Views/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/TreemapDiskMapView.h"
#include "SorvikApp/Views/WorkspaceToolbar.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

enum class Step { start, overlay, pill, scanned, turkish, done };

// The middle of a sector, in the canvas's coordinates.
QPoint middleOf(const sorvik::SunburstInteractiveCanvas& canvas, const sorvik::SunburstSegment& segment) {
  const sorvik::SunburstGeometry geometry = canvas.drawingGeometry();
  const double angle = (segment.startRad + segment.endRad) / 2;
  const double radius = geometry.radius * (segment.innerRatio + segment.outerRatio) / 2;
  return {static_cast<int>(std::lround(geometry.centerX + radius * std::sin(angle))),
          static_cast<int>(std::lround(geometry.centerY - radius * std::cos(angle)))};
}

// The largest sector of the ring next to the hub whose node is a folder
// (the sectors come in the folder's order, largest first), or the largest.
const sorvik::SunburstSegment* largestFolderSector(const sorvik::SunburstInteractiveCanvas& canvas, size_t rank) {
  const sorvik::SunburstSegment* found = nullptr;
  for (const sorvik::SunburstSegment& segment : canvas.segments()) {
    if (segment.depth == 0 && segment.node.isDirectory()) {
      if (rank == 0) {
        return &segment;
      }
      --rank;
      found = &segment;
    }
  }
  return found;
}

// Moves the X server's pointer over `at` of `widget`, as a user's hand does.
void pointAt(QWidget& widget, QPoint at) { QCursor::setPos(widget.mapToGlobal(at)); }

void clickAt(QWidget& widget, QPoint at) {
  pointAt(widget, at);
  const QPointF global = widget.mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

// Runs each action after its delay, one after the other.
void runInTurn(std::shared_ptr<std::vector<std::pair<int, std::function<void()>>>> actions, size_t next = 0) {
  if (next >= actions->size()) {
    return;
  }
  QTimer::singleShot((*actions)[next].first, [actions, next] {
    (*actions)[next].second();
    runInTurn(actions, next + 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sorvik-app-screenshot FOLDER OUTDIR\n");
    return 2;
  }
  // Named as the application names itself: the brand marks show its emblem.
  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const sorvik::CommandLine folder = sorvik::CommandLine::parse(2, argv);
  const QDir output(QFile::decodeName(argv[2]));

  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::MainWindow& window = app->shell().mainWindow();
  sorvik::MainWorkspaceView& content = app->content();
  sorvik::CleanWorkspaceViewModel& viewModel = app->viewModel();
  window.show();

  int status = 0;
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "sorvik-app-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };

  Step step = Step::start;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  QTimer poll;
  QElapsedTimer since;
  since.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "sorvik-app-screenshot: the scan did not finish in time\n");
      status = 1;
      QApplication::quit();
      return;
    }
    const sorvik::ScanProgressMonitor& monitor = viewModel.progressMonitor;
    switch (step) {
      case Step::start:
        if (since.elapsed() > 800 && !viewModel.volumes.get().empty()) {
          save("workspace-start.png");
          app->shell().openPaths(folder.paths);
          step = Step::overlay;
          since.restart();
        }
        break;
      case Step::overlay:
        // A moment into the scan, once the overlay shows some progress.
        if (content.overlay().isVisible() && monitor.scanProgress.get() &&
            (monitor.scanProgress.get()->scannedItems > 0 || since.elapsed() > 2500) && since.elapsed() > 300) {
          save("workspace-overlay.png");
          content.overlay().backgroundButton()->click();
          step = Step::pill;
          since.restart();
        } else if (!viewModel.isScanning.get() && since.elapsed() > 2000) {
          std::fprintf(stderr, "sorvik-app-screenshot: the scan ended before the overlay was taken\n");
          status = 1;
          step = Step::scanned;
        }
        break;
      case Step::pill:
        if (content.toolbar().scanPill()->isVisible() && since.elapsed() > 100) {
          save("workspace-pill.png");
          step = Step::scanned;
        } else if (!viewModel.isScanning.get()) {
          std::fprintf(stderr, "sorvik-app-screenshot: the scan ended before the pill was taken\n");
          status = 1;
          step = Step::scanned;
        }
        break;
      case Step::scanned:
        if (viewModel.diskScanResult.get().has_value() && !viewModel.isScanning.get() &&
            !viewModel.isAnalyzingDuplicatesInBackground.get()) {
          viewModel.selectedTab.set(sorvik::CleanModuleTab::diskMap);
          step = Step::turkish;
          // The Disk Map tab's panel (made anew whenever the tab is shown
          // again); its absence fails the run, and the steps that need it
          // do nothing.
          const auto panel = [&content, &status]() -> sorvik::SunburstDiskMapView* {
            auto* shown = qobject_cast<sorvik::SunburstDiskMapView*>(content.panel());
            if (shown == nullptr) {
              std::fprintf(stderr, "sorvik-app-screenshot: the Disk Map tab shows no disk map\n");
              status = 1;
            }
            return shown;
          };
          // The pointer on a sector of the rank-th largest folder of the
          // folder shown.
          const auto hoverFolder = [panel](size_t rank) {
            if (sorvik::SunburstDiskMapView* shown = panel()) {
              sorvik::SunburstInteractiveCanvas& canvas = *shown->sunburst();
              if (const sorvik::SunburstSegment* sector = largestFolderSector(canvas, rank)) {
                pointAt(canvas, middleOf(canvas, *sector));
              }
            }
          };
          const auto hoverTile = [panel](size_t rank) {
            sorvik::SunburstDiskMapView* shown = panel();
            if (shown == nullptr || shown->treemap() == nullptr) {
              return;
            }
            sorvik::TreemapInteractiveCanvas& canvas = *shown->treemap()->canvas();
            const auto& tiles = canvas.tiles();
            if (!tiles.empty()) {
              const sorvik::TreemapTile& tile = tiles[std::min(rank, tiles.size() - 1)];
              pointAt(canvas, QPoint(static_cast<int>(tile.rect.x + tile.rect.width / 2),
                                     static_cast<int>(tile.rect.y + tile.rect.height * 0.6)));
            }
          };
          const auto drillLargest = [panel] {
            if (sorvik::SunburstDiskMapView* shown = panel()) {
              sorvik::SunburstInteractiveCanvas& canvas = *shown->sunburst();
              if (const sorvik::SunburstSegment* sector = largestFolderSector(canvas, 0)) {
                clickAt(canvas, middleOf(canvas, *sector));
              }
            }
          };
          const auto showTreemap = [panel] {
            if (sorvik::SunburstDiskMapView* shown = panel()) {
              shown->treemapButton()->click();
            }
          };
          // Off the maps, so that no hover lingers into the next picture.
          const auto pointAway = [&window] { pointAt(window, QPoint(window.width() - 2, window.height() - 2)); };
          using Action = std::pair<int, std::function<void()>>;
          auto actions = std::make_shared<std::vector<Action>>(std::vector<Action>{
              // The steps outlive this block: what it made is taken by value.
              {600,
               [&, hoverFolder] {
                 save("workspace-after-scan.png");
                 save("app-window.png");
                 save("workspace-diskmap-sunburst.png");
                 hoverFolder(0);
               }},
              {500,
               [&, drillLargest] {
                 save("workspace-diskmap-hovered.png");
                 drillLargest();
               }},
              {500, [hoverFolder] { hoverFolder(1); }},
              {500,
               [&, pointAway, showTreemap] {
                 save("workspace-diskmap-drilled.png");
                 pointAway();
                 // The folder drilled into, as a treemap.
                 showTreemap();
               }},
              {500, [hoverTile] { hoverTile(1); }},
              {500,
               [&, pointAway] {
                 save("workspace-diskmap-treemap.png");
                 pointAway();
                 // The Duplicates module's panel over the background pass's groups.
                 viewModel.selectedTab.set(sorvik::CleanModuleTab::duplicates);
               }},
              {800,
               [&] {
                 save("workspace-duplicates.png");
                 viewModel.diskMapStyle.set(sorvik::DiskMapVisualStyle::sunburst);
                 viewModel.selectedTab.set(sorvik::CleanModuleTab::diskMap);
                 viewModel.language.set(vorn::VornLanguage::tr);
               }},
              {500, drillLargest},
              {500, [hoverFolder] { hoverFolder(0); }},
              {500,
               [&, pointAway, showTreemap] {
                 save("workspace-turkish.png");
                 save("workspace-diskmap-turkish.png");
                 pointAway();
                 showTreemap();
               }},
              {500, [hoverTile] { hoverTile(0); }},
              {500,
               [&] {
                 save("workspace-diskmap-treemap-turkish.png");
                 step = Step::done;
                 QApplication::quit();
               }},
          });
          runInTurn(actions);
        }
        break;
      case Step::turkish:
      case Step::done:
        break;
    }
  });
  poll.start(20);
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
