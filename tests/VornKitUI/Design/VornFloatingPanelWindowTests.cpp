#include "VornKit/Design/VornFloatingPanelWindow.h"
#include "VornKit/Design/VornTearOffDragRegion.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vorn {
namespace {

class VornFloatingPanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::offscreenApplication(); }

  // A panel's content: a background and a text field.
  QWidget* content() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    field = new QLineEdit;
    layout->addWidget(field);
    layout->addStretch(1);
    return widget;
  }
  static void mouse(QWidget* target, QEvent::Type type, QPoint local) {
    const QPointF global = target->mapToGlobal(QPointF(local));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  QLineEdit* field = nullptr;
};

using CloseReason = VornFloatingPanelWindow::CloseReason;

// What a panel reported, in order.
struct PanelReports {
  explicit PanelReports(VornFloatingPanelWindow& panel) {
    QObject::connect(&panel, &VornFloatingPanelWindow::dragBegan, [this](QRect frame) {
      log.push_back("began");
      beganFrame = frame;
    });
    QObject::connect(&panel, &VornFloatingPanelWindow::dragMoved, [this] { log.push_back("moved"); });
    QObject::connect(&panel, &VornFloatingPanelWindow::dragEnded, [this] { log.push_back("ended"); });
    QObject::connect(&panel, &VornFloatingPanelWindow::dragCancelled, [this] { log.push_back("cancelled"); });
    QObject::connect(&panel, &VornFloatingPanelWindow::escapePressed, [this] { log.push_back("escape"); });
    QObject::connect(&panel, &VornFloatingPanelWindow::dismissed, [this](CloseReason reason) {
      log.push_back("dismissed");
      reasons.push_back(reason);
    });
  }
  std::vector<std::string> log;
  std::vector<CloseReason> reasons;
  QRect beganFrame;
};

TEST_F(VornFloatingPanelWindowTest, OpensAtTheAnchorAndEveryHidingReportsOnce) {
  int dismissed = 0;
  VornFloatingPanelWindow panel(QSize(300, 200), false, [&] { ++dismissed; });
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(panel.windowType(), Qt::Tool);

  panel.show(true, QRect(40, 50, 5, 5), content());
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.pos(), QPoint(40, 50));
  EXPECT_EQ(panel.size(), QSize(300, 200));

  panel.toggle(true, std::nullopt, [&] { return content(); });
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(dismissed, 1);

  // Centred on the screen's visible area, 40 pixels above its middle.
  panel.toggle(true, std::nullopt, [&] { return content(); });
  EXPECT_TRUE(panel.isVisible());
  const QRect visible = panel.screen()->availableGeometry();
  EXPECT_EQ(panel.pos(), centredPanelOrigin(QRectF(visible), QSizeF(300, 200)).toPoint());

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&panel, &escape);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(dismissed, 2);

  panel.hidePanel();  // reported even when it was not visible
  EXPECT_EQ(dismissed, 3);
}

TEST_F(VornFloatingPanelWindowTest, DraggingTheBackgroundMovesThePanelButNotTheTextField) {
  VornFloatingPanelWindow panel(QSize(300, 200), false);
  panel.show(false, QRect(100, 100, 1, 1), content());
  int ended = 0;
  QObject::connect(&panel, &VornFloatingPanelWindow::dragEnded, [&] { ++ended; });

  QWidget* background = panel.childAt(150, 150);
  ASSERT_NE(background, nullptr);
  ASSERT_EQ(panel.pos(), QPoint(100, 100));
  mouse(background, QEvent::MouseButtonPress, {50, 50});
  mouse(background, QEvent::MouseMove, {53, 50});
  EXPECT_EQ(panel.pos(), QPoint(100, 100));  // under 4 pixels
  mouse(background, QEvent::MouseMove, {60, 70});
  // The panel moved with the pointer: 10 right, 20 down.
  EXPECT_EQ(panel.pos(), QPoint(110, 120));
  mouse(background, QEvent::MouseButtonRelease, {60, 70});
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(panel.drag().isDragging());

  // A press in the text field is the field's: the panel stays.
  const QPoint before = panel.pos();
  mouse(field, QEvent::MouseButtonPress, {5, 5});
  mouse(field, QEvent::MouseMove, {80, 5});
  mouse(field, QEvent::MouseButtonRelease, {80, 5});
  EXPECT_EQ(panel.pos(), before);
  EXPECT_EQ(ended, 1);
}

// The caller may show the panel again with the content it already holds:
// the content stays (it was deleted and then used); new content replaces
// the old, which goes.
TEST_F(VornFloatingPanelWindowTest, ShowingTheSameContentAgainKeepsItAndNewContentReplacesIt) {
  VornFloatingPanelWindow panel(QSize(300, 200), false);
  QPointer<QWidget> first = content();
  for (int round = 0; round < 2; ++round) {
    panel.show(false, QRect(10, 10, 1, 1), first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &panel);
    panel.hidePanel();
  }
  panel.show(false, std::nullopt, first);  // visible: shown again in place
  ASSERT_FALSE(first.isNull());

  QPointer<QWidget> second = content();
  panel.show(false, std::nullopt, second);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(panel.findChildren<QLineEdit*>().size(), 1);
}

