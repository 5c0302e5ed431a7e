// sorvik-app-screenshot FOLDER OUTPUT.png: starts the application's objects
// as the application does, opens FOLDER with it (a scan of the folder), and
// once the scan has finished saves a picture of the main window. Run under
// Xvfb by scripts/app-screenshot, with a private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sorvik-app-screenshot FOLDER OUTPUT.png\n");
    return 2;
  }
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const sorvik::CommandLine folder = sorvik::CommandLine::parse(2, argv);
  const QString output = QFile::decodeName(argv[2]);

  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::MainWindow& window = app->shell().mainWindow();
  window.show();
  app->shell().openPaths(folder.paths);

  int status = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const sorvik::CleanWorkspaceViewModel& viewModel = app->viewModel();
    const bool scanned = viewModel.diskScanResult.get().has_value() && !viewModel.isScanning.get() &&
                         !viewModel.isAnalyzingDuplicatesInBackground.get() && !viewModel.volumes.get().empty();
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "sorvik-app-screenshot: the scan did not finish in time\n");
      QApplication::quit();
    } else if (scanned) {
      poll.stop();
      // One more turn for the coalesced refresh of the view.
      QTimer::singleShot(300, [&] {
        if (window.grab().save(output)) {
          status = 0;
        } else {
          std::fprintf(stderr, "sorvik-app-screenshot: could not write %s\n", qPrintable(output));
        }
        QApplication::quit();
      });
    }
  });
  poll.start(50);
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
