/*
 * Checks how a window header made of ordinary widgets acts as a title bar: a drag on its empty
 * background moves the window, and a double click there zooms, minimizes or does nothing, as the
 * desktop's preference says. Mouse events are built by hand and sent straight to a widget, and the
 * window actions are replaced by counters, so no real window is moved. The preference is read on
 * another thread, so a test that double-clicks has to wait for hasPreference first.
 */
#include "VornKit/Design/VornTitlebarHeader.h"

#include "VornKit/Platform/DesktopTitlebarPreference.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "VornKitUI/support/SuiteActionsFake.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>

#include <atomic>

namespace vorn {
namespace {

using uitest::turnEventLoopUntil;

// Follows a value through both steps: the desktop's word becomes the kit's word, and the kit's
// word becomes the action.
TEST(VornTitlebarHeaderTest, DesktopValuesInTheKitsWords) {
  struct Case {
    const char* desktop;
    const char* kit;
    VornTitlebarDoubleClick action;
  };
  // Quotes and a trailing newline around the value are taken off, so 'minimize' still means
  // minimize. A word the kit has no action for, such as "lower", and an empty value both end up as
  // Maximize and zoom.
  for (const Case& c : {Case{"toggle-maximize", "Maximize", VornTitlebarDoubleClick::zoom},
                        Case{"minimize", "Minimize", VornTitlebarDoubleClick::minimize},
                        Case{"none", "None", VornTitlebarDoubleClick::none},
                        Case{"'minimize'\n", "Minimize", VornTitlebarDoubleClick::minimize},
                        Case{"lower", "Maximize", VornTitlebarDoubleClick::zoom},
                        Case{"", "Maximize", VornTitlebarDoubleClick::zoom}}) {
    SCOPED_TRACE(c.desktop);
    EXPECT_EQ(desktopTitlebar::doubleClickPreferenceFrom(c.desktop), c.kit);
    EXPECT_EQ(titlebarDoubleClickAction(desktopTitlebar::doubleClickPreferenceFrom(c.desktop)), c.action);
  }
}

struct Recorded {
  int moves = 0;
  int zooms = 0;
  int minimizes = 0;
};

// The callbacks hold a reference to the counters, so the Recorded has to outlive the header that
// is given them.
VornTitlebarHeader::WindowActions recording(Recorded& recorded) {
  return {[&recorded](QWidget&) {
            ++recorded.moves;
            return true;
          },
          [&recorded](QWidget&) { ++recorded.zooms; }, [&recorded](QWidget&) { ++recorded.minimizes; }};
}

// A mouse move has no button that caused it, so button is NoButton there while buttons still names
// the one held down. A release passes NoButton as the held state, since the button is up by then.
// sendEvent returns after the event has been handled, so the counters can be read right away.
void send(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

// A header with a label (empty background) and a button (not).
struct Header {
  QWidget widget;
  QLabel* title;
  QPushButton* button;
  Header() {
    auto* row = new QHBoxLayout(&widget);
    title = new QLabel("Sorvik");
    button = new QPushButton("Scan");
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(button);
    widget.resize(600, 52);
    // Showing the widget lays out the row; until then the button's geometry, which onButton relies
    // on, would not be its real place.
    widget.show();
  }
  // The middle of the 600 by 52 header, which falls in the stretch between the label and the
  // button.
  QPoint empty() const { return {300, 26}; }
  QPoint onButton() const { return button->geometry().center(); }
};

TEST(VornTitlebarHeaderTest, DoubleClickOnEmptyBackgroundFollowsThePreference) {
  uitest::offscreenApplication();
  struct Case {
    const char* name;
    std::string preference;
    bool onButton;
    int zooms, minimizes;
  };
  const Case cases[] = {
      {"unset: zoom", "", false, 1, 0},
      {"Maximize", "Maximize", false, 1, 0},
      {"Minimize", "Minimize", false, 0, 1},
      {"None", "None", false, 0, 0},
      {"on a button: the button's", "Minimize", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Header header;
    Recorded recorded;
    // Starts as true, so it turns false only if the reader really ran, and did so on another
    // thread. It is atomic because that other thread writes it.
    std::atomic<bool> readOnGuiThread = true;
    QThread* gui = QThread::currentThread();
    auto* chrome = new VornTitlebarHeader(
        header.widget,
        [preference = c.preference, gui, &readOnGuiThread] {
          readOnGuiThread = QThread::currentThread() == gui;
          return preference;
        },
        recording(recorded));
    // The clicks mean something only after the preference has arrived; sent earlier, they could be
    // handled without it.
    ASSERT_TRUE(turnEventLoopUntil([&] { return chrome->hasPreference(); }));
    EXPECT_FALSE(readOnGuiThread);
    const QPoint at = c.onButton ? header.onButton() : header.empty();
    QWidget& target = c.onButton ? static_cast<QWidget&>(*header.button) : header.widget;
    // The point is known in the header's coordinates, but an event sent to the button needs the
    // button's own.
    const QPoint local = c.onButton ? header.button->mapFrom(&header.widget, at) : at;
    // Qt delivers a double click as press, release, double click, release: the second press is
    // replaced by the double-click event. The action must run once for the whole sequence.
    send(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
    send(target, QEvent::MouseButtonDblClick, local, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
    EXPECT_EQ(recorded.zooms, c.zooms);
    EXPECT_EQ(recorded.minimizes, c.minimizes);
    EXPECT_EQ(recorded.moves, 0);
  }
}

TEST(VornTitlebarHeaderTest, PressAndDragOnEmptyBackgroundMovesTheWindow) {
  uitest::offscreenApplication();
  // Just beyond the platform's drag distance, so the first move event is already enough to count
  // as a drag.
  const int far = QApplication::startDragDistance() + 2;
  struct Case {
    const char* name;
    bool onLabel;
    int distance;
    int moves;
  };
  // The case without a drag moves 1 pixel and then 6 in all, so it relies on a drag distance of
  // more than 6 pixels.
  for (const Case& c : {Case{"empty space, dragged", false, far, 1}, Case{"on the title label", true, far, 1},
                        Case{"a click without drag", false, 1, 0}}) {
    SCOPED_TRACE(c.name);
    Header header;
    Recorded recorded;
    VornTitlebarHeader chrome(header.widget, [] { return std::string(); }, recording(recorded));
    // A label ignores the press; it reaches the header as it would on screen.
    const QPoint start = c.onLabel ? header.title->geometry().center() : header.empty();
    send(header.widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(header.widget, QEvent::MouseMove, start + QPoint(c.distance, 0), Qt::LeftButton);
    // A further move during the same drag must not ask for the window move again, which is why the
    // dragged cases expect exactly one.
    send(header.widget, QEvent::MouseMove, start + QPoint(c.distance + 5, 0), Qt::LeftButton);
    send(header.widget, QEvent::MouseButtonRelease, start + QPoint(c.distance + 5, 0), Qt::NoButton);
    EXPECT_EQ(recorded.moves, c.moves);
  }
  // A press on a button never moves the window, however far it is dragged.
  Header header;
  Recorded recorded;
  VornTitlebarHeader chrome(header.widget, [] { return std::string(); }, recording(recorded));
  const QPoint start = header.onButton();
  // The event goes to the header itself with a point over the button, so the header has to work
  // out from the position what lies under the pointer.
  send(header.widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(header.widget, QEvent::MouseMove, start + QPoint(0, far), Qt::LeftButton);
  EXPECT_EQ(recorded.moves, 0);
  EXPECT_FALSE(chrome.isEmptyBackground(start));
  EXPECT_TRUE(chrome.isEmptyBackground(header.empty()));
}

}  // namespace
}  // namespace vorn
