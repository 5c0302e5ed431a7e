#include "VornKit/Design/VornTitlebarMetricsObserver.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <vector>

namespace vorn {
namespace {

using Metrics = VornUnifiedTitlebarMetrics;

const Metrics fallbacks{93, 26, 23, 37, false};
const Metrics framed{16, 26, 0, 16, false};
const Metrics fullScreen{16, 26, 0, 16, true};

// What a window here lets be measured: full screen, the desktop's frame
// (asked for, and reported once the window is shown), or nothing.
TEST(VornTitlebarMetricsTest, MeasuredFromFullScreenAndTheFrame) {
  struct Case {
    const char* name;
    VornTitlebarWindowFacts facts;
    Metrics expected;
  };
  const Case cases[] = {
      {"not shown yet: the frame asked for", {false, true, std::nullopt, std::nullopt}, framed},
      {"framed by the window manager", {false, true, 37, 2}, framed},
      {"a frame without a title bar", {false, true, 0, 4}, framed},
      {"no frame given: the fallbacks", {false, true, 0, 0}, fallbacks},
      {"frameless by request", {false, false, std::nullopt, std::nullopt}, fallbacks},
      {"full screen", {true, true, 0, 0}, fullScreen},
      {"full screen and frameless", {true, false, 0, 0}, fullScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Metrics::measure(c.facts), c.expected);
  }
  EXPECT_EQ(Metrics::measure({true, true, 0, 0}, 20).leadingClearance, 20);
}

TEST(VornTitlebarMetricsTest, HeaderAndSidebarPaddingFromTheMetrics) {
  EXPECT_EQ(headerBarPadding(fallbacks, 16, 12), (VornHeaderBarPadding{93, 16, 12, 12}));
  EXPECT_EQ(headerBarPadding(framed, 10, 6), (VornHeaderBarPadding{16, 10, 6, 6}));
  // Without a window that published, the view tree's default: 37 + 8.
  EXPECT_EQ(sidebarTopPadding(Metrics{}, 8), 45);
  EXPECT_EQ(sidebarTopPadding(fullScreen, 0), 16);
}

// The observer publishes the window's metrics as they change, and a
// change that leaves them as they were publishes nothing.
TEST(VornTitlebarMetricsTest, TheObserverRepublishesOnFullScreenAndNotOnAPlainResize) {
  uitest::offscreenApplication();
  struct Case {
    const char* name;
    bool frameless;
    Metrics beforeShown;
  };
  for (const Case& c : {Case{"framed by the desktop", false, framed}, Case{"frameless", true, fallbacks}}) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint, c.frameless);
    window.resize(800, 600);
    VornTitlebarMetricsObserver observer(window);
    EXPECT_EQ(observer.metrics(), c.beforeShown) << "before it is shown, the frame it asks for";
    std::vector<Metrics> published;
    QObject::connect(&observer, &VornTitlebarMetricsObserver::metricsChanged,
                     [&published](const Metrics& metrics) { published.push_back(metrics); });

    window.show();
    QCoreApplication::processEvents();
    // What the window system says of the shown window.
    const Metrics shown = Metrics::measure(VornTitlebarMetricsObserver::factsOf(window));
    EXPECT_EQ(observer.metrics(), shown);
    if (c.frameless) {
      EXPECT_EQ(shown, fallbacks) << "nothing says where buttons would be";
    }
    const size_t afterShow = published.size();

    window.resize(900, 640);
    QCoreApplication::processEvents();
    EXPECT_EQ(published.size(), afterShow) << "a resize that moves no button";

    window.showFullScreen();
    QCoreApplication::processEvents();
    EXPECT_EQ(observer.metrics(), fullScreen);
    ASSERT_EQ(published.size(), afterShow + 1);
    EXPECT_EQ(published.back(), fullScreen);

    window.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(observer.metrics(), shown);
    EXPECT_EQ(published.size(), afterShow + 2);
  }
}

}  // namespace
}  // namespace vorn
