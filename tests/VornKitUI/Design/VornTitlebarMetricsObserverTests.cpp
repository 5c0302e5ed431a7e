#include "VornKit/Design/VornTitlebarMetricsObserver.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// Notes where it lay each time it was painted.
class PaintedPlaces : public QWidget {
 public:
  std::vector<QRect> places;

 protected:
  void paintEvent(QPaintEvent*) override { places.push_back(geometry()); }
};

// A window that finds at its first exposure another frame than the one it
// asked for (here none, as on a display without a window manager: the
// content then leaves room for the window's own buttons) lays its content
// out for it before that exposure is drawn. Laid out a turn later, the
// whole window was drawn twice, the second time a frame later with
// everything below the title bar moved, and what the content shows first
// (a disk map) came that much later. In a process of its own, whose
// offscreen display gives windows no frame.
TEST(VornTitlebarMetricsTest, TheFirstExposureIsDrawnWithTheContentLaidOutForTheFrameFound) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / ("no-frames-" + std::to_string(::getpid()) + ".json");
        std::ofstream(config) << R"({ "windowFrameMargins": false,
                                      "screens": [ { "name": "screen", "x": 0, "y": 0, "width": 1600,
                                                     "height": 1000, "logicalDpiX": 96, "logicalDpiY": 96,
                                                     "dpr": 1 } ] })";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        uitest::offscreenApplication();
        QWidget window;
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        auto* content = new PaintedPlaces;
        layout->addWidget(content);
        VornTitlebarMetricsObserver observer(window);
        const auto follow = [layout](const Metrics& metrics) {
          layout->setContentsMargins(0, static_cast<int>(std::lround(sidebarTopPadding(metrics, 0))), 0, 0);
        };
        follow(observer.metrics());
        const Metrics asked = observer.metrics();
        QObject::connect(&observer, &VornTitlebarMetricsObserver::metricsChanged, follow);

        window.show();
        QElapsedTimer waited;
        waited.start();
        while (content->places.empty() && waited.elapsed() < 5000) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
        std::filesystem::remove(config);
        if (content->places.empty() || observer.metrics() == asked) {
          std::_Exit(2);  // not drawn, or the frame found is the one asked for
        }
        std::_Exit(content->places.front() == content->geometry() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
