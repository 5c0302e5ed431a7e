/*
 * Drives a row action delegate inside a real list view, with simulated mouse events, tooltip
 * events and a grabbed image. The sample delegate says where the targets of a row lie and notes
 * each triggered action as a row and id pair, which the click tests read back. The fixture shows
 * three rows, the last without targets, and turns a row number into viewport points with the same
 * rectangle helpers the delegate uses, so events and targets cannot drift apart.
 */
#include "SorvikApp/Views/RowActionDelegate.h"

#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

// Two rows of actions over a header that takes none: a check box at the
// start, a "keep" button with its own tooltip, a "drop" button without one,
// and a "quit" button shown in the first row alone.
class SampleDelegate : public RowActionDelegate {
 public:
  // The check box is a target but not one of the buttons handed to the base constructor, so it has
  // no symbol, tint or tip there.
  enum Id { checkBox = 1, keep, drop, quit };
  static constexpr int rowHeight = 40;
  static constexpr int headerRow = 2;

  // The tints are pure red, blue and green, so the painting test can tell the buttons apart by
  // exact pixel colour, even the two that share the "trash" symbol.
  explicit SampleDelegate(QObject* parent)
      : RowActionDelegate({{.id = keep,
                            .symbol = "trash",
                            .tint = QColor(255, 0, 0),
                            .englishTip = "Keep this",
                            .turkishTip = "Bunu tut"},
                           {.id = drop, .symbol = "eye.slash", .tint = QColor(0, 0, 255)},
                           {.id = quit, .symbol = "trash", .tint = QColor(0, 255, 0)}},
                          parent) {}

  // The places of a row drawn in `rect`.
  static QRectF checkBoxIn(const QRect& rect) { return {rect.left() + 8.0, rect.top() + 12.0, 15, 15}; }
  // QRect::right() is left + width - 1. In a row 400 wide starting at 0 it is 399, so this button
  // spans x 339 to 357, the drop button 369 to 387 and the quit button 309 to 327.
  static QRectF keepIn(const QRect& rect) { return {rect.right() - 60.0, rect.top() + 11.0, 18, 18}; }
  static QRectF dropIn(const QRect& rect) { return {rect.right() - 30.0, rect.top() + 11.0, 18, 18}; }
  static QRectF quitIn(const QRect& rect) { return {rect.right() - 90.0, rect.top() + 11.0, 18, 18}; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), rowHeight};
  }

  std::vector<std::pair<int, int>> triggered;  // row, id
  // Read again at each call of language(), so a test can switch the language on the live delegate.
  vorn::VornLanguage shownLanguage = vorn::VornLanguage::en;

 protected:
  vorn::VornLanguage language() const override { return shownLanguage; }
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override {
    if (index.row() == headerRow) {
      return {};
    }
    // The last number is the margin around the rectangle that still takes a click. With 3 on each
    // side, neighbouring buttons 12 apart do not overlap. Rows other than the first give the quit
    // button an empty rectangle, which must neither take clicks nor be painted.
    return {{checkBox, checkBoxIn(rowRect), 4},
            {keep, keepIn(rowRect), 3},
            {drop, dropIn(rowRect), 3},
            {quit, index.row() == 0 ? quitIn(rowRect) : QRectF(), 3}};
  }
  // Draws nothing, so the tinted pixels counted in the painting test come from the buttons.
  void paintRow(QPainter&, const QStyleOptionViewItem&, const QModelIndex&) const override {}
  bool trigger(int row, int id) override {
    triggered.emplace_back(row, id);
    return true;
  }
  QString rowToolTip(const QModelIndex& index) const override {
    return QStringLiteral("/home/row-%1").arg(index.row());
  }
};

class RowActionDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qtApplication();
    model = std::make_unique<QStringListModel>(QStringList{"first", "second", "header"});
    view = std::make_unique<QListView>();
    // The view is the parent and deletes the delegate; setItemDelegate takes no ownership, so the
    // plain pointer is valid as long as the view lives.
    delegate = new SampleDelegate(view.get());
    view->setModel(model.get());
    view->setItemDelegate(delegate);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // The items of a QStringListModel are editable, and a list view by default opens an editor on
    // a double click, which would disturb the click tests.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->resize(400, 300);
    view->show();
    QCoreApplication::processEvents();
  }

  QRect rowRect(int row) const { return view->visualRect(model->index(row)); }
  QPoint keep(int row) const { return SampleDelegate::keepIn(rowRect(row)).center().toPoint(); }
  QPoint drop(int row) const { return SampleDelegate::dropIn(rowRect(row)).center().toPoint(); }
  QPoint blank(int row) const { return rowRect(row).center(); }
  // The three rows end at 3 * 40 = 120, so y = 180 lies below them and still inside the view,
  // which is 300 high.
  QPoint belowTheRows() const { return {200, 3 * SampleDelegate::rowHeight + 60}; }

  // The tooltip over `point`, if the delegate shows one there.
  std::optional<QString> toolTipAt(const QPoint& point) {
    const QModelIndex index = view->indexAt(point);
    QStyleOptionViewItem option;
    option.rect = view->visualRect(index);
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    // Called through the base class, where helpEvent is public whatever access an override has.
    QAbstractItemDelegate& shared = *delegate;
    if (!shared.helpEvent(&help, view.get(), option, index)) {
      return std::nullopt;
    }
    // QToolTip keeps one text for the whole application, so it is read only after the delegate
    // reports that it showed a tip; otherwise a text from an earlier call could be returned.
    return QToolTip::text();
  }

  // Declared before the view, so the view is destroyed first and never outlives its model.
  std::unique_ptr<QStringListModel> model;
  std::unique_ptr<QListView> view;
  SampleDelegate* delegate = nullptr;
};

TEST_F(RowActionDelegateTest, AClickCountsOnlyWhenPressAndReleaseMeetOnOneTargetOfOneRow) {
  using Id = SampleDelegate::Id;
  struct Case {
    const char* name;
    QPoint press;
    QPoint release;
    std::vector<std::pair<int, int>> expected;
  };
  const QRect first = rowRect(0);
  // In the margin case the points lie 11 to each side of the centre: outside the drawn half width
  // of 9, but inside 9 + 3 = 12. They are 22 apart and still make one click.
  const std::vector<Case> cases{
      {"press and release on one button", keep(0), keep(0), {{0, Id::keep}}},
      {"the margin around a button counts", keep(0) + QPoint(11, 0), keep(0) - QPoint(11, 0), {{0, Id::keep}}},
      {"the check box", SampleDelegate::checkBoxIn(first).center().toPoint(),
       SampleDelegate::checkBoxIn(first).center().toPoint(), {{0, Id::checkBox}}},
      {"pressed on one button, released on another", keep(0), drop(0), {}},
      {"pressed on a button, released on the same button of another row", keep(0), keep(1), {}},
      {"pressed on the row, released on a button", blank(0), keep(0), {}},
      {"pressed below the rows, released on a button", belowTheRows(), keep(0), {}},
      {"pressed on a button, released off it", keep(1), blank(1), {}},
      {"a row without targets takes no click", keep(SampleDelegate::headerRow), keep(SampleDelegate::headerRow), {}},
      {"a button shown in another row only", SampleDelegate::quitIn(rowRect(1)).center().toPoint(),
       SampleDelegate::quitIn(rowRect(1)).center().toPoint(), {}},
      {"that button where it is shown", SampleDelegate::quitIn(first).center().toPoint(),
       SampleDelegate::quitIn(first).center().toPoint(), {{0, Id::quit}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one delegate, so the record is emptied before each; a press wrongly
    // remembered from one case would show up in the next.
    delegate->triggered.clear();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, c.press);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, c.release);
    EXPECT_EQ(delegate->triggered, c.expected);
  }
}

