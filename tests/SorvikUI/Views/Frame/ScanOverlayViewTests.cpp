// The full-screen scan overlay in the workspace window, offscreen over a real
// view model: the motion of the ring and the bar, the colours of the ring's
// gradient, the fade in and out, and the keys while it covers the window.
// The motions are driven by setting their time, never by waiting.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"
#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ScanOverlayView.h"
#include "SorvikApp/Views/Frame/ScanProgressPresenter.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornFocusRing.h"
#include "VornKit/Design/VornGlassButton.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStyleFactory>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

class ScanOverlayViewTest : public ::testing::Test {
 protected:
  ScanOverlayViewTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~ScanOverlayViewTest() override {
    window.reset();
    bed.finishWork();
  }

  MainWorkspaceView& open() {
    window = std::make_unique<MainWorkspaceView>(*viewModel);
    window->resize(1320, 840);
    window->show();
    settle();
    return *window;
  }

  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }

  // A full-screen scan at `fraction`, read by the overlay at once.
  void scanAt(double fraction) {
    ScanProgressMonitor& monitor = viewModel->progressMonitor;
    if (!monitor.isScanning.get()) {
      monitor.begin("Reading folders", "/home/a/Photos", std::nullopt, 3, true, false, std::nullopt, std::nullopt);
    }
    monitor.updateProgress(ScanProgress{1200, 3'000'000, "/home/a/Photos/x.jpg", ScanPhase::scanning, fraction}, 0,
                           1);
    window->overlay().refresh();
  }

  // A fade run to its end, and the picture it leaves gone.
  static void finish(QVariantAnimation* fade) {
    ASSERT_NE(fade, nullptr);
    fade->setCurrentTime(fade->duration());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

// The point of the ring's stroke `turn` of a full turn clockwise from the top.
QPoint onRing(const ScanRingGauge& ring, double turn) {
  const double angle = 2 * std::numbers::pi * turn;
  return QPointF(ring.centre().x() + ring.strokeRadius() * std::sin(angle),
                 ring.centre().y() - ring.strokeRadius() * std::cos(angle))
      .toPoint();
}

// A change of the fraction moves the arc and the bar's fill to it along the
// ease-out of 0.18 s (ahead of a steady pace half-way); the percentage reads
// the new value at once. Coming into view, the overlay shows the fraction of
// that moment without a motion.
TEST_F(ScanOverlayViewTest, TheRingAndTheBarMoveToANewFractionAlongTheEaseOut) {
  MainWorkspaceView& view = open();
  scanAt(0.5);
  ScanRingGauge& ring = *view.overlay().ring();
  ScanProgressBar& bar = *view.overlay().bar();
  EXPECT_EQ(ring.motion()->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.5);
  EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.5);

  scanAt(0.9);
  EXPECT_EQ(ring.percentText(), "90%");
  for (ScanFractionWidget* widget : {static_cast<ScanFractionWidget*>(&ring), static_cast<ScanFractionWidget*>(&bar)}) {
    QVariantAnimation& motion = *widget->motion();
    EXPECT_DOUBLE_EQ(widget->fraction(), 0.9);
    EXPECT_EQ(motion.state(), QAbstractAnimation::Running);
    EXPECT_EQ(motion.duration(), 180);
    EXPECT_DOUBLE_EQ(motion.endValue().toDouble(), 0.9);
    motion.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(widget->shownFraction(), 0.5);
    motion.setCurrentTime(90);
    const double progress = (widget->shownFraction() - 0.5) / 0.4;
    EXPECT_GT(progress, 0.55) << "an ease-out is past half-way at half the time";
    EXPECT_LT(progress, 0.95);
  }
  // The arc as drawn: at 80 % of the turn still the track while it shows
  // 50 %, the gradient once it has reached 90 %.
  const auto at80 = [&ring] {
    const QColor drawn =
        ring.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(onRing(ring, 0.8));
    return QColor::fromRgbF(0, drawn.greenF() * drawn.alphaF(), 0);  // the track is white at 8 %
  };
  ring.motion()->setCurrentTime(0);
  bar.motion()->setCurrentTime(0);
  EXPECT_LT(at80().green(), 100);
  EXPECT_NEAR(bar.fillWidth(), scanProgressPresenter::barFillWidth(bar.width(), 0.5), 1e-9);
  ring.motion()->setCurrentTime(180);
  bar.motion()->setCurrentTime(180);
  EXPECT_GT(at80().green(), 150);
  EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.9);
  EXPECT_NEAR(bar.fillWidth(), scanProgressPresenter::barFillWidth(bar.width(), 0.9), 1e-9);

  // A new scan shows its own first fraction at once, not a motion back from
  // the last one's.
  ScanProgressMonitor& monitor = viewModel->progressMonitor;
  monitor.finish();
  view.overlay().refresh();
  monitor.begin("Reading folders", "/home/a/Music", std::nullopt, 3, true, false, std::nullopt, std::nullopt);
  view.overlay().refresh();
  ASSERT_TRUE(view.overlay().isVisibleTo(&view));
  EXPECT_EQ(ring.motion()->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(ring.shownFraction(), monitor.overallFraction.get());
  EXPECT_DOUBLE_EQ(bar.shownFraction(), monitor.overallFraction.get());
}

