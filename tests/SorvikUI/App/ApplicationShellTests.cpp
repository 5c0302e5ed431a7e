#include "SorvikApp/App/ApplicationShell.h"

#include "SorvikApp/App/ApplicationMenus.h"

#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SingleInstance.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/Emblems/VornAppIcon.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QMenu>

#include <chrono>
#include <thread>

namespace sorvik {
namespace {

TEST(CommandLineTest, KeepsLocalPathsAndTheMark) {
  using Paths = std::vector<std::string>;
  struct Case {
    const char* name;
    Paths arguments;
    Paths paths;
    bool mark;
    bool mapMarks = false;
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
      // Names that are not UTF-8 keep their bytes, plain, escaped or raw in a URL.
      {"bytes that are not UTF-8", {"/data/\xff\xfe", "rel\xff", "file:///data/%FF%FEx", "file:///data/\xff y"},
       {"/data/\xff\xfe", "/work/rel\xff", "/data/\xff\xfex", "/data/\xff y"}, false},
      {"a tilde the shell left is a name", {"~", "~/x"}, {"/work/~", "/work/~/x"}, false},
      {"the map's marks, before the end of options only", {"--map-marks", "/x", "--", "--map-marks"},
       {"/x", "/work/--map-marks"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = CommandLine::parse(c.arguments, "/work");
    EXPECT_EQ(line.paths, c.paths);
    EXPECT_EQ(line.printStartupMark, c.mark);
    EXPECT_EQ(line.printMapMarks, c.mapMarks);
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
  // The paths are opened before the window first shows; the work they
  // start waits until it has been shown.
  EXPECT_EQ(workspace.journal, (std::vector<std::string>{"holdWork", "openItems /home/a/Photos /tmp/x y",
                                                         "mainWindowDidAppear", "releaseWork"}));
  EXPECT_TRUE(shell.mainWindow().windowHandle()->isExposed());
  // A second launch without paths only brings the window forward.
  workspace.journal.clear();
  shell.mainWindow().close();
  shell.openPaths({});
  EXPECT_TRUE(shell.mainWindow().isVisible());
  EXPECT_EQ(workspace.journal, std::vector<std::string>{"mainWindowDidAppear"});
}

// The icon is drawn on a worker once the window is on screen, not before
// its first frame; it comes back at every size of the icon theme.
TEST_F(ApplicationShellTest, TheWindowTakesTheApplicationIconAfterItsFirstExposure) {
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  EXPECT_TRUE(shell.mainWindow().windowIcon().isNull());
  shell.openPaths({});
  EXPECT_TRUE(shell.mainWindow().windowIcon().isNull());
  const QDeadlineTimer deadline(std::chrono::seconds(60));
  while (shell.mainWindow().windowIcon().isNull() && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(shell.mainWindow().windowHandle()->isExposed());
  EXPECT_EQ(shell.mainWindow().windowIcon().availableSizes().size(),
            static_cast<qsizetype>(vorn::VornAppIcon::freedesktopSizes.size()));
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

// A second start hands every path it was given, bytes as they are, to the
// running copy, which opens them all in its window.
TEST_F(ApplicationShellTest, ALaterLaunchOpensEveryPathItWasGiven) {
  sorvik::testing::TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  SingleInstance first({}, directory);
  ASSERT_TRUE(first.isPrimary());
  first.routeTo(&shell);

  const std::vector<std::string> paths{"/data/Photos", "/data/\xff\xfe", "/data/report.pdf"};
  EXPECT_FALSE(SingleInstance(paths, directory).isPrimary());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (workspace.journal.empty() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(workspace.journal,
            (std::vector<std::string>{"holdWork", "openItems /data/Photos /data/\xff\xfe /data/report.pdf",
                                      "mainWindowDidAppear", "releaseWork"}));
  EXPECT_TRUE(shell.mainWindow().isVisible());
}

// The window names the application once, in the interface language, and
// takes the new language's title when the language changes.
TEST_F(ApplicationShellTest, TheTitleFollowsTheInterfaceLanguage) {
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  EXPECT_EQ(shell.mainWindow().windowTitle(), "Sorvik Pro — Linux care and VadUdara by Velmora");
  workspace.lang = vorn::VornLanguage::tr;
  shell.scheduleRefresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(shell.mainWindow().windowTitle(), "Sorvik Pro — Velmora'dan Linux bakımı ve VadUdara");
}

}  // namespace
}  // namespace sorvik
