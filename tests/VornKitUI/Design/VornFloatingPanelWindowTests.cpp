#include "VornKit/Design/VornFloatingPanelWindow.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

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

}  // namespace
}  // namespace vorn