// The arc's gradient goes round clockwise from the top through the four
// colours, evenly spaced: teal at the start, the accent a third of the way,
// sky blue at two thirds, and the accent again at the end of the turn.
TEST_F(ScanOverlayViewTest, TheRingsGradientGoesRoundThroughItsFourColours) {
  ScanRingGauge ring;
  ring.setFraction(1.0);
  const QImage image = ring.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  struct Sample {
    double turn;
    QColor expected;
  };
  const QColor teal(0x2D, 0xD4, 0xBF);
  const QColor accent(0x47, 0xE6, 0xC1);
  const QColor sky(0x38, 0xBD, 0xF8);
  for (const Sample& sample : {Sample{0.02, teal}, Sample{1.0 / 3, accent}, Sample{2.0 / 3, sky},
                               Sample{0.5, QColor::fromRgbF((accent.redF() + sky.redF()) / 2,
                                                            (accent.greenF() + sky.greenF()) / 2,
                                                            (accent.blueF() + sky.blueF()) / 2)},
                               Sample{0.97, accent}}) {
    const QColor drawn = image.pixelColor(onRing(ring, sample.turn));
    SCOPED_TRACE(sample.turn);
    EXPECT_NEAR(drawn.red(), sample.expected.red(), 8) << drawn.name().toStdString();
    EXPECT_NEAR(drawn.green(), sample.expected.green(), 8) << drawn.name().toStdString();
    EXPECT_NEAR(drawn.blue(), sample.expected.blue(), 8) << drawn.name().toStdString();
  }
}

