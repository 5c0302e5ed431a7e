#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QStringListModel>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>
#include <set>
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
  enum Id { checkBox = 1, keep, drop, quit };
  static constexpr int rowHeight = 40;
  static constexpr int headerRow = 2;

  explicit SampleDelegate(QObject* parent)
      : RowActionDelegate({RowActionDelegate::checkBox(checkBox),
                           {.id = keep,
                            .symbol = "trash",
                            .tint = QColor(255, 0, 0),
                            .englishTip = "Keep this",
                            .turkishTip = "Bunu tut"},
                           {.id = drop,
                            .symbol = "eye.slash",
                            .tint = QColor(0, 0, 255),
                            .englishName = "Drop",
                            .turkishName = "Bırak",
                            .movesToTrash = true},
                           {.id = quit,
                            .symbol = "trash",
                            .tint = QColor(0, 255, 0),
                            .englishName = "Quit",
                            .turkishName = "Kapat"}},
                          parent) {}

  // The places of a row drawn in `rect`.
  static QRectF checkBoxIn(const QRect& rect) { return {rect.left() + 8.0, rect.top() + 12.0, 15, 15}; }
  static QRectF keepIn(const QRect& rect) { return {rect.right() - 60.0, rect.top() + 11.0, 18, 18}; }
  static QRectF dropIn(const QRect& rect) { return {rect.right() - 30.0, rect.top() + 11.0, 18, 18}; }
  static QRectF quitIn(const QRect& rect) { return {rect.right() - 90.0, rect.top() + 11.0, 18, 18}; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), rowHeight};
  }

  std::vector<std::pair<int, int>> triggered;  // row, id
  std::set<int> checkedRows;
  vorn::VornLanguage shownLanguage = vorn::VornLanguage::en;

 protected:
  vorn::VornLanguage language() const override { return shownLanguage; }
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override {
    if (index.row() == headerRow) {
      return {};
    }
    return {{checkBox, checkBoxIn(rowRect), 4, checkedRows.contains(index.row())},
            {keep, keepIn(rowRect), 3},
            {drop, dropIn(rowRect), 3},
            {quit, index.row() == 0 ? quitIn(rowRect) : QRectF(), 3}};
  }
  void paintRow(QPainter&, const QStyleOptionViewItem&, const QModelIndex&) const override {}
  bool trigger(int row, int id) override {
    triggered.emplace_back(row, id);
    return true;
  }
  QString rowToolTip(const QModelIndex& index) const override {
    return QStringLiteral("/home/row-%1").arg(index.row());
  }
  // Each row shows the file named by its text, in "/list".
  std::optional<std::string> itemPath(const QModelIndex& index) const override {
    return "/list/" + index.data().toString().toStdString();
  }
};

class RowActionDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qtApplication();
    model = std::make_unique<QStringListModel>(QStringList{"first", "second", "header"});
    // The list between two fields, as a panel holds it.
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    before = new QLineEdit;
    view = new QListView;
    after = new QLineEdit;
    column->addWidget(before);
    column->addWidget(view);
    column->addWidget(after);
    delegate = new SampleDelegate(view);
    view->setModel(model.get());
    delegate->install(*view);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    window->resize(400, 300);
    window->show();
    QCoreApplication::processEvents();
  }

  QRect rowRect(int row) const { return view->visualRect(model->index(row)); }
  QPoint keep(int row) const { return SampleDelegate::keepIn(rowRect(row)).center().toPoint(); }
  QPoint drop(int row) const { return SampleDelegate::dropIn(rowRect(row)).center().toPoint(); }
  QPoint blank(int row) const { return rowRect(row).center(); }
  QPoint belowTheRows() const { return {200, 3 * SampleDelegate::rowHeight + 30}; }

  // The tooltip over `point`, if the delegate shows one there.
  std::optional<QString> toolTipAt(const QPoint& point) {
    const QModelIndex index = view->indexAt(point);
    QStyleOptionViewItem option;
    option.rect = view->visualRect(index);
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QAbstractItemDelegate& shared = *delegate;
    if (!shared.helpEvent(&help, view, option, index)) {
      return std::nullopt;
    }
    return QToolTip::text();
  }

  std::unique_ptr<QStringListModel> model;
  std::unique_ptr<QWidget> window;
  QLineEdit* before = nullptr;
  QListView* view = nullptr;
  QLineEdit* after = nullptr;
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
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, keep(0));
  EXPECT_EQ(delegate->triggered, Clicks{});

  // The right button neither clicks nor forgets the left one's press.
  QTest::mousePress(viewport, Qt::RightButton, {}, keep(0));
  QTest::mouseRelease(viewport, Qt::RightButton, {}, keep(0));
  EXPECT_EQ(delegate->triggered, Clicks{});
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
  EXPECT_EQ(toolTipAt(keep(SampleDelegate::headerRow)), std::nullopt);

  delegate->shownLanguage = vorn::VornLanguage::tr;
  EXPECT_EQ(toolTipAt(keep(1)), QStringLiteral("Bunu tut"));
  QToolTip::hideText();
}

