// sorvik-applications-screenshot OUTDIR: starts the application's objects
// as the application does, opens the Applications module from the sidebar
// (its first showing catalogues the home with this build's engines) and
// saves the main window into OUTDIR: the installed applications in English
// and Turkish (workspace-applications-en.png, -tr.png), the ghost leftovers
// (workspace-applications-ghosts-en.png), then, after a click on the
// Uninstall button of the AppImage's row, the inspector's report
// (workspace-applications-inspector-en.png, -tr.png). Nothing is moved to the
// Trash. Each picture waits for what it shows (ScreenPictures.h) and is the
// window with the desktop's frame, grabbed from the screen. Run under Xvfb
// with a window manager by scripts/applications-screenshots, with a
// generated home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"
#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>

#include <cstdio>
#include <memory>

namespace {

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
  // The window with its frame, as the screen shows it.
  const auto save = [&](const char* name) {
    const QString path = output.filePath(QString::fromLatin1(name));
    if (!sorvik::pictures::grabFramed(window).save(path)) {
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
  const auto panel = [&] { return qobject_cast<sorvik::ApplicationsCenterView*>(content.panel()); };
  const auto speaks = [&](vorn::VornLanguage language) { return sorvik::pictures::speaks(content, language); };
  // Every application's own icon looked for (the rows and the inspector's
  // header show it, or the initial where there is none).
  const auto iconsLoaded = [&] {
    for (const auto& app : viewModel.installedApps.get()) {
      if (!sorvik::FileIconCache::shared().cachedApplicationIcon(QString::fromStdString(app->url)).has_value()) {
        return false;
      }
    }
    return true;
  };
  // The panel on `mode`, catalogued, in `language`.
  const auto shows = [&](sorvik::ApplicationsSubMode mode, vorn::VornLanguage language) {
    return [&, mode, language] {
      sorvik::ApplicationsCenterView* shown = panel();
      return shown != nullptr && !viewModel.installedApps.get().empty() && !viewModel.isScanningAppsCatalog.get() &&
             viewModel.applicationsSubMode.get() == mode && speaks(language) && iconsLoaded();
    };
  };
  const auto english = vorn::VornLanguage::en;
  const auto turkish = vorn::VornLanguage::tr;
  const auto inspected = [&](vorn::VornLanguage language) {
    return [&, language] {
      sorvik::ApplicationsCenterView* shown = panel();
      return shown != nullptr && viewModel.appReport.get() && !viewModel.isScanning.get() &&
             shown->pages()->currentWidget() == shown->inspector() && speaks(language) && iconsLoaded();
    };
  };

  using sorvik::pictures::Step;
  auto steps = std::make_shared<const std::vector<Step>>(std::vector<Step>{
      // The desktop's frame around the window, and the window laid out for it.
      {[] {}, [&] { return sorvik::pictures::framedByDesktop(window); }},
      // Its first showing catalogues the home.
      {[&] { content.sidebar().tabButton(sorvik::CleanModuleTab::uninstaller)->click(); },
       shows(sorvik::ApplicationsSubMode::installedApps, english)},
      {[&] {
         save("workspace-applications-en.png");
         sorvik::pictures::switchLanguage(viewModel, turkish);
       },
       shows(sorvik::ApplicationsSubMode::installedApps, turkish)},
      {[&] {
         save("workspace-applications-tr.png");
         sorvik::pictures::switchLanguage(viewModel, english);
         panel()->modeButton(1)->click();
       },
       shows(sorvik::ApplicationsSubMode::ghostLeftovers, english)},
      {[&] {
         save("workspace-applications-ghosts-en.png");
         panel()->modeButton(0)->click();
       },
       shows(sorvik::ApplicationsSubMode::installedApps, english)},
      // A click on the Uninstall button of the AppImage's row.
      {[&] {
         sorvik::ApplicationsCenterView* shown = panel();
         for (int row = 0; row < shown->appModel().rowCount(); ++row) {
           const sorvik::InstalledAppInfo* app = shown->appModel().app(row);
           if (app->kind == sorvik::InstalledAppKind::appImage) {
             const QRect rect = shown->appList()->visualRect(shown->appModel().index(row));
             const auto layout = sorvik::InstalledAppDelegate::rowLayout(rect, app->isRunning);
             click(shown->appList()->viewport(), layout.uninstall.center().toPoint());
             return;
           }
         }
         fail("the catalogue lists no AppImage");
       },
       inspected(english)},
      {[&] {
         save("workspace-applications-inspector-en.png");
         sorvik::pictures::switchLanguage(viewModel, turkish);
       },
       inspected(turkish)},
      {[&] { save("workspace-applications-inspector-tr.png"); }, [] { return true; }},
  });
  sorvik::pictures::runSteps(
      steps, [] { QApplication::quit(); },
      [&](size_t step) {
        std::fprintf(stderr, "sorvik-applications-screenshot: step %zu did not come in time\n", step);
        status = 1;
        QApplication::quit();
      });
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
