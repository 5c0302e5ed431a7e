#include "VornKit/Design/VornFocusRing.h"

#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>
#include <link.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QStyleFactory>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vorn {
namespace {

// How many pixels of `image` within `area` show the ring's colour.
int ringPixels(const QImage& image, const QRect& area) {
  const QColor ring = qColor(VornGlassTokens::focusRing);
  int count = 0;
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      count += std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                           std::abs(pixel.blue() - ring.blue()) <
                       24
                   ? 1
                   : 0;
    }
  }
  return count;
}

// A dark window with two glass buttons, a check box and a list.
class VornFocusRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication& application = uitest::offscreenApplication();
    tracker = &VornFocusRingTracker::install(application);
    window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0x14, 0x18, 0x1C));
    window->setPalette(palette);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    first = new VornGlassButton("Scan");
    second = new VornGlassButton("Clean");
    check = new QCheckBox("Keep logs");
    for (QWidget* control : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                             static_cast<QWidget*>(check)}) {
      control->setFocusPolicy(Qt::StrongFocus);
      row->addWidget(control);
    }
    row->addStretch(1);
    column->addLayout(row);
    list = new QListWidget;
    list->addItems({"one", "two", "three"});
    column->addWidget(list);
    window->resize(420, 260);
    window->show();
    window->activateWindow();
    const QDeadlineTimer deadline(5000);
    while (!window->isActiveWindow() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(window->isActiveWindow());
  }
  void TearDown() override {
    window.reset();
    delete tracker;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  }

  // The band just outside `control` where its ring lies, in the window.
  QRect band(const QWidget& control) const {
    return QRect(control.mapTo(window.get(), QPoint(0, 0)), control.size())
        .adjusted(-focusRing::margin, -focusRing::margin, focusRing::margin, focusRing::margin);
  }
  int ringAround(const QWidget& control) const {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect outer = band(control);
    return ringPixels(image, outer) - ringPixels(image, outer.adjusted(4, 4, -4, -4));
  }
  // A key pressed and let go on the focused widget, as the keyboard does.
  static void type(int key) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
    settle();
  }
  static int perimeter(const QWidget& control) { return 2 * (control.width() + control.height()); }
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
  }

  VornFocusRingTracker* tracker = nullptr;
  std::unique_ptr<QWidget> window;
  VornGlassButton* first = nullptr;
  VornGlassButton* second = nullptr;
  QCheckBox* check = nullptr;
  QListWidget* list = nullptr;
};

TEST_F(VornFocusRingTest, TheControlTheKeysFocusIsRingedInTheFocusColourAndTheRingFollowsTab) {
  window->setFocus(Qt::OtherFocusReason);
  settle();
  const int before = ringAround(*first);
  EXPECT_EQ(before, 0);

  first->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(tracker->ringedWidget(), first);
  // A ring of two pixels all round the button, less its rounded corners:
  // more than one pixel all round.
  EXPECT_GT(ringAround(*first), perimeter(*first));
  EXPECT_EQ(ringAround(*second), 0);

  type(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), second);
  EXPECT_EQ(ringAround(*first), 0);
  EXPECT_GT(ringAround(*second), perimeter(*second));

  // Fusion's own widgets are ringed the same way, and only once.
  type(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), check);
  EXPECT_EQ(tracker->ringedWidget(), check);
  EXPECT_GT(ringAround(*check), perimeter(*check));
}

TEST_F(VornFocusRingTest, AClickGivesTheFocusWithoutARingUntilTheNextKey) {
  second->setFocus(Qt::MouseFocusReason);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), second);
  EXPECT_EQ(ringAround(*second), 0);

  type(Qt::Key_Shift);
  EXPECT_GT(ringAround(*second), perimeter(*second));
}

