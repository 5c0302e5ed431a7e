// sorvik-smartcare-screenshot OUTDIR: starts the application's objects as
// the application does, presses the Smart Care card's scan button as a user
// does (a click on it), and saves the main window into OUTDIR while the run
// goes (workspace-smartcare-running.png), after it (workspace-smartcare-en.png)
// and in Turkish (workspace-smartcare-tr.png); then, with a few paths on the
// ignore list, opens the preferences from the toolbar and saves the sheet
// over the window (workspace-preferences-en.png, workspace-preferences-tr.png);
// last, closes the sheet and opens the Performance module from the sidebar
// (workspace-performance-en.png, workspace-performance-tr.png). Each picture
// waits for what it shows (ScreenPictures.h) and is the window with the
// desktop's frame, grabbed from the screen.
// The run is the real one, on this machine, over the home it is given. Run
// under Xvfb with a window manager by scripts/smartcare-screenshots, with a
// private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/PreferencesPresenter.h"
#include "SorvikApp/Views/Frame/WorkspaceSheets.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"
#include "SorvikApp/Views/SmartCare/SmartCareDashboardView.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

enum class Step { start, running, finished, done };

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorvik-smartcare-screenshot OUTDIR\n");
    return 2;
  }
  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const QDir output(QFile::decodeName(argv[1]));

  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::MainWindow& window = app->shell().mainWindow();
  sorvik::MainWorkspaceView& content = app->content();
  sorvik::CleanWorkspaceViewModel& viewModel = app->viewModel();
  window.show();

  int status = 0;
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "sorvik-smartcare-screenshot: %s\n", why);
    status = 1;
    QApplication::quit();
  };
  // The window with its frame, and the sheet over it, as the screen shows them.
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!sorvik::pictures::grabFramed(window).save(path)) {
      std::fprintf(stderr, "sorvik-smartcare-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  const auto speaks = [&](vorn::VornLanguage language) { return sorvik::pictures::speaks(content, language); };
  // The panel built whole, with the memory figures and the audit it asked
  // for on showing.
  const auto performanceShown = [&] {
    auto* panel = qobject_cast<sorvik::PerformanceMaintenanceView*>(content.panel());
    return panel != nullptr && panel->isBuilt() && viewModel.memoryTelemetry.get() != nullptr &&
           viewModel.performanceReport.get() != nullptr && !viewModel.isScanningPerformance.get();
  };
  const auto performance = [&] {
    viewModel.showSettingsSheet.set(false);
    viewModel.language.set(vorn::VornLanguage::en);
    content.sidebar().tabButton(sorvik::CleanModuleTab::performance)->click();
    sorvik::pictures::when(
        [&] { return performanceShown() && speaks(vorn::VornLanguage::en); },
        [&] {
          save("workspace-performance-en.png");
          viewModel.language.set(vorn::VornLanguage::tr);
          sorvik::pictures::when(
              [&] { return performanceShown() && speaks(vorn::VornLanguage::tr); },
              [&] {
                save("workspace-performance-tr.png");
                QApplication::quit();
              },
              [&] { fail("the Performance panel did not speak Turkish in time"); });
        },
        [&] { fail("the Performance panel did not show its figures in time"); });
  };
  // The sheet open, laid out and painted, speaking `language`.
  const auto preferencesShown = [&](vorn::VornLanguage language) {
    QDialog* sheet = content.sheet(sorvik::WorkspaceSheet::settings);
    return sorvik::pictures::onScreen(sheet) && speaks(language) &&
           sheet->windowTitle() == sorvik::PreferencesPresenter::texts(language).title;
  };
  const auto preferences = [&] {
    viewModel.language.set(vorn::VornLanguage::en);
    const QString home = QDir::homePath();
    for (const char* path : {"/.cache/pip", "/Projects/atlas/node_modules", "/.local/share/Steam/steamapps/shadercache",
                             "/Downloads/Keep this installer.iso"}) {
      viewModel.ignorePath((home + QLatin1String(path)).toStdString());
    }
    content.toolbar().control(sorvik::ToolbarControl::preferences)->click();
    sorvik::pictures::when(
        [&] { return preferencesShown(vorn::VornLanguage::en); },
        [&] {
          save("workspace-preferences-en.png");
          // The ignore list's toast keeps the words it came in; the pictures
          // that follow are not of it.
          viewModel.toast.set(std::nullopt);
          viewModel.language.set(vorn::VornLanguage::tr);
          sorvik::pictures::when(
              [&] { return preferencesShown(vorn::VornLanguage::tr); },
              [&] {
                save("workspace-preferences-tr.png");
                performance();
              },
              [&] { fail("the preferences did not speak Turkish in time"); });
        },
        [&] { fail("the preferences did not open in time"); });
  };

  Step step = Step::start;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  QTimer poll;
  QElapsedTimer since;
  since.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "sorvik-smartcare-screenshot: the run did not finish in time\n");
      status = 1;
      QApplication::quit();
      return;
    }
    auto* dashboard = qobject_cast<sorvik::SmartCareDashboardView*>(content.panel());
    switch (step) {
      case Step::start:
        if (dashboard == nullptr) {
          std::fprintf(stderr, "sorvik-smartcare-screenshot: the Smart Care tab shows no dashboard\n");
          status = 1;
          QApplication::quit();
          return;
        }
        // The desktop's frame around the window, and the window laid out
        // for it, before the first picture.
        if (since.elapsed() > 800 && !viewModel.volumes.get().empty() && sorvik::pictures::framedByDesktop(window)) {
          dashboard->heroCard()->scanButton()->click();
          step = Step::running;
          since.restart();
        }
        break;
      case Step::running:
        if (viewModel.smartCareMonitor.isRunning.get() && viewModel.smartCareMonitor.completedCount.get() >= 1 &&
            since.elapsed() > 300 && sorvik::pictures::viewsSettled()) {
          sorvik::pictures::paintAll();
          save("workspace-smartcare-running.png");
          step = Step::finished;
        } else if (viewModel.smartCareReport.get()) {
          std::fprintf(stderr, "sorvik-smartcare-screenshot: the run ended before its picture was taken\n");
          step = Step::finished;
        }
        break;
      case Step::finished:
        if (viewModel.smartCareReport.get() && !viewModel.isRunningSmartCare.get()) {
          step = Step::done;
          // After the ring's easing and the toast's arrival.
          sorvik::pictures::when(
              [&] { return speaks(vorn::VornLanguage::en); },
              [&] {
                save("workspace-smartcare-en.png");
                viewModel.language.set(vorn::VornLanguage::tr);
                sorvik::pictures::when(
                    [&] { return speaks(vorn::VornLanguage::tr); },
                    [&] {
                      save("workspace-smartcare-tr.png");
                      preferences();
                    },
                    [&] { fail("the dashboard did not speak Turkish in time"); });
              },
              [&] { fail("the dashboard did not settle in time"); }, std::chrono::milliseconds(900));
        }
        break;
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