TEST_F(RowActionDelegateTest, ButtonsArePaintedInTheirTintWhereTheRowShowsThem) {
  const QImage image = view->viewport()->grab().toImage();
  const auto tinted = [&image](const QRectF& rect, QRgb tint) {
    int count = 0;
    for (int y = static_cast<int>(rect.top()); y < static_cast<int>(rect.bottom()); ++y) {
      for (int x = static_cast<int>(rect.left()); x < static_cast<int>(rect.right()); ++x) {
        const QColor pixel = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
        count += pixel.rgb() == tint && pixel.alpha() == 255 ? 1 : 0;
      }
    }
    return count;
  };
  EXPECT_GT(tinted(SampleDelegate::keepIn(rowRect(0)), qRgb(255, 0, 0)), 10);
  EXPECT_GT(tinted(SampleDelegate::dropIn(rowRect(1)), qRgb(0, 0, 255)), 10);
  EXPECT_GT(tinted(SampleDelegate::quitIn(rowRect(0)), qRgb(0, 255, 0)), 10);
  // The button the second row does not show, and the header's.
  EXPECT_EQ(tinted(SampleDelegate::quitIn(rowRect(1)), qRgb(0, 255, 0)), 0);
  EXPECT_EQ(tinted(SampleDelegate::keepIn(rowRect(SampleDelegate::headerRow)), qRgb(255, 0, 0)), 0);
}

TEST_F(RowActionDelegateTest, TheKeysWalkTheRowsControlsAndWorkTheOneWithTheFocus) {
  using Id = SampleDelegate::Id;
  using Clicks = std::vector<std::pair<int, int>>;
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  before->setFocus(Qt::OtherFocusReason);
  // Tab into the list: its first row, its first control.
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(view->currentIndex().row(), 0);
  EXPECT_EQ(delegate->focusedTarget(), Id::checkBox);
  EXPECT_TRUE(view->property(RowActionDelegate::controlHasFocusProperty).toBool());

  // Tab and Right go along the row, Space works the control.
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(delegate->focusedTarget(), Id::keep);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(delegate->focusedTarget(), Id::drop);
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(delegate->triggered, (Clicks{{0, Id::drop}}));
  // Down keeps the column; Return works it on the new row.
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->currentIndex().row(), 1);
  EXPECT_EQ(delegate->focusedTarget(), Id::drop);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(delegate->triggered, (Clicks{{0, Id::drop}, {1, Id::drop}}));
  // The first row's quit button stands last: back up there, Left twice.
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(delegate->focusedTarget(), Id::quit);
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(delegate->focusedTarget(), Id::keep);
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(delegate->focusedTarget(), Id::checkBox);
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(delegate->triggered.back(), std::make_pair(0, static_cast<int>(Id::checkBox)));

  // Delete asks for the control that moves the row's item to the Trash.
  delegate->triggered.clear();
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(delegate->triggered, (Clicks{{1, Id::drop}}));
  // A row without controls takes no key of theirs.
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(delegate->focusedTarget(), RowActionDelegate::noTarget);
  EXPECT_FALSE(view->property(RowActionDelegate::controlHasFocusProperty).toBool());
  QTest::keyClick(view, Qt::Key_Delete);
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(delegate->triggered.size(), 1u);

  // Tab past the row's last control leaves the list; Shift+Tab comes back
  // to the last control.
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Tab);
  QTest::keyClick(view, Qt::Key_Tab);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  QTest::keyClick(after, Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(delegate->focusedTarget(), Id::drop);
}

