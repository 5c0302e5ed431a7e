// sorvik-chrome-screenshot OUTDIR: starts the application's objects as the
// application does and saves pictures of the window's chrome into OUTDIR,
// in English and then in Turkish (suffix "-tr"): the window with its File
// menu open (workspace-chrome-menus), with the Edit menu's Language submenu
// and its check mark (workspace-chrome-language) and the tray icon's popup
// panel beside the tray (workspace-tray-popup), and the window on the
// performance panel while the memory sibling offloads (workspace-chrome-
// suite): the header with its virtual-memory pill, the offload banner under
// it, the suite's quick-actions strip and the virtual-memory card. The
// script installs the siblings as desktop entries that run nothing; this
// program publishes the memory sibling's status as its own, every second,
// so that it stays fresh. The screen is grabbed, not
// the window, so that the desktop's frame, the open menus and the popup are
// in the picture; each picture waits for what it shows (ScreenPictures.h).
// Run under Xvfb with a window manager and a tray host by
// scripts/chrome-screenshot, with a private home.

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/SuiteStatusChrome.h"
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/System/VornSuiteTelemetryBus.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorvik-chrome-screenshot OUTDIR\n");
    return 2;
  }
  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const QDir output(QFile::decodeName(argv[1]));
  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::ApplicationShell& shell = app->shell();
  sorvik::MainWindow& window = shell.mainWindow();
  window.move(0, 0);
  window.show();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    std::fprintf(stderr, "sorvik-chrome-screenshot: no system tray; the popup is shown by its command\n");
  }

  // The memory sibling's status: a pool, swap in use, two applications
  // frozen, and an offload at its second step.
  const auto publish = [] {
    vorn::TindleLiveStatus tindle;
    tindle.timestamp = std::chrono::system_clock::now();
    tindle.senderPID = static_cast<int32_t>(::getpid());
    tindle.physicalTotalBytes = 16'000'000'000;
    tindle.physicalUsedBytes = 11'200'000'000;
    tindle.swapTotalBytes = 4'000'000'000;
    tindle.swapUsedBytes = 1'200'000'000;
    tindle.swapFileCount = 2;
    tindle.pressureLevel = "warning";
    tindle.activeDiskPoolCount = 1;
    tindle.diskPoolVirtualBytes = 8'000'000'000;
    tindle.diskPoolActualDiskBytes = 2'400'000'000;
    tindle.diskPoolNames = {"pool-main"};
    tindle.frozenAppCount = 2;
    tindle.reclaimedFromFrozenBytes = 640'000'000;
    vorn::TindleOffloadLiveProgress progress;
    progress.timestamp = tindle.timestamp;
    progress.isRunning = true;
    progress.stepIndex = 2;
    progress.totalSteps = 4;
    progress.fractionCompleted = 0.37;
    progress.phaseTitleEN = "Freezing idle apps";
    progress.phaseTitleTR = "Pasif uygulamalar donduruluyor";
    progress.detailEN = "2 apps frozen, 640 MB returned";
    progress.detailTR = "2 uygulama donduruldu, 640 MB geri kazanıldı";
    progress.allocatedBytes = 1'200'000'000;
    progress.targetBytes = 4'000'000'000;
    progress.livePressure = "warning";
    tindle.offloadProgress = progress;
    vorn::VornSuiteTelemetryBus::shared().publishTindleStatus(tindle, false);
  };
  publish();
  QTimer publisher;
  QObject::connect(&publisher, &QTimer::timeout, publish);
  publisher.start(1000);

  int status = 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  const auto save = [&](const QString& name, const QRect& area) {
    const QString path = output.filePath(name);
    if (!sorvik::pictures::grabScreen(window, area).save(path)) {
      std::fprintf(stderr, "sorvik-chrome-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  const auto closeMenus = [&] {
    for (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr;
         popup = QApplication::activePopupWidget()) {
      popup->close();
    }
  };
  const auto onScreen = [](const QWidget* widget) { return sorvik::pictures::onScreen(widget); };
  sorvik::CleanWorkspaceViewModel& viewModel = app->viewModel();
  sorvik::MainWorkspaceView& content = app->content();
  const auto speaks = [&](vorn::VornLanguage language) { return sorvik::pictures::speaks(content, language); };
  QMenu* languageMenu = window.menus().menu("edit")->findChild<QMenu*>(QStringLiteral("language"));

  // The steps: each does something, then the next waits until the screen
  // can show what it did.
  struct Step {
    std::function<void()> act;
    std::function<bool()> ready;
  };
  const auto always = [] { return true; };
  std::vector<Step> steps;
  // The desktop's frame around the window, the window laid out for it, and
  // the figures the tray popup and the window show.
  steps.push_back({[] {}, [&] {
                     return sorvik::pictures::framedByDesktop(window) && !viewModel.volumes.get().empty() &&
                            viewModel.memoryTelemetry.get() != nullptr;
                   }});
  for (const bool turkish : {false, true}) {
    const QString suffix = turkish ? QStringLiteral("-tr.png") : QStringLiteral(".png");
    const vorn::VornLanguage language = turkish ? vorn::VornLanguage::tr : vorn::VornLanguage::en;
    steps.push_back({[&, language] {
                       // A toast keeps the words it came in; the pictures
                       // that follow are not of it.
                       viewModel.toast.set(std::nullopt);
                       viewModel.language.set(language);
                       shell.scheduleRefresh();
                     },
                     [&, language] { return speaks(language); }});
    // The popup, where it opens below the tray.
    steps.push_back({[&] { shell.trayIcon()->showPopup(QPoint(screen->geometry().right() - 160, 34)); },
                     [&] { return onScreen(&shell.trayIcon()->popup()); }});
    steps.push_back({[&, suffix] {
                       const QRect popup = shell.trayIcon()->popup().frameGeometry();
                       const QRect area = QRect(popup.left() - 40, 0, screen->geometry().right() - popup.left() + 41,
                                                popup.bottom() + 20)
                                              .intersected(screen->geometry());
                       save(QStringLiteral("workspace-tray-popup") + suffix, area);
                       shell.trayIcon()->popup().hide();
                       window.activateWindow();
                       window.menuBar()->setActiveAction(window.menus().menu("file")->menuAction());
                     },
                     [&] { return onScreen(window.menus().menu("file")); }});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("workspace-chrome-menus") + suffix, QRect(0, 0, 900, 580));
                       closeMenus();
                       window.menuBar()->setActiveAction(window.menus().menu("edit")->menuAction());
                     },
                     [&] { return onScreen(window.menus().menu("edit")); }});
    steps.push_back({[&] { window.menus().menu("edit")->setActiveAction(languageMenu->menuAction()); },
                     [&] { return onScreen(languageMenu); }});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("workspace-chrome-language") + suffix, QRect(0, 0, 1000, 1000));
                       closeMenus();
                       viewModel.selectedTab.set(sorvik::CleanModuleTab::performance);
                     },
                     [&] {
                       // The panel built whole with its figures, and the
                       // header's pill and the offload banner up.
                       auto* panel = qobject_cast<sorvik::PerformanceMaintenanceView*>(content.panel());
                       return QApplication::activePopupWidget() == nullptr && panel != nullptr && panel->isBuilt() &&
                              viewModel.performanceReport.get() != nullptr &&
                              !viewModel.isScanningPerformance.get() && content.offloadBanner().isVisible();
                     }});
    steps.push_back({[&, suffix] {
                       save(QStringLiteral("workspace-chrome-suite") + suffix, window.frameGeometry());
                       viewModel.selectedTab.set(sorvik::CleanModuleTab::smartCare);
                     },
                     always});
  }
  size_t next = 0;
  std::function<void()> run = [&] {
    if (next == steps.size()) {
      QApplication::quit();
      return;
    }
    Step& step = steps[next++];
    step.act();
    sorvik::pictures::when(step.ready, run, [&] {
      std::fprintf(stderr, "sorvik-chrome-screenshot: step %zu did not come in time\n", next);
      status = 1;
      QApplication::quit();
    });
  };
  run();
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
