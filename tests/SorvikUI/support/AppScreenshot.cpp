// sorvik-app-screenshot FOLDER OUTDIR: starts the application's objects as
// the application does and saves pictures of the main window into OUTDIR:
// after start (workspace-start.png), the Disk Map tab before any scan with
// the home's smart clusters (workspace-diskmap-empty.png), while it scans
// FOLDER with the full-screen overlay (workspace-overlay.png), after "Run in
// Background" with the toolbar's pill (workspace-pill.png), after the scan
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
// its middle. Each picture waits for what it shows (ScreenPictures.h) and is
// the window with the desktop's frame, grabbed from the screen. Run under
// Xvfb with a window manager by scripts/app-screenshot, with a private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"
#include "SorvikApp/Views/Frame/LiveScanPill.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ScanOverlayView.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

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
  // The window with its frame, as the screen shows it.
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!sorvik::pictures::grabFramed(window).save(path)) {
      std::fprintf(stderr, "sorvik-app-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };

  const sorvik::ScanProgressMonitor& monitor = viewModel.progressMonitor;
  // The Disk Map tab's panel (made anew whenever the tab is shown again),
  // if it shows.
  const auto panel = [&content] { return qobject_cast<sorvik::SunburstDiskMapView*>(content.panel()); };
  const auto sunburst = [panel]() -> sorvik::SunburstInteractiveCanvas* {
    sorvik::SunburstDiskMapView* shown = panel();
    return shown != nullptr && shown->sunburst()->isVisible() ? shown->sunburst() : nullptr;
  };
  const auto treemap = [panel]() -> sorvik::TreemapInteractiveCanvas* {
    sorvik::SunburstDiskMapView* shown = panel();
    return shown != nullptr && shown->treemap() != nullptr && shown->treemap()->canvas()->isVisible()
               ? shown->treemap()->canvas()
               : nullptr;
  };
  // The sunburst drawn whole for the folder drilled into, and with a sector
  // under the pointer when `hovered`.
  const auto sunburstDrawn = [sunburst] {
    const sorvik::SunburstInteractiveCanvas* canvas = sunburst();
    return canvas != nullptr && !canvas->segments().empty() && canvas->isPictureCurrent();
  };
  const auto sunburstShown = [sunburst, sunburstDrawn](bool hovered) {
    return sunburstDrawn() && (sunburst()->hoveredSegment() != nullptr) == hovered;
  };
  const auto treemapShown = [treemap](bool hovered) {
    sorvik::TreemapInteractiveCanvas* canvas = treemap();
    return canvas != nullptr && !canvas->tiles().empty() && (canvas->hoveredTile() != nullptr) == hovered;
  };
  // The pointer on a sector of the rank-th largest folder of the folder
  // shown.
  const auto hoverFolder = [sunburst](size_t rank) {
    if (sorvik::SunburstInteractiveCanvas* canvas = sunburst()) {
      if (const sorvik::SunburstSegment* sector = largestFolderSector(*canvas, rank)) {
        pointAt(*canvas, middleOf(*canvas, *sector));
      }
    }
  };
  const auto hoverTile = [treemap](size_t rank) {
    if (sorvik::TreemapInteractiveCanvas* canvas = treemap()) {
      const auto& tiles = canvas->tiles();
      if (!tiles.empty()) {
        const sorvik::TreemapTile& tile = tiles[std::min(rank, tiles.size() - 1)];
        pointAt(*canvas, QPoint(static_cast<int>(tile.rect.x + tile.rect.width / 2),
                                static_cast<int>(tile.rect.y + tile.rect.height * 0.6)));
      }
    }
  };
  // The folder the last click drilled into.
  std::string drilled;
  const auto drillLargest = [&] {
    if (sorvik::SunburstInteractiveCanvas* canvas = sunburst()) {
      if (const sorvik::SunburstSegment* sector = largestFolderSector(*canvas, 0)) {
        drilled = sector->node.path();
        clickAt(*canvas, middleOf(*canvas, *sector));
      }
    }
  };
  // Drilled in, whatever sector of the new map the pointer is on now.
  const auto drilledShown = [&] {
    const std::optional<sorvik::DiskNode> node = viewModel.activeDiskNode();
    return node.has_value() && node->path() == drilled && sunburstDrawn();
  };
  const auto showTreemap = [panel] {
    if (sorvik::SunburstDiskMapView* shown = panel()) {
      shown->treemapButton()->click();
    }
  };
  // Off the maps, so that no hover lingers into the next picture.
  const auto pointAway = [&window] { pointAt(window, QPoint(window.width() - 2, window.height() - 2)); };
  const auto speaks = [&](vorn::VornLanguage language) { return sorvik::pictures::speaks(content, language); };
  const auto turkish = vorn::VornLanguage::tr;

  using sorvik::pictures::Step;
  auto steps = std::make_shared<const std::vector<Step>>(std::vector<Step>{
      // The desktop's frame around the window, the window laid out for it,
      // and the volumes in the sidebar.
      {[] {}, [&] { return sorvik::pictures::framedByDesktop(window) && !viewModel.volumes.get().empty(); }},
      // The Disk Map tab before any scan: its empty state with the home's
      // smart clusters to start from.
      {[&] {
         save("workspace-start.png");
         viewModel.selectedTab.set(sorvik::CleanModuleTab::diskMap);
       },
       [&] {
         return panel() != nullptr && panel()->emptyState()->isVisible() && !panel()->clusterChips().empty();
       }},
      // A moment into the scan, once the overlay counts what it found.
      {[&] {
         save("workspace-diskmap-empty.png");
         viewModel.selectedTab.set(sorvik::CleanModuleTab::smartCare);
         app->shell().openPaths(folder.paths);
       },
       [&] {
         return content.overlay().isVisible() && monitor.scanProgress.get() &&
                monitor.scanProgress.get()->scannedItems > 0;
       }},
      {[&] {
         save("workspace-overlay.png");
         content.overlay().backgroundButton()->click();
       },
       [&] { return viewModel.isScanning.get() && content.toolbar().scanPill()->isVisible(); }},
      {[&] { save("workspace-pill.png"); },
       [&] {
         return viewModel.diskScanResult.get().has_value() && !viewModel.isScanning.get() &&
                !viewModel.isAnalyzingDuplicatesInBackground.get();
       }},
      {[&] { viewModel.selectedTab.set(sorvik::CleanModuleTab::diskMap); }, [&] { return sunburstShown(false); }},
      {[&] {
         save("workspace-after-scan.png");
         save("app-window.png");
         save("workspace-diskmap-sunburst.png");
         hoverFolder(0);
       },
       [&] { return sunburstShown(true); }},
      {[&] {
         save("workspace-diskmap-hovered.png");
         drillLargest();
       },
       drilledShown},
      {[&] { hoverFolder(1); }, [&] { return sunburstShown(true); }},
      // The folder drilled into, as a treemap.
      {[&] {
         save("workspace-diskmap-drilled.png");
         pointAway();
         showTreemap();
       },
       [&] { return treemapShown(false); }},
      // Once the scan's toast has gone: it would cover the hovered tile's
      // caption at the map's foot.
      {[&] { hoverTile(1); }, [&] { return treemapShown(true) && !viewModel.toast.get().has_value(); }},
      // The Duplicates module's panel over the background pass's groups,
      // with the thumbnails its cards asked for.
      {[&] {
         save("workspace-diskmap-treemap.png");
         pointAway();
         viewModel.selectedTab.set(sorvik::CleanModuleTab::duplicates);
       },
       [&] { return qobject_cast<sorvik::DuplicatesWorkspaceView*>(content.panel()) != nullptr; }},
      // Painted, the cards have asked for their thumbnails.
      {[] {}, [] { return sorvik::ThumbnailRequests::shared().inFlight() == 0; }},
      {[&] {
         save("workspace-duplicates.png");
         viewModel.diskMapStyle.set(sorvik::DiskMapVisualStyle::sunburst);
         viewModel.selectedTab.set(sorvik::CleanModuleTab::diskMap);
         sorvik::pictures::switchLanguage(viewModel, turkish);
       },
       [&] { return speaks(turkish) && sunburstShown(false); }},
      {drillLargest, drilledShown},
      {[&] { hoverFolder(0); }, [&] { return sunburstShown(true); }},
      {[&] {
         save("workspace-turkish.png");
         save("workspace-diskmap-turkish.png");
         pointAway();
         showTreemap();
       },
       [&] { return treemapShown(false); }},
      {[&] { hoverTile(0); }, [&] { return treemapShown(true); }},
      {[&] { save("workspace-diskmap-treemap-turkish.png"); }, [] { return true; }},
  });
  sorvik::pictures::runSteps(
      steps, [] { QApplication::quit(); },
      [&](size_t step) {
        std::fprintf(stderr, "sorvik-app-screenshot: step %zu did not come in time\n", step);
        status = 1;
        QApplication::quit();
      });
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
