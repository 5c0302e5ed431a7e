#include "VornKit/Design/VornFocusRing.h"

#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>
#include <link.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QPainter>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QStyleFactory>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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

// Fusion that counts what it is asked for: how often a standard icon was
// looked up through the style it stands under.
class CountingFusion : public QProxyStyle {
 public:
  CountingFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override {
    ++lookUps;
    return QProxyStyle::standardIcon(standardIcon, option, widget);
  }
  mutable int lookUps = 0;
};

// An icon is looked up when it is first drawn or measured, not when a
// widget is handed it: a file dialog made takes a dozen icons it shows
// only at its first frame, if ever. Copies share the one lookup.
TEST(VornFocusRingStyleTest, AStandardIconIsLookedUpOnlyWhenFirstUsed) {
  uitest::offscreenApplication();
  VornFocusRingStyle style;
  auto* base = new CountingFusion;
  style.setBaseStyle(base);
  QStyleOption option;
  const QIcon icon = style.standardIcon(QStyle::SP_FileDialogNewFolder, &option);
  const QIcon copy = icon;  // NOLINT(performance-unnecessary-copy-initialization): a copy is what is checked
  const QIcon again = style.standardIcon(QStyle::SP_FileDialogNewFolder, &option);
  const QIcon other = style.standardIcon(QStyle::SP_DialogSaveButton, &option);
  EXPECT_EQ(base->lookUps, 0);
  EXPECT_FALSE(icon.pixmap(16).isNull());
  EXPECT_EQ(base->lookUps, 1);
  EXPECT_FALSE(copy.isNull());
  EXPECT_FALSE(again.availableSizes().isEmpty());
  EXPECT_EQ(base->lookUps, 1);
  EXPECT_FALSE(other.isNull());
  EXPECT_EQ(base->lookUps, 2);
}

// Two icon themes of one-colour pictures for the icons Qt looks up by name
// for the dialog's arrows and folders; each name its own colour, so a
// picture shows which theme and which name it came from.
class IconThemes {
 public:
  IconThemes() : saved_{QIcon::themeSearchPaths(), QIcon::themeName(), QIcon::fallbackThemeName()} {
    int hue = 0;
    for (const char* theme : {"VornTestDawn", "VornTestDusk"}) {
      const QString root = folder_.path() + QLatin1Char('/') + QLatin1String(theme);
      QDir().mkpath(root);
      QFile index(root + QStringLiteral("/index.theme"));
      index.open(QIODevice::WriteOnly);
      index.write("[Icon Theme]\nName=Test\nDirectories=16x16/actions,32x32/actions\n\n"
                  "[16x16/actions]\nSize=16\nType=Fixed\n\n[32x32/actions]\nSize=32\nType=Fixed\n");
      index.close();
      for (const char* name : {"go-previous", "go-next", "go-up", "folder", "folder-new"}) {
        const QColor colour = QColor::fromHsv(hue, 255, 255);
        hue += 33;
        for (const int side : {16, 32}) {
          const QString sized = root + QStringLiteral("/%1x%1/actions").arg(side);
          QDir().mkpath(sized);
          QImage picture(side, side, QImage::Format_ARGB32);
          picture.fill(colour);
          picture.save(sized + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), "png");
        }
      }
    }
    QIcon::setThemeSearchPaths({folder_.path()});
    QIcon::setFallbackThemeName(QString());
  }
  ~IconThemes() {
    QIcon::setThemeSearchPaths(saved_.paths);
    QIcon::setThemeName(saved_.theme);
    QIcon::setFallbackThemeName(saved_.fallback);
  }
  IconThemes(const IconThemes&) = delete;
  IconThemes& operator=(const IconThemes&) = delete;

 private:
  struct Saved {
    QStringList paths;
    QString theme;
    QString fallback;
  };
  QTemporaryDir folder_;
  Saved saved_;
};

// What `icon` draws at `side` pixels through a painter, as a widget draws it.
QImage painted(const QIcon& icon, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, QRect(0, 0, side, side));
  painter.end();
  return image;
}

