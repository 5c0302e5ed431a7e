#include "SorvikApp/App/ApplicationShell.h"

#include "SorvikApp/App/AppIcon.h"
#include "SorvikApp/App/ApplicationMenus.h"

#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SingleInstance.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/Emblems/VornAppIcon.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornQtTranslations.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "support/PrivateMountNamespace.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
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

// A symbol is the icon theme's where the theme has it: the look finds the
// theme before anything is drawn, so a symbol drawn at once is drawn alike
// after the first file icon (which looks for the theme too). In a process
// of its own (the private mount namespace's child), where nothing has
// looked for the theme yet.
TEST_F(ApplicationShellTest, SymbolsLookAlikeBeforeAndAfterTheFirstFileIcon) {
  if (!sorvik::testing::inPrivateMountNamespace()) {
    return;
  }
  ApplicationShell::applyDarkStyle();
  const std::string_view symbols[] = {"globe", "gearshape.fill", "trash", "flame.fill", "doc.badge.plus"};
  std::vector<QImage> first;
  for (const std::string_view symbol : symbols) {
    first.push_back(vorn::VornSymbolIcon::pixmap(symbol, 32, Qt::white).toImage());
  }
  FileIconCache cache;
  const sorvik::testing::TemporaryFolder folder;
  EXPECT_FALSE(cache.loadIcon(QString::fromStdString(folder.writeFile("a.txt", "x").string()), 32).isNull());
  for (size_t index = 0; index < std::size(symbols); ++index) {
    EXPECT_EQ(vorn::VornSymbolIcon::pixmap(symbols[index], 32, Qt::white).toImage(), first[index]) << symbols[index];
  }
}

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

// Qt's own texts (a standard button's, a file dialog's) follow the
// workspace's language: Turkish "İptal" while it is Turkish, Qt's English
// again after a switch to English.
TEST_F(ApplicationShellTest, QtsOwnTextsFollowTheWorkspacesLanguage) {
  if (!QFileInfo::exists(vorn::VornQtTranslations::qtTranslationsFolder() + QStringLiteral("/qtbase_tr.qm"))) {
    GTEST_SKIP() << "Qt's Turkish texts are not installed (Debian: qt6-translations-l10n, scripts/install-deps)";
  }
  const auto cancel = [] {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
  };
  // The shell's queued refresh, the worker's read, and its answer.
  const auto settle = [] {
    QCoreApplication::sendPostedEvents();
    vorn::backgroundWork::pool().waitForDone();
    QCoreApplication::sendPostedEvents();
  };
  sorvik::testing::FakeWorkspace workspace;
  workspace.lang = vorn::VornLanguage::tr;
  {
    ApplicationShell shell(workspace, &workspace, new QWidget);
    settle();
    EXPECT_EQ(cancel(), QString::fromUtf8("İptal"));
    workspace.chooseLanguage(vorn::VornLanguage::en);
    shell.scheduleRefresh();
    settle();
    EXPECT_EQ(cancel(), "Cancel");
    workspace.chooseLanguage(vorn::VornLanguage::tr);
    shell.scheduleRefresh();
    settle();
    EXPECT_EQ(cancel(), QString::fromUtf8("İptal"));
  }
  EXPECT_EQ(cancel(), "Cancel");
}

// The icon is drawn on a worker once the window is on screen, not before
// its first frame; it comes back at every size of the icon theme up to the
// window icon's largest.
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
            std::count_if(vorn::VornAppIcon::freedesktopSizes.begin(), vorn::VornAppIcon::freedesktopSizes.end(),
                          [](int side) { return side <= windowIconLargestSize; }));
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

// A later launch without paths reopens the application through the kit's
// activation over the running application: the minimised window comes back
// in front and active, a closed one opens again; the workspace is asked to
// open nothing.
TEST_F(ApplicationShellTest, ALaterLaunchWithoutPathsReopensTheWindow) {
  sorvik::testing::TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  SingleInstance first({}, directory);
  ASSERT_TRUE(first.isPrimary());
  first.routeTo(&shell);
  shell.openPaths({});
  MainWindow& window = shell.mainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.showMinimized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
  workspace.journal.clear();

  EXPECT_FALSE(SingleInstance({}, directory).isPrimary());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !window.isMinimized() && QGuiApplication::focusWindow() == window.windowHandle(); }, 10'000));
  EXPECT_EQ(workspace.journal, std::vector<std::string>{});

  window.close();
  ASSERT_FALSE(window.isVisible());
  EXPECT_FALSE(SingleInstance({}, directory).isPrimary());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10'000));
  EXPECT_EQ(workspace.journal, std::vector<std::string>{"mainWindowDidAppear"});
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

// The window opens within the screen's available area, its frame included:
// at its default size where that fits, else smaller, never below its
// minimum; centred, or from the area's corner where even the minimum does
// not fit.
TEST(MainWindowTest, OpensWithinTheScreensAvailableArea) {
  const QMargins frame(1, 24, 1, 1);
  struct Case {
    const char* name;
    QRect available;
    QMargins frame;
    QRect window;  // the content's rectangle
  };
  const Case cases[] = {
      {"a wide screen", {0, 0, 1920, 1000}, frame, {299 + 1, 67 + 24, 1320, 840}},
      {"1024 x 700", {0, 0, 1024, 700}, frame, {1, 24, 1022, 675}},
      {"1024 x 700 under a panel", {0, 28, 1024, 672}, frame, {1, 28 + 24, 1022, 647}},
      {"800 x 600", {0, 0, 800, 600}, frame, {1, 24, 798, 575}},
      {"800 x 600 under a panel", {0, 28, 800, 572}, frame, {1, 28 + 24, 798, 547}},
      {"too small for the minimum", {0, 0, 640, 480}, frame, {1, 24, 780, 520}},
      {"a second screen to the right", {1920, 0, 1366, 740}, frame, {1942 + 1, 24, 1320, 715}},
      {"no frame known yet", {0, 0, 1024, 700}, QMargins(), {0, 0, 1024, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MainWindow::fittedGeometry(c.available, c.frame), c.window);
  }
}

// The application's own way of showing its window fits it to the screen it
// appears on (the test's screen cannot hold the default size).
TEST_F(ApplicationShellTest, TheWindowFirstAppearsWithinItsScreen) {
  sorvik::testing::FakeWorkspace workspace;
  ApplicationShell shell(workspace, &workspace, new QWidget);
  shell.openPaths({});
  MainWindow& window = shell.mainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  const QRect available = window.screen()->availableGeometry();
  ASSERT_LT(available.width(), MainWindow::defaultSize.width() + 100) << "the test's screen holds the window";
  EXPECT_EQ(window.geometry(), MainWindow::fittedGeometry(available, window.windowHandle()->frameMargins()));
  EXPECT_TRUE(window.geometry().topLeft().x() >= available.left() && window.geometry().top() >= available.top());
}

}  // namespace
}  // namespace sorvik
