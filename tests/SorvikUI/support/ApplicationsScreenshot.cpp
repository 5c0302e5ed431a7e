// sorvik-applications-screenshot OUTDIR: starts the application's objects
// as the application does, opens the Applications module from the sidebar
// (its first showing catalogues the home with this build's engines) and
// saves the main window into OUTDIR: the installed applications in English
// and Turkish (workspace-applications-en.png, -tr.png), the ghost leftovers
// (workspace-applications-ghosts-en.png), then, after a click on the
// Uninstall button of the AppImage's row, the inspector's report
// (workspace-applications-inspector-en.png, -tr.png). Nothing is moved to the
// Trash. Run under Xvfb by scripts/applications-screenshots, with a
// generated home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/ApplicationsCenterView.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/ModuleSidebar.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

enum class Step { start, catalogued, inspecting, done };

// A press and release of the left button at `point` of `widget`, as a
// user's click arrives.
void click(QWidget* widget, const QPoint& point) {
  const QPointF global = widget->mapToGlobal(QPointF(point));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorvik-applications-screenshot OUTDIR\n");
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
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "sorvik-applications-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  const auto fail = [&](const char* message) {
    std::fprintf(stderr, "sorvik-applications-screenshot: %s\n", message);
    status = 1;
    QApplication::quit();
  };

  Step step = Step::start;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  QTimer poll;
  QElapsedTimer since;
  since.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (std::chrono::steady_clock::now() > deadline) {
      fail("the catalogue or the inspection did not finish in time");
      return;
    }
    auto* panel = qobject_cast<sorvik::ApplicationsCenterView*>(content.panel());
    switch (step) {
      case Step::start:
        if (since.elapsed() > 600 && panel == nullptr) {
          content.sidebar().tabButton(sorvik::CleanModuleTab::uninstaller)->click();
        }
        if (panel != nullptr && !viewModel.installedApps.get().empty() && !viewModel.isScanningAppsCatalog.get()) {
          step = Step::catalogued;
          QTimer::singleShot(900, [&, panel] {
            save("workspace-applications-en.png");
            viewModel.language.set(vorn::VornLanguage::tr);
            QTimer::singleShot(500, [&, panel] {
              save("workspace-applications-tr.png");
              viewModel.language.set(vorn::VornLanguage::en);
              panel->modeButton(1)->click();
              QTimer::singleShot(600, [&, panel] {
                save("workspace-applications-ghosts-en.png");
                panel->modeButton(0)->click();
                QTimer::singleShot(400, [&, panel] {
                  for (int row = 0; row < panel->appModel().rowCount(); ++row) {
                    const sorvik::InstalledAppInfo* shown = panel->appModel().app(row);
                    if (shown->kind == sorvik::InstalledAppKind::appImage) {
                      const QRect rect = panel->appList()->visualRect(panel->appModel().index(row));
                      const auto layout = sorvik::InstalledAppDelegate::rowLayout(rect, shown->isRunning);
                      click(panel->appList()->viewport(), layout.uninstall.center().toPoint());
                      step = Step::inspecting;
                      since.restart();
                      return;
                    }
                  }
                  fail("the catalogue lists no AppImage");
                });
              });
            });
          });
        }
        break;
      case Step::inspecting:
        if (viewModel.appReport.get() && !viewModel.isScanning.get() && since.elapsed() > 300) {
          step = Step::done;
          QTimer::singleShot(1200, [&] {
            save("workspace-applications-inspector-en.png");
            viewModel.language.set(vorn::VornLanguage::tr);
            QTimer::singleShot(500, [&] {
              save("workspace-applications-inspector-tr.png");
              QApplication::quit();
            });
          });
        }
        break;
      case Step::catalogued:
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