// Coming and going in a window on screen, the overlay fades: in over what the
// window showed, out over what it shows after (what the overlay showed goes
// at once, its ground fades). Going, it is gone at once (the pill and the
// keys are the window's again) and only its picture fades, taking no pointer
// events.
TEST_F(ScanOverlayViewTest, TheOverlayFadesInAndOut) {
  MainWorkspaceView& view = open();
  ScanOverlayView& overlay = view.overlay();
  // A point of the toolbar's bright button, in the window: the overlay's
  // dark ground covers it.
  QWidget& button = *view.toolbar().control(ToolbarControl::scanFolder);
  const QPoint point = button.mapTo(&view, button.rect().center());
  const auto shown = [&] { return view.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(point); };
  const QColor uncovered = shown();
  // How far `color` lies from the uncovered window towards the covered one,
  // in the channel in which the two differ most.
  const auto coverage = [&uncovered](const QColor& covered, const QColor& color) {
    const int spans[] = {covered.red() - uncovered.red(), covered.green() - uncovered.green(),
                         covered.blue() - uncovered.blue()};
    const int shares[] = {color.red() - uncovered.red(), color.green() - uncovered.green(),
                          color.blue() - uncovered.blue()};
    int channel = 0;
    for (int index = 1; index < 3; ++index) {
      channel = std::abs(spans[index]) > std::abs(spans[channel]) ? index : channel;
    }
    EXPECT_GT(std::abs(spans[channel]), 40) << covered.name().toStdString() << " " << uncovered.name().toStdString();
    return static_cast<double>(shares[channel]) / spans[channel];
  };

  EXPECT_EQ(overlay.shownOpacity(), 0);
  scanAt(0.5);
  EXPECT_TRUE(overlay.isVisibleTo(&view));
  EXPECT_FALSE(view.toolbar().isEnabled());
  ASSERT_NE(overlay.fade(), nullptr);
  overlay.fade()->setCurrentTime(0);
  EXPECT_NEAR(overlay.shownOpacity(), 0, 1e-9);
  EXPECT_NEAR(coverage(QColor(Qt::black), shown()), 0, 0.05);
  overlay.fade()->setCurrentTime(90);
  const double comingIn = overlay.shownOpacity();
  EXPECT_GT(comingIn, 0.5);
  EXPECT_LT(comingIn, 0.95);
  const QColor halfIn = shown();
  finish(overlay.fade());
  EXPECT_EQ(overlay.fade(), nullptr);
  EXPECT_EQ(overlay.shownOpacity(), 1);
  const QColor covered = shown();
  EXPECT_NEAR(coverage(covered, halfIn), comingIn, 0.1) << halfIn.name().toStdString();

  viewModel->progressMonitor.minimizeOverlay();
  overlay.refresh();
  EXPECT_FALSE(overlay.isVisibleTo(&view));
  EXPECT_TRUE(view.toolbar().isEnabled());
  ASSERT_NE(overlay.fade(), nullptr);
  QWidget* veil = view.findChild<QWidget*>(QStringLiteral("scanOverlayFade"));
  ASSERT_NE(veil, nullptr);
  EXPECT_NE(view.childAt(point), veil);
  overlay.fade()->setCurrentTime(0);
  EXPECT_NEAR(overlay.shownOpacity(), 1, 1e-9);
  overlay.fade()->setCurrentTime(90);
  const double goingOut = overlay.shownOpacity();
  EXPECT_GT(goingOut, 0.05);
  EXPECT_LT(goingOut, 0.5);
  EXPECT_NEAR(coverage(covered, shown()), goingOut, 0.1);
  finish(overlay.fade());
  EXPECT_EQ(overlay.shownOpacity(), 0);
  EXPECT_NEAR(coverage(covered, shown()), 0, 0.05);

  // Back while it fades out: it turns round from where the fade got to.
  viewModel->progressMonitor.expandOverlay();
  overlay.refresh();
  finish(overlay.fade());
  shown();  // painted
  viewModel->progressMonitor.minimizeOverlay();
  overlay.refresh();
  ASSERT_NE(overlay.fade(), nullptr);
  overlay.fade()->setCurrentTime(90);
  const double left = overlay.shownOpacity();
  viewModel->progressMonitor.expandOverlay();
  overlay.refresh();
  ASSERT_NE(overlay.fade(), nullptr);
  EXPECT_NEAR(overlay.shownOpacity(), left, 0.02);
  finish(overlay.fade());
  EXPECT_EQ(overlay.shownOpacity(), 1);
}

// A scan that ends takes its overlay away at once: the result it waited
// for is shown in the next frame, not under a ground that fades for 0.18 s
// (a frame-counting look at the window saw the first map 120 ms late).
// The fade is for the overlay the user sends away or calls back.
TEST_F(ScanOverlayViewTest, TheEndOfTheScanTakesTheOverlayAwayWithoutAFade) {
  MainWorkspaceView& view = open();
  ScanOverlayView& overlay = view.overlay();
  scanAt(0.5);
  finish(overlay.fade());
  ASSERT_EQ(overlay.shownOpacity(), 1);
  view.grab();  // drawn, as on screen

  viewModel->progressMonitor.finish();
  overlay.refresh();
  EXPECT_FALSE(overlay.isVisibleTo(&view));
  EXPECT_EQ(overlay.fade(), nullptr);
  EXPECT_EQ(overlay.shownOpacity(), 0);
  EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("scanOverlayFade")), nullptr);
}

// Off screen (the window not shown yet, as at start-up with a folder to
// scan) there is nothing to fade: the overlay is simply there.
TEST_F(ScanOverlayViewTest, AnOverlayInAWindowNotShownDoesNotFade) {
  window = std::make_unique<MainWorkspaceView>(*viewModel);
  scanAt(0.5);
  EXPECT_TRUE(window->overlay().isVisibleTo(window.get()));
  EXPECT_EQ(window->overlay().fade(), nullptr);
  EXPECT_EQ(window->overlay().shownOpacity(), 1);
}

