#include "SorvikApp/App/ApplicationShell.h"

#include "SorvikApp/App/ApplicationMenus.h"

#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace sorvik {
namespace {

TEST(CommandLineTest, KeepsLocalPathsAndTheMark) {
  struct Case {
    const char* name;
    QStringList arguments;
    QStringList paths;
    bool mark;
  };
  const Case cases[] = {
      {"nothing", {}, {}, false},
      {"absolute and relative paths, cleaned", {"/home/a/./Photos/", "Music/../Videos"},
       {"/home/a/Photos", "/work/Videos"}, false},
      {"file URLs as the desktop passes them", {"file:///home/a/My%20Files", "file://localhost/tmp/x"},
       {"/home/a/My Files", "/tmp/x"}, false},
      {"another machine's file and other schemes are dropped",
       {"file://server/share/x", "https://example.com/a", "smb://nas/share"}, {}, false},
      {"the mark, unknown options and the end of options", {"--startup-mark", "-style=fusion", "--", "-odd-name"},
       {"/work/-odd-name"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = CommandLine::parse(c.arguments, "/work");
    EXPECT_EQ(line.paths, c.paths);
    EXPECT_EQ(line.printStartupMark, c.mark);
  }
}

class ApplicationShellTest : public ::testing::Test {
 protected:
  void SetUp() override { sorvik::testing::qtApplication(); }
};

TEST_F(ApplicationShellTest, OpenedPathsBringTheWindowAndGoToTheWorkspace) {
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  EXPECT_FALSE(shell.mainWindow().isVisible());
  shell.openPaths({"/home/a/Photos", "/tmp/x y"});
  EXPECT_TRUE(shell.mainWindow().isVisible());
  EXPECT_EQ(workspace.journal.back(), "handleDroppedPaths /home/a/Photos /tmp/x y");
  // A second launch without paths only brings the window forward.
  workspace.journal.clear();
  shell.mainWindow().close();
  shell.openPaths({});
  EXPECT_TRUE(shell.mainWindow().isVisible());
  EXPECT_EQ(workspace.journal, std::vector<std::string>{"mainWindowDidAppear"});
}

TEST_F(ApplicationShellTest, RefreshesMenusAndTrayOnceAfterABurstOfChanges) {
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  workspace.tray.primaryVolumeAvailableBytes = 2'000'000'000;
  workspace.lang = vorn::VornLanguage::tr;
  for (int change = 0; change < 20; ++change) {
    shell.scheduleRefresh();
  }
  EXPECT_EQ(shell.trayIcon()->label().text, "Sorvik");  // not yet: one queued refresh
  QCoreApplication::processEvents();
  EXPECT_EQ(shell.trayIcon()->label(), (TrayLabel{"2.00 GB", "chart.pie.fill"}));
  EXPECT_EQ(shell.mainWindow().menus().action("file.rescan")->text(), "Mevcut Görünümü Yeniden Tara");
}

}  // namespace
}  // namespace sorvik