// A button pressed at the start of a drag is the panel's handle, not a
// click: when the drag ends the button gets a release far away from it, so
// it neither stays pressed nor fires.
TEST_F(VornFloatingPanelWindowTest, AButtonPressedAtTheStartOfADragIsReleasedWithoutAClick) {
  VornFloatingPanelWindow panel(QSize(300, 200), false);
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  auto* button = new QPushButton(QStringLiteral("Run"));
  layout->addWidget(button);
  panel.show(false, QRect(100, 100, 1, 1), widget);
  int clicked = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });

  mouse(button, QEvent::MouseButtonPress, {5, 5});
  EXPECT_TRUE(button->isDown());
  mouse(button, QEvent::MouseMove, {25, 5});
  EXPECT_EQ(panel.pos(), QPoint(120, 100));
  mouse(button, QEvent::MouseButtonRelease, {25, 5});
  EXPECT_FALSE(button->isDown());
  EXPECT_EQ(clicked, 0);
  EXPECT_FALSE(panel.drag().isDragging());

  // Without a drag the button clicks as ever.
  mouse(button, QEvent::MouseButtonPress, {5, 5});
  mouse(button, QEvent::MouseButtonRelease, {6, 5});
  EXPECT_EQ(clicked, 1);
  EXPECT_FALSE(button->isDown());
}

