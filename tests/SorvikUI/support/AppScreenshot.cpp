// sorvik-app-screenshot FOLDER OUTDIR: starts the application's objects as
// the application does and saves pictures of the main window into OUTDIR:
// after start (workspace-start.png), while it scans FOLDER with the
// full-screen overlay (workspace-overlay.png), after "Run in Background"
// with the toolbar's pill (workspace-pill.png), after the scan
// (workspace-after-scan.png, also app-window.png), its Duplicates tab
// (workspace-duplicates.png) and the disk map in Turkish
// (workspace-turkish.png). The buttons are pressed as a user presses them
// (a click on the button). Run under Xvfb by scripts/app-screenshot, with a
// private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/LiveScanPill.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/ScanOverlayView.h"
#include "SorvikApp/Views/WorkspaceToolbar.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

enum class Step { start, overlay, pill, scanned, turkish, done };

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
          QTimer::singleShot(400, [&] {
            save("workspace-after-scan.png");
            save("app-window.png");
            // The Duplicates module's panel over the background pass's groups.
            viewModel.selectedTab.set(sorvik::CleanModuleTab::duplicates);
            QTimer::singleShot(800, [&] {
              save("workspace-duplicates.png");
              viewModel.selectedTab.set(sorvik::CleanModuleTab::diskMap);
              viewModel.language.set(vorn::VornLanguage::tr);
              QTimer::singleShot(400, [&] {
                save("workspace-turkish.png");
                step = Step::done;
                QApplication::quit();
              });
            });
          });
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
