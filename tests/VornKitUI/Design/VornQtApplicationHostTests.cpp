#include "VornKit/Design/VornQtApplicationHost.h"

#include "VornKit/Platform/SingleInstanceChannel.h"
#include "VornKit/System/VornAppActivationDelegate.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/Utilities/VornNotificationCenter.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

class VornQtApplicationHostTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::offscreenApplication(); }

  // A window shown (and, when asked, minimised) with its events handled.
  static std::unique_ptr<QWidget> shownWindow(const char* name, Qt::WindowFlags flags, bool minimized = false) {
    auto widget = std::make_unique<QWidget>(nullptr, flags);
    widget->setObjectName(QString::fromLatin1(name));
    widget->resize(200, 120);
    if (minimized) {
      widget->showMinimized();
    } else {
      widget->show();
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()) || minimized) << name;
    return widget;
  }
  static bool isActive(const QWidget& widget) { return QGuiApplication::focusWindow() == widget.windowHandle(); }

  static VornBundle bundleNamed(const char* name) {
    VornBundle bundle;
    bundle.infoDictionary = {
        {"CFBundleName", name}, {"CFBundleShortVersionString", "2.4.1"}, {"CFBundleVersion", "512"}};
    return bundle;
  }
};

TEST_F(VornQtApplicationHostTest, TellsPanelsAndMainWindowsByTheirKind) {
  struct Case {
    const char* name;
    Qt::WindowFlags flags;
    bool panel;
    bool main;
  };
  const Case cases[] = {
      {"Window", Qt::Window, false, true},
      {"Dialog", Qt::Dialog, false, false},
      {"Sheet", Qt::Sheet, false, false},
      {"ToolPalette", Qt::Tool, true, false},
      {"FramelessPalette", Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, true, false},
      {"TrayPopup", Qt::Popup | Qt::FramelessWindowHint, true, false},
      {"ToolTip", Qt::ToolTip, true, false},
      {"Splash", Qt::SplashScreen, true, false},
      {"BypassesTheWindowManager", Qt::Window | Qt::BypassWindowManagerHint, true, false},
      {"TakesNoFocus", Qt::Window | Qt::WindowDoesNotAcceptFocus, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWindow window;
    window.setFlags(c.flags);
    EXPECT_EQ(VornQtApplicationHost::isPanel(window), c.panel);
    EXPECT_EQ(VornQtApplicationHost::canBecomeMain(window), c.main);
  }
}

// The kit's delegate adopted over the real application: the launch line is
// written, and a tenth of a second later the minimised main window comes
// back, in front and active, passing over the palette in front of it and a
// dialog.
TEST_F(VornQtApplicationHostTest, LaunchingBringsTheMainWindowForwardPastPanels) {
  VornQtApplicationHost host;
  auto main = shownWindow("main", Qt::Window, true);
  auto dialog = shownWindow("dialog", Qt::Dialog);
  auto palette = shownWindow("palette", Qt::Tool);
  palette->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return isActive(*palette); }));
  std::vector<std::string> order;
  for (VornApplicationWindow* window : host.orderedWindows()) {
    order.push_back(window->isPanel() ? "panel" : window->canBecomeMain() ? "main" : "other");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"panel", "other", "main"}));

  VornAppActivationDelegate delegate(host, bundleNamed("Qt Host Sample"));
  delegate.applicationDidFinishLaunching();
  EXPECT_TRUE(main->isMinimized()) << "the window comes forward a moment after launching, not at once";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isMinimized() && isActive(*main); }, 5000));
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(palette->isVisible());

  const auto entries = VornAppLogger::shared("Qt Host Sample").recentEntries(5, VornLogLevel::debug);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].category, "lifecycle");
  EXPECT_EQ(entries[0].message.rfind("Qt Host Sample v2.4.1 (512) launched (Linux ", 0), 0u) << entries[0].message;
}

// A later launch reaches the running application through the channel (on
// the channel's thread): the window shown comes forward, restored; with no
// window shown, the application hears on its GUI thread that it should
// open its window again.
TEST_F(VornQtApplicationHostTest, ALaterLaunchReopensTheApplication) {
  sorvik::testing::TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  VornQtApplicationHost host;
  VornAppActivationDelegate delegate(host, bundleNamed("Qt Reopen Sample"));
  auto main = shownWindow("main", Qt::Window);
  auto other = shownWindow("other", Qt::Window);
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return isActive(*other); }));
  other->showMinimized();

  int announcements = 0;
  bool announcedOnGuiThread = false;
  auto observer = VornNotificationCenter::shared().addObserver(
      std::string(vornReopenStudioWindow), [&](const VornNotification&) {
        ++announcements;
        announcedOnGuiThread = QThread::currentThread() == qApp->thread();
        main->show();
      });
  auto instance = SingleInstanceChannel::claim("Qt Reopen Sample", [&] { delegate.requestReopen(); }, directory);
  ASSERT_EQ(instance->role(), SingleInstanceChannel::Role::primary);

  // The window last in front, though minimised, is the one brought back.
  ASSERT_EQ(SingleInstanceChannel::claim("Qt Reopen Sample", {}, directory)->role(),
            SingleInstanceChannel::Role::secondary);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !other->isMinimized() && isActive(*other); }, 5000));
  EXPECT_EQ(announcements, 0);

  // Nothing shown but a palette: the application is told to reopen.
  main->hide();
  other->hide();
  auto palette = shownWindow("palette", Qt::Tool);
  EXPECT_FALSE(host.hasVisibleWindows());
  ASSERT_EQ(SingleInstanceChannel::claim("Qt Reopen Sample", {}, directory)->role(),
            SingleInstanceChannel::Role::secondary);
  EXPECT_TRUE(QTest::qWaitFor([&] { return announcements == 1; }, 5000));
  EXPECT_TRUE(announcedOnGuiThread);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(other->isVisible());
}

// Panels and dialogs alone: nothing is raised, shown or activated.
TEST_F(VornQtApplicationHostTest, OnlyPanelsMeansNothingComesForward) {
  VornQtApplicationHost host;
  auto palette = shownWindow("palette", Qt::Tool);
  auto tip = shownWindow("tip", Qt::ToolTip);
  auto dialog = shownWindow("dialog", Qt::Dialog);
  palette->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return isActive(*palette); }));
  VornAppActivationDelegate::bringStudioWindowToFront(host);
  QTest::qWait(50);
  EXPECT_TRUE(isActive(*palette));
  EXPECT_EQ(host.orderedWindows().size(), 3u);
}

// Work asked for from another thread runs on the GUI thread, after its
// delay; work still waiting when the host goes never runs.
TEST_F(VornQtApplicationHostTest, RunsWorkOnTheGuiThreadWhileItLives) {
  auto host = std::make_unique<VornQtApplicationHost>();
  std::vector<std::string> ran;
  QThread* ranOn = nullptr;
  std::thread caller([&] {
    host->runOnMainThread(std::chrono::milliseconds(0), [&] {
      ran.push_back("now");
      ranOn = QThread::currentThread();
    });
    host->runOnMainThread(std::chrono::milliseconds(30), [&] { ran.push_back("later"); });
  });
  caller.join();
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
  EXPECT_EQ(ranOn, qApp->thread());

  host->runOnMainThread(std::chrono::milliseconds(10), [&] { ran.push_back("delayed"); });
  QCoreApplication::processEvents();  // its timer is made
  host->runOnMainThread(std::chrono::milliseconds(0), [&] { ran.push_back("queued"); });
  host.reset();
  QTest::qWait(40);
  EXPECT_EQ(ran.size(), 2u) << ran.back();
}

}  // namespace
}  // namespace vorn
