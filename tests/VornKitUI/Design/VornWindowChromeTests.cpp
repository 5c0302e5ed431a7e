/*
 * Checks the arithmetic and the state machines behind the window chrome: titlebar metrics, where a
 * floating panel opens, and how a press becomes a panel drag or a tear-off. All of it works on
 * plain values, so no application object or window is created. The trackers are fed mouse events
 * in sequence and answer each with an outcome that says what the caller should do, such as move
 * the panel, push a cursor or forward the event. Their state carries over from one call to the
 * next, so the order of the calls is part of each test.
 */
#include "VornKit/Design/VornFloatingPanel.h"
#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using Metrics = VornUnifiedTitlebarMetrics;

TEST(VornUnifiedTitlebarTest, CalculateFromMeasuredButtons) {
  struct Case {
    const char* name;
    double maxX, centerY, bottomY;
    bool fullScreen;
    double fullscreenLeading;
    Metrics expected;
  };
  const Case cases[] = {
      {"no buttons measured: the fallbacks", 0, 0, 0, false, 16, {93, 26, 23, 37, false}},
      {"full screen", 68.2, 14, 21, true, 16, {16, 26, 0, 16, true}},
      {"full screen with another margin", 0, 0, 0, true, 20, {20, 26, 0, 20, true}},
      {"zoom's right edge at 68.2 rounds up to 83", 68.2, 14, 21, false, 16, {83, 14, 21, 35, false}},
      {"a bottom with a fraction rounds the sidebar up", 70, 12.5, 22.5, false, 16, {84, 12.5, 22.5, 37, false}},
      {"negative figures count as not measured", -5, -1, -1, false, 16, {93, 26, 23, 37, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Metrics::calculate(c.maxX, c.centerY, c.bottomY, c.fullScreen, c.fullscreenLeading), c.expected);
  }
  // Where no window published measurements, the view tree's default has a
  // bottom of 33, not the measurement's 23.
  EXPECT_EQ(Metrics{}, (Metrics{93, 26, 33, 37, false}));
  // The default's clearance is 37, as in the fallbacks, although its bottom is 33.
  EXPECT_EQ(Metrics{}.sidebarTopClearance + 8, 45);
  EXPECT_EQ(Metrics::standardHeight, 52);
}

// The reporter compares with the last reported value only, not with all earlier ones: after full
// screen the first metrics count as new again.
TEST(VornUnifiedTitlebarTest, EqualMeasurementsArePublishedOnce) {
  VornTitlebarMetricsReporter reporter;
  const Metrics first = Metrics::calculate(68.2, 14, 21, false);
  EXPECT_TRUE(reporter.shouldReport(first));
  EXPECT_FALSE(reporter.shouldReport(first));  // a resize that does not move the buttons
  const Metrics fullScreen = Metrics::calculate(0, 0, 0, true);
  EXPECT_TRUE(reporter.shouldReport(fullScreen));
  EXPECT_TRUE(reporter.shouldReport(first));
}

// The match is exact and case-sensitive. Anything other than "Minimize" or "None", including an
// empty preference and "minimize", means zoom.
TEST(VornUnifiedTitlebarTest, DoubleClickFollowsTheDesktopsPreference) {
  struct Case {
    std::string preference;
    VornTitlebarDoubleClick action;
  };
  for (const Case& c : {Case{"Minimize", VornTitlebarDoubleClick::minimize}, Case{"None", VornTitlebarDoubleClick::none},
                        Case{"Maximize", VornTitlebarDoubleClick::zoom}, Case{"", VornTitlebarDoubleClick::zoom},
                        Case{"minimize", VornTitlebarDoubleClick::zoom}}) {
    SCOPED_TRACE(c.preference);
    EXPECT_EQ(titlebarDoubleClickAction(c.preference), c.action);
  }
}

// The rules are written with y upward, as the panel's own description
// gives them: a screen 900 high with a visible frame of origin (0, 25) and
// size 1440 × 875 is, with y downward, the rectangle (0, 0, 1440, 875).
TEST(VornFloatingPanelTest, CentringLeavesRoomAtTheBottom) {
  const double screenHeight = 900;
  const QRectF visible(0, 0, 1440, 875);
  struct Case {
    QSizeF size;
    QPointF upwardOrigin;
  };
  // The panel sits 40 above the true centre, but at least 24 above the visible frame's bottom. At
  // 300 high the centre gives 25 + (875 - 300) / 2 = 312.5, so 352.5. At 1000 high it gives -37.5,
  // so 2.5, which is raised to 25 + 24 = 49.
  for (const Case& c : {Case{{400, 300}, {520, 352.5}}, Case{{400, 900}, {520, 52.5}}, Case{{400, 1000}, {520, 49}}}) {
    SCOPED_TRACE(c.size.height());
    const QPointF origin = centredPanelOrigin(visible, c.size);
    EXPECT_DOUBLE_EQ(origin.x(), c.upwardOrigin.x());
    // Turns the result upward again: for a height of 300 the origin's y is 247.5, and 900 - (247.5
    // + 300) = 352.5.
    EXPECT_DOUBLE_EQ(screenHeight - (origin.y() + c.size.height()), c.upwardOrigin.y());
  }
}

// The order of choice is the anchor, then the screen under the pointer, then the main screen, then
// the first in the list. An empty result tells the caller to leave the panel where it is.
TEST(VornFloatingPanelTest, WhereShowPutsThePanel) {
  const VornPanelScreen main{{0, 0, 1440, 900}, {0, 0, 1440, 875}};
  const VornPanelScreen secondary{{1440, 0, 1920, 1080}, {1440, 30, 1920, 1050}};
  const QSizeF size(400, 300);
  struct Case {
    const char* name;
    std::optional<QRectF> anchor;
    bool centred;
    std::vector<VornPanelScreen> screens;
    QPointF pointer;
    // An index into this case's own list, so it is 1 where the main screen comes second.
    std::optional<size_t> mainIndex;
    std::optional<QPointF> origin;
  };
  const Case cases[] = {
      {"an anchor wins over centring, its size unused", QRectF(10, 20, 5, 5), true, {main}, {0, 0}, 0,
       QPointF(10, 20)},
      {"pointer on the secondary screen", std::nullopt, true, {main, secondary}, {2000, 500}, 0,
       centredPanelOrigin(secondary.visibleFrame, size)},
      {"pointer on no screen: the main one", std::nullopt, true, {secondary, main}, {-50, -50}, 1,
       centredPanelOrigin(main.visibleFrame, size)},
      {"no main screen: the first", std::nullopt, true, {secondary, main}, {-50, -50}, std::nullopt,
       centredPanelOrigin(secondary.visibleFrame, size)},
      {"no screen at all: stays put", std::nullopt, true, {}, {0, 0}, std::nullopt, std::nullopt},
      {"not centred and no anchor: stays put", std::nullopt, false, {main}, {0, 0}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panelOriginForShow(c.anchor, c.centred, c.screens, c.pointer, c.mainIndex, size), c.origin);
  }
}

using Drag = VornPanelDragTracker;

TEST(VornFloatingPanelTest, DragStartsAtFourPixelsAndEndsWithAFarAwayRelease) {
  Drag drag;
  const QPointF origin(100, 100);
  drag.mouseDown(false, {500, 500}, origin);
  EXPECT_TRUE(drag.isArmed());

  // 3.9 pixels is under the threshold of 4, so the tracker stays armed and nothing moves.
  Drag::Outcome below = drag.mouseDragged({503.9, 500});
  EXPECT_TRUE(below.forward);  // the content still gets it
  EXPECT_FALSE(below.moveTo.has_value());
  EXPECT_TRUE(below.events.empty());

  Drag::Outcome start = drag.mouseDragged({504, 500});  // exactly 4 away
  EXPECT_FALSE(start.forward);
  // One mouse event yields both, so the panel catches up with the first 4 pixels at once.
  EXPECT_EQ(start.events, (std::vector<Drag::Event>{Drag::Event::began, Drag::Event::moved}));
  EXPECT_EQ(start.moveTo, QPointF(104, 100));
  EXPECT_TRUE(start.pushCursor);

  Drag::Outcome moved = drag.mouseDragged({510, 490});
  EXPECT_FALSE(moved.forward);
  EXPECT_EQ(moved.events, std::vector<Drag::Event>{Drag::Event::moved});
  // Measured from the press and the panel's origin at that time, not from the previous step: (100,
  // 100) plus (10, -10).
  EXPECT_EQ(moved.moveTo, QPointF(110, 90));
  EXPECT_FALSE(moved.pushCursor);

  Drag::Outcome released = drag.mouseUp();
  EXPECT_FALSE(released.forward);
  // The content does not get the real release; the outcome asks for a synthesised one far away in
  // its place.
  EXPECT_TRUE(released.synthesiseFarAwayRelease);
  // Balances the single push made when the drag began.
  EXPECT_TRUE(released.popCursor);
  EXPECT_EQ(released.events, std::vector<Drag::Event>{Drag::Event::ended});
  EXPECT_FALSE(drag.isArmed());
  EXPECT_FALSE(drag.isDragging());

  // A click without movement is the content's.
  drag.mouseDown(false, {0, 0}, origin);
  const Drag::Outcome click = drag.mouseUp();
  EXPECT_TRUE(click.forward);
  EXPECT_TRUE(click.events.empty());
}

TEST(VornFloatingPanelTest, ControlsNeverMoveThePanelAndCancellationsOnlyFromADrag) {
  struct Case {
    const char* name;
    bool onControl;
    std::optional<QPointF> dragTo;  // before the reset
    std::vector<Drag::Event> onReset;
  };
  const Case cases[] = {
      {"press on a control, dragged far", true, QPointF(600, 600), {}},
      {"escape without a drag", false, std::nullopt, {}},
      {"escape while only armed", false, QPointF(501, 501), {}},
      {"escape during a drag", false, QPointF(600, 600), {Drag::Event::cancelled}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag drag;
    drag.mouseDown(c.onControl, {500, 500}, {0, 0});
    if (c.dragTo) {
      const Drag::Outcome outcome = drag.mouseDragged(*c.dragTo);
      if (c.onControl) {
        EXPECT_TRUE(outcome.forward);
        EXPECT_FALSE(outcome.moveTo.has_value());
      }
    }
    const Drag::Outcome reset = drag.reset(true);
    EXPECT_EQ(reset.events, c.onReset);
    EXPECT_FALSE(drag.isDragging());
    EXPECT_FALSE(drag.isCursorPushed());
    // After any of them, a drag needs a new press.
    EXPECT_FALSE(drag.mouseDragged({900, 900}).moveTo.has_value());
  }
  // A new press during a drag starts from idle without a cancellation.
  Drag drag;
  drag.mouseDown(false, {0, 0}, {0, 0});
  drag.mouseDragged({10, 0});
  // The earlier drag had pushed a cursor, so this press must hand it back even though it reports
  // no event.
  const Drag::Outcome press = drag.mouseDown(false, {50, 50}, {10, 0});
  EXPECT_TRUE(press.events.empty());
  EXPECT_TRUE(press.popCursor);
  EXPECT_FALSE(drag.isDragging());
}

TEST(VornFloatingPanelTest, TearOffReportsLeavingReturningAndTheDrop) {
  const QRectF window(100, 100, 400, 300);
  VornTearOffTracker tearOff;

  // Less than 8 pixels reports nothing, even outside the window.
  tearOff.mouseDown({495, 395});
  // The move is 6 across and 4 down, about 7.2 pixels, while x = 501 is already past the window's
  // right edge at 500.
  EXPECT_TRUE(tearOff.mouseDragged({501, 399}, window).outsideChanges.empty());
  VornTearOffTracker::Outcome up = tearOff.mouseUp({501, 399});
  EXPECT_TRUE(up.outsideChanges.empty());
  EXPECT_FALSE(up.droppedAt.has_value());

  tearOff.mouseDown({300, 250});
  EXPECT_TRUE(tearOff.mouseDragged({320, 250}, window).outsideChanges.empty());  // inside
  EXPECT_TRUE(tearOff.mouseDragged({503, 250}, window).outsideChanges.empty());  // within the 4-pixel margin
  // The edge at 500 plus the margin of 4 makes 504 the limit: 503 still counts as inside, 505 as
  // outside.
  EXPECT_EQ(tearOff.mouseDragged({505, 250}, window).outsideChanges, std::vector<bool>{true});
  EXPECT_TRUE(tearOff.mouseDragged({600, 250}, window).outsideChanges.empty());  // reported once
  EXPECT_EQ(tearOff.mouseDragged({400, 250}, window).outsideChanges, std::vector<bool>{false});
  // Without a window there is nothing to be outside of, so the state stays inside and the next
  // event can report leaving.
  EXPECT_TRUE(tearOff.mouseDragged({600, 260}, std::nullopt).outsideChanges.empty());  // in no window
  EXPECT_EQ(tearOff.mouseDragged({700, 260}, window).outsideChanges, std::vector<bool>{true});
  up = tearOff.mouseUp({710, 270});
  // Releasing outside also takes back the last "outside", so the listener is not left in that
  // state. The drop is placed at the release point, not at the last drag point.
  EXPECT_EQ(up.outsideChanges, std::vector<bool>{false});
  EXPECT_EQ(up.droppedAt, QPointF(710, 270));
  EXPECT_TRUE(up.popCursor);
  EXPECT_FALSE(tearOff.isTracking());
}

}  // namespace
}  // namespace vorn