TEST_F(VornFloatingPanelWindowTest, ADragReportsItsBeginningWithTheMovedFrameThenEachMove) {
  VornFloatingPanelWindow panel(QSize(300, 200), false);
  panel.show(false, QRect(100, 100, 1, 1), content());
  PanelReports reports(panel);
  QWidget* background = panel.childAt(150, 150);
  ASSERT_NE(background, nullptr);

  mouse(background, QEvent::MouseButtonPress, {50, 50});
  mouse(background, QEvent::MouseMove, {52, 52});  // under 4 pixels: nothing yet
  EXPECT_TRUE(reports.log.empty());
  mouse(background, QEvent::MouseMove, {60, 70});
  // Both on the same move: the beginning with the frame after it, then the move.
  EXPECT_EQ(reports.log, (std::vector<std::string>{"began", "moved"}));
  EXPECT_EQ(reports.beganFrame, QRect(110, 120, 300, 200));
  mouse(background, QEvent::MouseMove, {70, 70});
  mouse(background, QEvent::MouseButtonRelease, {70, 70});
  EXPECT_EQ(reports.log, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
}

// Escape is a way of hiding of its own: it is reported as such (after the
// cancellation of a drag it interrupts), and the dismissal that follows
// names it, as every other way of hiding names itself.
TEST_F(VornFloatingPanelWindowTest, EachWayOfHidingNamesItselfAndEscapeIsReportedFirst) {
  int dismissed = 0;
  VornFloatingPanelWindow panel(QSize(300, 200), false, [&] { ++dismissed; });
  QWidget* root = content();
  panel.show(false, QRect(100, 100, 1, 1), root);
  PanelReports reports(panel);
  QWidget* background = panel.childAt(150, 150);
  ASSERT_NE(background, nullptr);

  // Escape in the middle of a drag: the panel keeps where the drag left it.
  mouse(background, QEvent::MouseButtonPress, {50, 50});
  mouse(background, QEvent::MouseMove, {60, 50});
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(field, &escape);  // from the text field, which lets it pass
  EXPECT_EQ(reports.log, (std::vector<std::string>{"began", "moved", "cancelled", "escape", "dismissed"}));
  EXPECT_EQ(reports.reasons, std::vector<CloseReason>{CloseReason::escapePressed});
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.pos(), QPoint(110, 100));

  struct Case {
    const char* name;
    std::function<void()> hide;
    CloseReason reason;
  };
  const Case cases[] = {
      {"escape without a drag", [&] { QApplication::sendEvent(&panel, &escape); }, CloseReason::escapePressed},
      {"the caller", [&] { panel.hidePanel(); }, CloseReason::hide},
      {"a toggle", [&] { panel.toggle(false, std::nullopt, {}); }, CloseReason::toggle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.show(false, std::nullopt, root);
    reports.log.clear();
    reports.reasons.clear();
    c.hide();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(reports.reasons, std::vector<CloseReason>{c.reason});
    EXPECT_EQ(std::ranges::count(reports.log, "escape"), c.reason == CloseReason::escapePressed ? 1 : 0);
  }
  EXPECT_EQ(dismissed, 4);

  // Losing the active status hides only a panel asked to.
  for (const bool dismissOnResignKey : {false, true}) {
    SCOPED_TRACE(dismissOnResignKey);
    VornFloatingPanelWindow other(QSize(300, 200), dismissOnResignKey);
    other.show(false, QRect(10, 10, 1, 1), content());
    QCoreApplication::processEvents();
    ASSERT_TRUE(other.isActiveWindow());
    PanelReports resigned(other);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(other.isActiveWindow());
    EXPECT_EQ(other.isVisible(), !dismissOnResignKey);
    EXPECT_EQ(resigned.reasons,
              dismissOnResignKey ? std::vector<CloseReason>{CloseReason::resignKey} : std::vector<CloseReason>{});
  }
}

// Content may grow after the panel is shown: a button added later, one
// inside a box added later, and a box added with its button already in it
// are all handles of the panel; a text field added later keeps its drags.
TEST_F(VornFloatingPanelWindowTest, ChildrenAddedAfterShowingAreHandlesToo) {
  VornFloatingPanelWindow panel(QSize(300, 200), false);
  QWidget* root = content();
  panel.show(false, QRect(100, 100, 1, 1), root);

  auto* late = new QPushButton(QStringLiteral("Late"), root);
  auto* box = new QWidget(root);
  auto* inBox = new QPushButton(QStringLiteral("In a late box"), box);
  auto* built = new QWidget;
  auto* inBuilt = new QPushButton(QStringLiteral("Built before"), built);
  built->setParent(root);
  auto* lateField = new QLineEdit(box);
  for (QWidget* widget : std::initializer_list<QWidget*>{late, box, built, lateField}) {
    widget->show();
  }

  for (QPushButton* button : {late, inBox, inBuilt}) {
    SCOPED_TRACE(button->text().toStdString());
    const QPoint before = panel.pos();
    mouse(button, QEvent::MouseButtonPress, {2, 2});
    mouse(button, QEvent::MouseMove, {22, 2});
    mouse(button, QEvent::MouseButtonRelease, {22, 2});
    EXPECT_EQ(panel.pos(), before + QPoint(20, 0));
    EXPECT_FALSE(button->isDown());
  }
  const QPoint before = panel.pos();
  mouse(lateField, QEvent::MouseButtonPress, {2, 2});
  mouse(lateField, QEvent::MouseMove, {40, 2});
  mouse(lateField, QEvent::MouseButtonRelease, {40, 2});
  EXPECT_EQ(panel.pos(), before);
}

// The tear-off region in a panel: dragging it never moves the panel; it
// reports leaving the window (plus a 4-pixel margin) and coming back, and a
// release outside reports the return and then where it was dropped.
TEST_F(VornFloatingPanelWindowTest, ATearOffRegionReportsLeavingReturningAndTheDrop) {
  VornFloatingPanelWindow panel(QSize(400, 300), false);
  auto* root = new QWidget;
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* region = new VornTearOffDragRegion;
  layout->addWidget(region);
  panel.show(false, QRect(100, 100, 1, 1), root);
  ASSERT_EQ(panel.frameGeometry(), QRect(100, 100, 400, 300));
  EXPECT_EQ(region->cursor().shape(), Qt::OpenHandCursor);

  std::vector<std::string> log;
  QPoint droppedAt;
  QObject::connect(region, &VornTearOffDragRegion::tearOffStateChanged,
                   [&](bool outside) { log.push_back(outside ? "out" : "in"); });
  QObject::connect(region, &VornTearOffDragRegion::tearOffDropped, [&](QPoint at) {
    log.push_back("dropped");
    droppedAt = at;
  });
  const auto at = [&](QEvent::Type type, QPoint global) { mouse(region, type, region->mapFromGlobal(global)); };

  // A press and release that moves less than 8 pixels reports nothing.
  at(QEvent::MouseButtonPress, {495, 395});
  at(QEvent::MouseMove, {501, 399});
  at(QEvent::MouseButtonRelease, {501, 399});
  EXPECT_TRUE(log.empty());

  at(QEvent::MouseButtonPress, {300, 250});
  at(QEvent::MouseMove, {503, 250});  // within the margin
  EXPECT_TRUE(log.empty());
  at(QEvent::MouseMove, {505, 250});
  at(QEvent::MouseMove, {600, 250});
  at(QEvent::MouseMove, {400, 250});
  EXPECT_EQ(log, (std::vector<std::string>{"out", "in"}));
  at(QEvent::MouseMove, {700, 260});
  at(QEvent::MouseButtonRelease, {710, 270});
  EXPECT_EQ(log, (std::vector<std::string>{"out", "in", "out", "in", "dropped"}));
  EXPECT_EQ(droppedAt, QPoint(710, 270));
  EXPECT_EQ(panel.pos(), QPoint(100, 100));
  EXPECT_FALSE(panel.drag().isArmed());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Released inside: no drop.
  log.clear();
  at(QEvent::MouseButtonPress, {300, 250});
  at(QEvent::MouseMove, {350, 250});
  at(QEvent::MouseButtonRelease, {350, 250});
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace vorn