// While the overlay covers the window, the keys are its own: the focus (and
// with it the focus ring) moves to its first button, Tab goes round its two
// buttons, and the toolbar under it takes no key even when one is sent to
// it. When it goes, the focus is back where it was.
TEST_F(ScanOverlayViewTest, WhileTheOverlayShowsItHoldsTheKeys) {
  // The suite's focus ring for this test only, and Fusion again after it.
  struct Rings {
    explicit Rings(QApplication& application) : tracker(vorn::VornFocusRingTracker::install(application)) {}
    ~Rings() {
      delete &tracker;
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    vorn::VornFocusRingTracker& tracker;
  } rings(application);
  vorn::VornFocusRingTracker& tracker = rings.tracker;
  MainWorkspaceView& view = open();
  view.activateWindow();
  const QDeadlineTimer deadline(5000);
  while (!view.isActiveWindow() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_TRUE(view.isActiveWindow());
  QAbstractButton& preferences = *view.toolbar().control(ToolbarControl::preferences);
  preferences.setFocus(Qt::TabFocusReason);
  ASSERT_EQ(view.focusWidget(), &preferences);
  EXPECT_EQ(tracker.ringedWidget(), &preferences);

  scanAt(0.5);
  finish(view.overlay().fade());
  settle();
  ScanOverlayView& overlay = view.overlay();
  EXPECT_EQ(view.focusWidget(), overlay.backgroundButton());
  EXPECT_EQ(tracker.ringedWidget(), overlay.backgroundButton());
  for (const auto& [key, next] : {std::pair{Qt::Key_Tab, static_cast<QWidget*>(overlay.cancelButton())},
                                  std::pair{Qt::Key_Tab, static_cast<QWidget*>(overlay.backgroundButton())},
                                  std::pair{Qt::Key_Backtab, static_cast<QWidget*>(overlay.cancelButton())},
                                  std::pair{Qt::Key_Backtab, static_cast<QWidget*>(overlay.backgroundButton())}}) {
    QTest::keyClick(view.focusWidget(), key);
    EXPECT_EQ(view.focusWidget(), next);
  }
  // A key sent to the toolbar's button itself does nothing.
  QTest::keyClick(&preferences, Qt::Key_Space);
  settle();
  EXPECT_FALSE(viewModel->showSettingsSheet.get());
  // The space bar presses the overlay's focused button, not the toolbar's.
  QTest::keyClick(view.focusWidget(), Qt::Key_Space);
  settle();
  EXPECT_FALSE(viewModel->progressMonitor.showFullScreenOverlay.get());
  EXPECT_FALSE(viewModel->showSettingsSheet.get());
  EXPECT_FALSE(overlay.isVisibleTo(&view));
  EXPECT_EQ(view.focusWidget(), &preferences);
  EXPECT_TRUE(preferences.isEnabled());
  EXPECT_EQ(tracker.ringedWidget(), &preferences);
  window.reset();
}

// A scan that opened another page under the overlay (an application's
// leftovers, opened from its row in the list) leaves the keys on that page
// when the overlay goes, not on the window's first control: the place they
// had is hidden.
TEST_F(ScanOverlayViewTest, WhenItGoesTheKeysGoIntoThePageTheScanOpened) {
  viewModel->installedApps.set({std::make_shared<const InstalledAppInfo>(
      "/home/a/Applications/Foo.AppImage", "Foo", "org.example.Foo", "1.0", AppBinaryArchitecture::intel, 0, 24'600,
      std::nullopt, false, true, InstalledAppKind::appImage)});
  viewModel->selectedTab.set(CleanModuleTab::uninstaller);
  MainWorkspaceView& view = open();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto* applications = qobject_cast<ApplicationsCenterView*>(view.panel());
  ASSERT_NE(applications, nullptr);
  applications->appList()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), applications->appList());

  scanAt(0.5);
  finish(view.overlay().fade());
  settle();
  ASSERT_TRUE(view.overlay().backgroundButton()->hasFocus());
  // The row's Uninstall: the inspector's page comes while the scan runs.
  viewModel->applicationsSubMode.set(ApplicationsSubMode::bundleInspector);
  settle();
  viewModel->progressMonitor.finish();
  view.overlay().refresh();
  settle();

  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(applications->inspector()->isAncestorOf(focused))
      << "the keys are on " << focused->metaObject()->className() << " "
      << focused->accessibleName().toStdString();
  window.reset();
}

}  // namespace
}  // namespace sorvik