TEST_F(VornFocusRingTest, AListWithRowsRingsItsCurrentRowInsteadOfItself) {
  list->setCurrentRow(1);
  list->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(tracker->ringedWidget(), nullptr);
  const QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRect current(list->viewport()->mapTo(window.get(), list->visualItemRect(list->item(1)).topLeft()),
                      list->visualItemRect(list->item(1)).size());
  EXPECT_GT(ringPixels(image, current), 100);
  const QRect other(list->viewport()->mapTo(window.get(), list->visualItemRect(list->item(2)).topLeft()),
                    list->visualItemRect(list->item(2)).size());
  EXPECT_EQ(ringPixels(image, other), 0);

  // An empty list is ringed itself.
  list->clear();
  first->setFocus(Qt::TabFocusReason);
  list->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(tracker->ringedWidget(), list);
}

// The overflow buttons of menu bars and tool bars: the same pictures as
// Fusion's, in both orientations and both writing directions.
TEST(VornFocusRingStyleTest, TheOverflowButtonsShowFusionsOwnPictures) {
  uitest::offscreenApplication();
  const VornFocusRingStyle style;
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const QStyle::StandardPixmap standard :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(std::to_string(standard) + (direction == Qt::RightToLeft ? " right to left" : ""));
      QStyleOption option;
      option.direction = direction;
      const QIcon ours = style.standardIcon(standard, &option);
      const QIcon theirs = fusion->standardIcon(standard, &option);
      ASSERT_FALSE(theirs.availableSizes().isEmpty());
      EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
      for (const QSize size : theirs.availableSizes()) {
        EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size.width();
      }
    }
  }
}

// The icons a file dialog asks for as it is made: each is made once and
// handed out again (the same icon, nothing read afresh), and shows what
// Fusion's own does in each writing direction; the arrows turn with it.
TEST(VornFocusRingStyleTest, AStandardIconIsMadeOnceForEachDirectionAndShowsFusionsOwn) {
  uitest::offscreenApplication();
  const VornFocusRingStyle style;
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const QStyle::StandardPixmap standard :
       {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent, QStyle::SP_FileDialogNewFolder,
        QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
        QStyle::SP_DriveHDIcon, QStyle::SP_ComputerIcon, QStyle::SP_DirHomeIcon}) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(std::to_string(standard) + (direction == Qt::RightToLeft ? " right to left" : ""));
      QStyleOption option;
      option.direction = direction;
      const QIcon first = style.standardIcon(standard, &option);
      const QIcon again = style.standardIcon(standard, &option);
      EXPECT_EQ(again.cacheKey(), first.cacheKey());
      const QIcon theirs = fusion->standardIcon(standard, &option);
      ASSERT_FALSE(theirs.availableSizes().isEmpty());
      EXPECT_EQ(first.availableSizes(), theirs.availableSizes());
      for (const QSize size : theirs.availableSizes()) {
        EXPECT_EQ(first.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size.width();
      }
    }
  }
  QStyleOption leftToRight;
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  // Without an option: the application's direction (left to right here).
  EXPECT_EQ(style.standardIcon(QStyle::SP_ArrowBack).cacheKey(),
            style.standardIcon(QStyle::SP_ArrowBack, &leftToRight).cacheKey());
  EXPECT_NE(style.standardIcon(QStyle::SP_ArrowBack, &leftToRight).pixmap(16).toImage(),
            style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft).pixmap(16).toImage());
}

int loadedImagePlugins() {
  int count = 0;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* counted) {
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/imageformats/") != nullptr) {
          ++*static_cast<int*>(counted);
        }
        return 0;
      },
      &count);
  return count;
}

// A window's menu bar makes its overflow button at once. Run in a process
// of its own, where no picture has been read before.
TEST(VornFocusRingStyleTest, AMenuBarLoadsNoImagePlugin) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QApplication& application = uitest::offscreenApplication();
        application.setStyle(new VornFocusRingStyle);
        QMainWindow window;
        (void)window.menuBar();
        std::_Exit(loadedImagePlugins());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