TEST_F(RowActionDelegateTest, TheMenuKeyListsTheRowsControlsByNameAndAChoiceWorksIt) {
  using Id = SampleDelegate::Id;
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  view->setFocus(Qt::TabFocusReason);
  delegate->checkedRows = {0};
  QMenu* menu = nullptr;
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
    QTest::keyClick(view, key, modifiers);
    ASSERT_TRUE(QTest::qWaitFor([&] {
      menu = view->findChild<QMenu*>(QStringLiteral("rowActionsMenu"));
      return menu != nullptr && menu->isVisible();
    })) << "no menu for key " << key;
    QStringList entries;
    for (const QAction* action : menu->actions()) {
      entries << action->text() + (action->isCheckable() ? (action->isChecked() ? " [x]" : " [ ]") : "");
    }
    EXPECT_EQ(entries, (QStringList{"Select [x]", "Keep this", "Drop", "Quit"}));
    menu->close();
    QCoreApplication::processEvents();
  }
  QTest::keyClick(view, Qt::Key_Menu);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    menu = view->findChild<QMenu*>(QStringLiteral("rowActionsMenu"));
    return menu != nullptr && menu->isVisible();
  }));
  menu->actions().at(1)->trigger();
  EXPECT_EQ(delegate->triggered, (std::vector<std::pair<int, int>>{{0, Id::keep}}));
  menu->close();
}

// A menu, a tooltip, a click and a screen reader's control each stand for
// the item they named when they were made, however the rows changed since:
// rewritten in place (a model that reads a new scan's rows where the old
// ones stood), moved, or made anew. The menu's entry acts on that item in
// its new row, and closes with it when it is gone; the tooltip of a row that
// shows another item goes; a press and a release around the change are no
// click; a control made for the old row acts on nothing else.
TEST_F(RowActionDelegateTest, MenusTooltipsClicksAndControlsStandForTheItemTheyNamed) {
  using Clicks = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    std::function<void(QStringListModel&)> change;
    Clicks expected;  // the menu entry "Keep this" of "first", chosen after the change
  };
  const Case cases[] = {
      {"rows rewritten in place",
       [](QStringListModel& rows) {
         {
           // One word for both rows, as a model that reads a new scan where
           // the old one stood says it.
           const QSignalBlocker quiet(rows);
           rows.setData(rows.index(0), QStringLiteral("second"));
         }
         rows.setData(rows.index(1), QStringLiteral("first"));
       },
       {{1, SampleDelegate::keep}}},
      {"rows moved", [](QStringListModel& rows) { rows.moveRows({}, 0, 1, {}, 2); }, {{1, SampleDelegate::keep}}},
      {"rows made anew", [](QStringListModel& rows) { rows.setStringList({"second", "first", "header"}); },
       {{1, SampleDelegate::keep}}},
      {"its item gone", [](QStringListModel& rows) { rows.setStringList({"second", "third", "header"}); }, {}},
  };
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(list, nullptr);
  const auto startOver = [&] {
    model->setStringList({"first", "second", "header"});
    QCoreApplication::processEvents();
    delegate->triggered.clear();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A press on the first row's button, its release after the change.
    startOver();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, keep(0));
    c.change(*model);
    QCoreApplication::processEvents();
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, keep(0));
    EXPECT_EQ(delegate->triggered, Clicks{}) << "a click across the change";

    // The first row's tooltip, shown before the change.
    startOver();
    ASSERT_TRUE(toolTipAt(keep(0)).has_value());
    ASSERT_TRUE(QToolTip::isVisible());
    c.change(*model);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "the tooltip of the old row";

    // The menu and the screen reader's control of the first row, made
    // before the change.
    startOver();
    const QPointer<QMenu> menu = testing::openRowMenu(*view, model->index(0));
    ASSERT_NE(menu, nullptr);
    const QAccessible::Id control = QAccessible::uniqueId(list->child(0)->child(1));
    c.change(*model);
    QCoreApplication::processEvents();

    if (QAccessibleInterface* made = QAccessible::accessibleInterface(control)) {
      EXPECT_FALSE(made->isValid());
      if (QAccessibleActionInterface* action = made->actionInterface()) {
        action->doAction(QAccessibleActionInterface::pressAction());
      }
    }
    EXPECT_EQ(delegate->triggered, Clicks{}) << "the screen reader's control of the old row";
    if (c.expected.empty()) {
      EXPECT_EQ(testing::shownRowMenu(*view), nullptr) << "the menu of an item gone";
      continue;
    }
    ASSERT_NE(menu, nullptr) << "the menu closed though its item is still listed";
    ASSERT_EQ(testing::shownRowMenu(*view), menu.data());
    ASSERT_TRUE(testing::chooseEntry(*menu, QStringLiteral("Keep this")));
    EXPECT_EQ(delegate->triggered, c.expected);
    menu->close();
    QCoreApplication::processEvents();
  }
}