// An icon looked up when first drawn shows what Fusion's own, looked up at
// once, shows: the theme's picture for the direction (the back arrow is the
// theme's "go-next" right to left), drawn, as a pixmap and in its sizes.
// After the theme changes, the style hands out the new theme's icons.
TEST(VornFocusRingStyleTest, AnIconLookedUpWhenFirstUsedShowsTheThemesPictureForItsDirection) {
  uitest::offscreenApplication();
  const IconThemes themes;
  const VornFocusRingStyle style;
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  std::vector<QImage> dawn;
  for (const QString& theme : {QStringLiteral("VornTestDawn"), QStringLiteral("VornTestDusk")}) {
    QIcon::setThemeName(theme);
    for (const QStyle::StandardPixmap standard :
         {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent, QStyle::SP_DirIcon,
          QStyle::SP_FileDialogNewFolder}) {
      for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(theme.toStdString() + " " + std::to_string(standard) +
                     (direction == Qt::RightToLeft ? " right to left" : ""));
        QStyleOption option;
        option.direction = direction;
        const QIcon ours = style.standardIcon(standard, &option);
        const QIcon theirs = fusion->standardIcon(standard, &option);
        EXPECT_EQ(ours.isNull(), theirs.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        EXPECT_EQ(ours.actualSize(QSize(24, 24)), theirs.actualSize(QSize(24, 24)));
        for (const int side : {16, 32}) {
          const QImage shown = painted(ours, side);
          EXPECT_EQ(shown, painted(theirs, side)) << side;
          EXPECT_EQ(ours.pixmap(side).toImage(), theirs.pixmap(side).toImage()) << side;
          // Every picture of the themes is one colour: the middle names it.
          const QColor middle = shown.pixelColor(side / 2, side / 2);
          EXPECT_EQ(middle.alpha(), 255) << side;
          if (theme == QStringLiteral("VornTestDawn")) {
            dawn.push_back(shown);
          } else {
            EXPECT_NE(shown, dawn.at(0)) << side;
            dawn.erase(dawn.begin());
          }
        }
      }
    }
  }
  // The arrows turn: the back arrow right to left is the forward one.
  QIcon::setThemeName(QStringLiteral("VornTestDawn"));
  QStyleOption leftToRight;
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  EXPECT_EQ(painted(style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft), 16),
            painted(style.standardIcon(QStyle::SP_ArrowForward, &leftToRight), 16));
  EXPECT_NE(painted(style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft), 16),
            painted(style.standardIcon(QStyle::SP_ArrowBack, &leftToRight), 16));
}

// An icon still shows Fusion's picture when first drawn after the style
// that handed it out is gone (a widget keeps its icons past a change of
// the application's style).
TEST(VornFocusRingStyleTest, AnIconOutlivesItsStyle) {
  uitest::offscreenApplication();
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  QIcon icon;
  {
    const VornFocusRingStyle style;
    icon = style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft);
  }
  EXPECT_EQ(icon.pixmap(16).toImage(), fusion->standardIcon(QStyle::SP_ArrowBack, &rightToLeft).pixmap(16).toImage());
}

// The icons a file dialog asks for are looked up ahead, one in each turn of
// the event loop and none at the call, each with its picture read; a save
// dialog made and drawn afterwards (in a folder of a file and a folder)
// asks the icon theme for none of its own.
TEST(VornFocusRingStyleTest, TheFileDialogsIconsAreLookedUpAheadOneInEachTurn) {
  uitest::offscreenApplication();
  const bool hadTheRing = qobject_cast<VornFocusRingStyle*>(QApplication::style()) != nullptr;
  const QString previous = QApplication::style()->name();
  auto* style = new VornFocusRingStyle;
  auto* base = new CountingFusion;
  style->setBaseStyle(base);
  QApplication::setStyle(style);

  style->lookUpFileDialogIcons(std::chrono::milliseconds(0));
  const std::size_t toLookUp = style->fileDialogIconsToLookUp();
  EXPECT_GE(toLookUp, 10U);
  EXPECT_EQ(base->lookUps, 0);
  style->lookUpFileDialogIcons(std::chrono::milliseconds(0));  // under way: nothing more
  EXPECT_EQ(style->fileDialogIconsToLookUp(), toLookUp);
  const QDeadlineTimer deadline(20000);
  while (style->fileDialogIconsToLookUp() > 0 && !deadline.hasExpired()) {
    const int before = base->lookUps;
    QCoreApplication::processEvents();
    EXPECT_LE(base->lookUps - before, 1);
  }
  EXPECT_EQ(style->fileDialogIconsToLookUp(), 0U);
  EXPECT_EQ(base->lookUps, static_cast<int>(toLookUp));

  QTemporaryDir folder;
  QDir(folder.path()).mkdir(QStringLiteral("Reports"));
  QFile file(folder.filePath(QStringLiteral("report.csv")));
  file.open(QIODevice::WriteOnly);
  file.close();
  {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(folder.path());
    dialog.show();
    const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    const QDeadlineTimer listed(20000);
    while (list->model()->rowCount(list->rootIndex()) < 2 && !listed.hasExpired()) {
      QCoreApplication::processEvents();
    }
    (void)dialog.grab();
    // Its tool bar shows the style's icons, each one looked up ahead.
    for (const char* name :
         {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton", "detailModeButton"}) {
      const auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
      ASSERT_NE(button, nullptr) << name;
      EXPECT_FALSE(button->icon().isNull()) << name;
    }
  }
  EXPECT_EQ(base->lookUps, static_cast<int>(toLookUp));

  QApplication::setStyle(hadTheRing ? new VornFocusRingStyle : QStyleFactory::create(previous));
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
