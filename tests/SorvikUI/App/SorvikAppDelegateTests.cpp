#include "SorvikApp/App/SorvikAppDelegate.h"

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

// The application as it starts: through the kit's launcher, which puts the
// workspace's menus into the main window once (the Account menu after
// them), keeps the delegate and the menus' controller while the loop runs,
// and ends the loop when Quit is chosen from the application menu.
TEST(SorvikAppDelegateTest, TheApplicationStartsThroughTheLauncherAndQuitsFromItsMenu) {
  sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  auto delegate = std::make_shared<SorvikAppDelegate>(CommandLine{}, nullptr, std::chrono::steady_clock::now(),
                                                      bed.services());
  SorvikAppDelegate* launched = delegate.get();
  const std::weak_ptr<SorvikAppDelegate> watched = delegate;
  std::vector<std::string> menuNames;
  bool windowShown = false;
  bool menusFromTheLauncher = false;
  // Once the window is shown, at the next turn of the loop.
  MainWindow& shown = launched->application()->shell().mainWindow();
  QObject::connect(&shown, &MainWindow::shown, &shown, [&] {
    MainWindow& window = launched->application()->shell().mainWindow();
    windowShown = window.isVisible();
    for (QAction* top : window.menuBar()->actions()) {
      menuNames.push_back(top->menu()->objectName().toStdString());
    }
    menusFromTheLauncher = vorn::VornAppKitLauncher::strongDelegate() == launched &&
                           &window.menus().controller() == vorn::VornAppKitLauncher::strongMenuController();
    window.menus().action("app.quit")->trigger();
  }, Qt::QueuedConnection);
  vorn::VornAppMenuConfiguration menus = delegate->menuConfiguration();

  const int status = vorn::VornAppKitLauncher::run(std::move(delegate), std::move(menus));

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(menusFromTheLauncher);
  EXPECT_EQ(menuNames, (std::vector<std::string>{"app", "file", "edit", "navigate", "help", "window", "menu.account"}));
  EXPECT_TRUE(watched.expired()) << "everything the application made goes with the loop";
  bed.finishWork();
  // Nothing of the ended application ends a loop turned afterwards (its
  // window closing on the way out asked to quit once more).
  QEventLoop after;
  QMetaObject::invokeMethod(&after, [&after] { after.exit(3); }, Qt::QueuedConnection);
  EXPECT_EQ(after.exec(), 3);
}

}  // namespace
}  // namespace sorvik