TEST_F(RowActionDelegateTest, AScreenReaderFindsEachRowsControlsWithNameRoleStateAndAction) {
  using Id = SampleDelegate::Id;
  delegate->checkedRows = {1};
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 3);
  QAccessibleInterface* first = list->child(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->role(), QAccessible::ListItem);
  EXPECT_EQ(first->text(QAccessible::Name), "first");
  EXPECT_EQ(first->parent(), list);

  struct Control {
    QString name;
    QAccessible::Role role;
    QString action;
  };
  const auto controls = [](QAccessibleInterface* row) {
    std::vector<Control> found;
    for (int at = 0; at < row->childCount(); ++at) {
      QAccessibleInterface* control = row->child(at);
      EXPECT_EQ(control->parent(), row);
      EXPECT_EQ(row->indexOfChild(control), at);
      found.push_back({control->text(QAccessible::Name), control->role(),
                       control->actionInterface() != nullptr ? control->actionInterface()->actionNames().join(",")
                                                             : QString()});
    }
    return found;
  };
  const std::vector<Control> firstControls = controls(first);
  ASSERT_EQ(firstControls.size(), 4u);
  EXPECT_EQ(firstControls[0].name, "Select");
  EXPECT_EQ(firstControls[0].role, QAccessible::CheckBox);
  EXPECT_EQ(firstControls[0].action, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(firstControls[1].name, "Keep this");
  EXPECT_EQ(firstControls[1].role, QAccessible::Button);
  EXPECT_EQ(firstControls[1].action, QAccessibleActionInterface::pressAction());
  EXPECT_EQ(firstControls[2].name, "Drop");
  EXPECT_EQ(firstControls[3].name, "Quit");
  // The second row shows no quit button; the header row no control.
  EXPECT_EQ(controls(list->child(1)).size(), 3u);
  EXPECT_EQ(list->child(2)->childCount(), 0);
  EXPECT_FALSE(first->child(0)->state().checked);
  EXPECT_TRUE(list->child(1)->child(0)->state().checked);
  EXPECT_TRUE(list->child(1)->child(0)->state().checkable);

  // The action works the control as a click does.
  first->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  list->child(1)->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(delegate->triggered, (std::vector<std::pair<int, int>>{{0, Id::keep}, {1, Id::checkBox}}));

  // In Turkish, the names follow.
  delegate->shownLanguage = vorn::VornLanguage::tr;
  EXPECT_EQ(first->child(0)->text(QAccessible::Name), "Seç");
  EXPECT_EQ(first->child(2)->text(QAccessible::Name), "Bırak");
  EXPECT_EQ(first->child(3)->text(QAccessible::Name), "Kapat");

  // The focused control is the list's focus child, and states its focus.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  view->setFocus(Qt::TabFocusReason);
  QTest::keyClick(view, Qt::Key_Right);
  QAccessibleInterface* focused = list->focusChild();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->text(QAccessible::Name), "Bunu tut");
  EXPECT_TRUE(focused->state().focused);
  EXPECT_FALSE(first->child(0)->state().focused);

  // A new model drops the rows' interfaces: none names a row that is gone.
  model->setStringList({"only"});
  EXPECT_EQ(list->childCount(), 1);
  EXPECT_EQ(list->child(0)->text(QAccessible::Name), "only");
}

TEST_F(RowActionDelegateTest, TheFocusedControlIsRingedInTheFocusColour) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  view->setFocus(Qt::TabFocusReason);
  QTest::keyClick(view, Qt::Key_Tab);  // the keep button of the first row
  const QImage image = view->viewport()->grab().toImage();
  const QColor ring = vorn::qColor(vorn::VornGlassTokens::focusRing);
  const auto ringed = [&](const QRectF& rect) {
    int count = 0;
    const QRect around = rect.toAlignedRect().adjusted(-4, -4, 4, 4);
    for (int y = around.top(); y <= around.bottom(); ++y) {
      for (int x = around.left(); x <= around.right(); ++x) {
        const QColor pixel = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
        count += std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                             std::abs(pixel.blue() - ring.blue()) <
                         24
                     ? 1
                     : 0;
      }
    }
    return count;
  };
  EXPECT_GT(ringed(SampleDelegate::keepIn(rowRect(0))), 60);
  EXPECT_EQ(ringed(SampleDelegate::dropIn(rowRect(0))), 0);
  EXPECT_EQ(ringed(SampleDelegate::keepIn(rowRect(1))), 0);
  // Without the focus, no ring.
  before->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  const QImage unfocused = view->viewport()->grab().toImage();
  EXPECT_NE(unfocused, image);
}