TEST_F(RowActionDelegateTest, AClickIsJudgedByItsOwnPressAlone) {
  using Clicks = std::vector<std::pair<int, int>>;
  QWidget* viewport = view->viewport();
  // A double click runs the action once: the list hands on the release of
  // its first click only, and the second press is no click of its own.
  QTest::mousePress(viewport, Qt::LeftButton, {}, drop(1));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, drop(1));
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, drop(1));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, drop(1));
  EXPECT_EQ(delegate->triggered, (Clicks{{1, SampleDelegate::drop}}));

  // A press released off the rows leaves nothing behind for a later
  // release, also after a press off the rows.
  delegate->triggered.clear();
  QTest::mousePress(viewport, Qt::LeftButton, {}, keep(0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, belowTheRows());
  QTest::mousePress(viewport, Qt::LeftButton, {}, belowTheRows());
  // This release lands on the very target of the first press, so a press kept from there would
  // wrongly count as a click.
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, keep(0));
  EXPECT_EQ(delegate->triggered, Clicks{});

  // The right button neither clicks nor forgets the left one's press.
  QTest::mousePress(viewport, Qt::RightButton, {}, keep(0));
  QTest::mouseRelease(viewport, Qt::RightButton, {}, keep(0));
  EXPECT_EQ(delegate->triggered, Clicks{});
  // The whole right click falls between the left press and its release on one target, and exactly
  // one entry must result: two would mean the right button clicked, none that it wiped the press.
  QTest::mousePress(viewport, Qt::LeftButton, {}, keep(0));
  QTest::mousePress(viewport, Qt::RightButton, {}, keep(0));
  QTest::mouseRelease(viewport, Qt::RightButton, {}, keep(0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, keep(0));
  EXPECT_EQ(delegate->triggered, (Clicks{{0, SampleDelegate::keep}}));
}

TEST_F(RowActionDelegateTest, AButtonShowsItsOwnTipInTheLanguageElseTheRowsTip) {
  EXPECT_EQ(toolTipAt(keep(0)), QStringLiteral("Keep this"));
  EXPECT_EQ(toolTipAt(drop(1)), QStringLiteral("/home/row-1"));
  EXPECT_EQ(toolTipAt(blank(0)), QStringLiteral("/home/row-0"));
  // The sample would answer "/home/row-2" for this row, yet a row without targets shows no tip at
  // all.
  EXPECT_EQ(toolTipAt(keep(SampleDelegate::headerRow)), std::nullopt);

  delegate->shownLanguage = vorn::VornLanguage::tr;
  EXPECT_EQ(toolTipAt(keep(1)), QStringLiteral("Bunu tut"));
  QToolTip::hideText();
}

TEST_F(RowActionDelegateTest, ButtonsArePaintedInTheirTintWhereTheRowShowsThem) {
  const QImage image = view->viewport()->grab().toImage();
  // Counts the opaque pixels of exactly this tint inside the rectangle; the blended edges of a
  // symbol do not count.
  const auto tinted = [&image](const QRectF& rect, QRgb tint) {
    int count = 0;
    for (int y = static_cast<int>(rect.top()); y < static_cast<int>(rect.bottom()); ++y) {
      for (int x = static_cast<int>(rect.left()); x < static_cast<int>(rect.right()); ++x) {
        // The image is in device pixels while the rectangles are logical: at a ratio of 2, the
        // point (339, 11) is read at (678, 22).
        const QColor pixel = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
        count += pixel.rgb() == tint && pixel.alpha() == 255 ? 1 : 0;
      }
    }
    return count;
  };
  // A button covers 18 * 18 = 324 sampled points, but its symbol fills only some of them, so a low
  // bound is enough to show that it was drawn.
  EXPECT_GT(tinted(SampleDelegate::keepIn(rowRect(0)), qRgb(255, 0, 0)), 10);
  EXPECT_GT(tinted(SampleDelegate::dropIn(rowRect(1)), qRgb(0, 0, 255)), 10);
  EXPECT_GT(tinted(SampleDelegate::quitIn(rowRect(0)), qRgb(0, 255, 0)), 10);
  // The button the second row does not show, and the header's.
  EXPECT_EQ(tinted(SampleDelegate::quitIn(rowRect(1)), qRgb(0, 255, 0)), 0);
  EXPECT_EQ(tinted(SampleDelegate::keepIn(rowRect(SampleDelegate::headerRow)), qRgb(255, 0, 0)), 0);
}

}  // namespace
}  // namespace sorvik