// A list made anew (a removal, an undo, a new scan, another folder) keeps
// the keyboard's place: the same item where it is still listed, else the row
// that took its place; another list starts at its top, or on the way up at
// the folder the item lay in. The ring stands on the row itself, whatever
// control had it: Space is the preview's (not a control's), Delete asks for
// the Trash, and the arrows keep it on the rows. A list the keys never
// entered gets no current row.
TEST_F(RowActionDelegateTest, AListMadeAnewKeepsTheKeyboardsPlaceOnTheRowItself) {
  using Id = SampleDelegate::Id;
  using Clicks = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    QStringList before;
    int current;  // -1: the keys never came into the list
    int control;
    QStringList after;
    bool anotherList;
    std::optional<QString> expected;  // the current row's text
  };
  const Case cases[] = {
      {"a removed row (its Trash pressed): the next takes its place", {"a", "b", "c", "d"}, 1, Id::drop,
       {"a", "c", "d"}, false, "c"},
      {"the last row removed: the one above it", {"a", "b", "x"}, 2, Id::drop, {"a", "b"}, false, "b"},
      {"rows put back above it (an undo): the same item", {"a", "d", "e"}, 1, Id::keep, {"a", "b", "c", "d", "e"},
       false, "d"},
      {"its own row put back (an undo): the same item", {"c", "d"}, 0, Id::drop, {"b", "c", "d"}, false, "c"},
      {"a check box had the keys", {"a", "b", "c"}, 1, Id::checkBox, {"a", "b", "c"}, false, "b"},
      {"another list starts at its top", {"x1", "x2", "x3", "x4"}, 3, Id::drop, {"s1", "s2"}, true, "s1"},
      {"on the way up: the folder the item lay in", {"sub/s1", "sub/s2"}, 1, Id::quit, {"x1", "sub", "x3", "x4"},
       true, "sub"},
      {"every row gone", {"a", "b"}, 0, Id::drop, {}, false, std::nullopt},
      {"never entered", {"a", "b", "c"}, -1, 0, {"a", "c"}, false, std::nullopt},
  };
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->setProperty(RowActionDelegate::listPlaceProperty, QByteArray("/list"));
    model->setStringList(c.before);
    view->setCurrentIndex({});
    if (c.current >= 0) {
      view->setFocus(Qt::TabFocusReason);
      delegate->focusTarget(model->index(c.current), c.control);
      ASSERT_EQ(delegate->focusedTarget(), c.control);
    } else {
      before->setFocus(Qt::OtherFocusReason);
    }
    ASSERT_EQ(view->currentIndex().row(), c.current);

    // The model names its new list while it makes its rows anew.
    const QMetaObject::Connection renaming =
        QObject::connect(model.get(), &QAbstractItemModel::modelAboutToBeReset, model.get(), [&] {
          if (c.anotherList) {
            model->setProperty(RowActionDelegate::listPlaceProperty, QByteArray("/list/elsewhere"));
          }
        });
    model->setStringList(c.after);
    QObject::disconnect(renaming);
    QCoreApplication::processEvents();

    if (!c.expected) {
      EXPECT_FALSE(view->currentIndex().isValid());
      continue;
    }
    EXPECT_EQ(view->currentIndex().data().toString(), *c.expected);
    EXPECT_EQ(delegate->focusedTarget(), RowActionDelegate::noTarget);
    EXPECT_FALSE(view->property(RowActionDelegate::controlHasFocusProperty).toBool());
    EXPECT_EQ(delegate->focusedItemPath(), "/list/" + c.expected->toStdString());
    // Space and Return work no control; Delete asks for the row's Trash.
    delegate->triggered.clear();
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(delegate->triggered.empty());
    const int row = view->currentIndex().row();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(delegate->triggered, (Clicks{{row, Id::drop}}));
    // The keys go on from there: End is the last row, not the first, and
    // the ring stays on the rows until Tab chooses a control.
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->currentIndex().row(), model->rowCount() - 1);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(delegate->focusedTarget(), RowActionDelegate::noTarget);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(delegate->focusedTarget(), Id::checkBox);
  }
}

}  // namespace
}  // namespace sorvik
