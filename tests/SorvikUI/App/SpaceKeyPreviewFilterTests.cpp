#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

class FakePreviewTarget : public QObject, public SpacePreviewTarget {
 public:
  bool isFullScreenOverlayShown() const override { return overlay; }
  void toggleQuickLookForFocusedItem() override { ++toggles; }
  void toggleQuickLook(const std::string& path) override { rowPreviews.push_back(path); }
  // Previews of either kind.
  int previews() const { return toggles + static_cast<int>(rowPreviews.size()); }
  bool overlay = false;
  int toggles = 0;
  std::vector<std::string> rowPreviews;
};

// A list's rows as files in "/files", but for "c", a row that shows none
// (a heading); no row holds a control.
class FileRows : public RowActionDelegate {
 public:
  explicit FileRows(QObject* parent) : RowActionDelegate({}, parent) {}

 protected:
  vorn::VornLanguage language() const override { return vorn::VornLanguage::en; }
  std::vector<Target> targets(const QRect&, const QModelIndex&) const override { return {}; }
  void paintRow(QPainter&, const QStyleOptionViewItem&, const QModelIndex&) const override {}
  bool trigger(int, int) override { return false; }
  std::optional<std::string> itemPath(const QModelIndex& index) const override {
    const QString name = index.data().toString();
    if (name == QStringLiteral("c")) {
      return std::nullopt;
    }
    return "/files/" + name.toStdString();
  }
};

// Counts the presses of one key that reach a widget after the application's
// filters (QTest presses the modifier keys too: those are not counted).
class KeyRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key) {
      ++presses;
    }
    return false;
  }
  int key = Qt::Key_Space;
  int presses = 0;
};

class SpaceKeyPreviewFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sorvik::testing::qtApplication();
    window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    list = new QListView;
    list->setModel(new QStringListModel({"a.png", "b.txt", "c"}, list));
    (new FileRows(list))->install(*list);
    list->setCurrentIndex(list->model()->index(0, 0));
    field = new QLineEdit;
    button = new QPushButton("Scan");
    checkBox = new QCheckBox("Include build folders");
    // A disk map: a painted widget that says it previews on Space.
    map = new QWidget;
    map->setFocusPolicy(Qt::StrongFocus);
    map->setProperty(SpaceKeyPreviewFilter::previewsOnSpaceProperty, true);
    plain = new QWidget;
    plain->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* widget : {static_cast<QWidget*>(list), static_cast<QWidget*>(field), static_cast<QWidget*>(button),
                            static_cast<QWidget*>(checkBox), map, plain}) {
      layout->addWidget(widget);
    }
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->installEventFilter(&listKeys);
    field->installEventFilter(&fieldKeys);
    qApp->installEventFilter(&filter);
  }
  void TearDown() override {
    qApp->removeEventFilter(&filter);
    window.reset();
  }

  std::unique_ptr<QWidget> window;
  QListView* list = nullptr;
  QLineEdit* field = nullptr;
  QPushButton* button = nullptr;
  QCheckBox* checkBox = nullptr;
  QWidget* map = nullptr;
  QWidget* plain = nullptr;
  KeyRecorder listKeys;
  KeyRecorder fieldKeys;
  SpaceKeyPreviewFilter filter;
};

TEST_F(SpaceKeyPreviewFilterTest, DecidesWhichKeyPressesPreview) {
  struct Case {
    const char* name;
    bool onList;  // else on the line edit
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool overlay;
    bool hookInstalled;
    bool previews;
  };
  const Case cases[] = {
      {"Space on a list row", true, Qt::Key_Space, Qt::NoModifier, false, true, true},
      {"Shift-Space counts as Space", true, Qt::Key_Space, Qt::ShiftModifier, false, true, true},
      {"Ctrl-Space is not ours", true, Qt::Key_Space, Qt::ControlModifier, false, true, false},
      {"Alt-Space is not ours", true, Qt::Key_Space, Qt::AltModifier, false, true, false},
      {"Meta-Space is not ours", true, Qt::Key_Space, Qt::MetaModifier, false, true, false},
      {"another key", true, Qt::Key_A, Qt::NoModifier, false, true, false},
      {"the scan overlay covers the window", true, Qt::Key_Space, Qt::NoModifier, true, true, false},
      {"before the window set a hook", true, Qt::Key_Space, Qt::NoModifier, false, false, false},
      {"Space typed into a text field", false, Qt::Key_Space, Qt::NoModifier, false, true, false},
      {"Shift-Space typed into a text field", false, Qt::Key_Space, Qt::ShiftModifier, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePreviewTarget workspace;
    workspace.overlay = c.overlay;
    filter.setHook(c.hookInstalled ? makeSpacePreviewHook(&workspace, &workspace) : SpaceKeyPreviewFilter::Hook());
    QWidget* target = c.onList ? static_cast<QWidget*>(list) : field;
    KeyRecorder& reached = c.onList ? listKeys : fieldKeys;
    target->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), target);
    field->clear();
    reached.presses = 0;
    reached.key = c.key;

    QTest::keyClick(target, c.key, c.modifiers);

    EXPECT_EQ(workspace.previews(), c.previews ? 1 : 0);
    // A preview swallows the key; anything else reaches the widget.
    EXPECT_EQ(reached.presses, c.previews ? 0 : 1);
    if (!c.onList && c.key == Qt::Key_Space && !(c.modifiers & Qt::ControlModifier)) {
      EXPECT_EQ(field->text(), " ");
    }
  }
}

// Space previews only where items are shown; a focused button is still
// pressed and a check box still toggled by it.
TEST_F(SpaceKeyPreviewFilterTest, SpaceKeepsItsMeaningOutsideItemViewsAndMaps) {
  FakePreviewTarget workspace;
  filter.setHook(makeSpacePreviewHook(&workspace, &workspace));
  QSignalSpy pressed(button, &QPushButton::clicked);

  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(pressed.count(), 1);
  checkBox->setFocus();
  QTest::keyClick(checkBox, Qt::Key_Space);
  EXPECT_TRUE(checkBox->isChecked());
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_Space);
  EXPECT_EQ(workspace.toggles, 0);

  map->setFocus();
  QTest::keyClick(map, Qt::Key_Space);
  EXPECT_EQ(workspace.previews(), 1);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(workspace.previews(), 2);

  // With nothing focused, Space is nobody's.
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  focused->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_EQ(workspace.previews(), 2);
}

// In a list, Space previews the row the keyboard is on, never an item the
// workspace chose before (the last one previewed, the one selected in a
// map); a row that shows no file previews nothing and keeps the key. In a
// map, the workspace chooses.
TEST_F(SpaceKeyPreviewFilterTest, SpaceInAListPreviewsTheRowTheKeyboardIsOn) {
  FakePreviewTarget workspace;
  filter.setHook(makeSpacePreviewHook(&workspace, &workspace));
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex().row(), 1);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(workspace.rowPreviews, std::vector<std::string>{"/files/b.txt"});
  EXPECT_EQ(listKeys.presses, 0);
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(workspace.rowPreviews, (std::vector<std::string>{"/files/b.txt", "/files/a.png"}));
  EXPECT_EQ(workspace.toggles, 0);

  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(workspace.previews(), 2);
  EXPECT_EQ(listKeys.presses, 1);

  map->setFocus();
  QTest::keyClick(map, Qt::Key_Space);
  EXPECT_EQ(workspace.toggles, 1);
}

// A list in a dialog (the file dialog's) or in a popup is not the
// workspace's: Space there is the dialog's.
TEST_F(SpaceKeyPreviewFilterTest, ListsOfDialogsAndPopupsDoNotPreview) {
  QDialog dialog;
  auto* dialogList = new QListView(&dialog);
  QWidget popup(nullptr, Qt::Popup);
  auto* popupList = new QListView(&popup);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_TRUE(SpaceKeyPreviewFilter::offersToHook(space, list));
  EXPECT_FALSE(SpaceKeyPreviewFilter::offersToHook(space, dialogList));
  EXPECT_FALSE(SpaceKeyPreviewFilter::offersToHook(space, popupList));
  EXPECT_FALSE(SpaceKeyPreviewFilter::offersToHook(space, nullptr));
}

// A painted control of a list row that has the keys (a check box, a
// button) takes Space as any control does; the row itself previews.
TEST_F(SpaceKeyPreviewFilterTest, APaintedRowControlWithTheFocusTakesSpace) {
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  list->setProperty(RowActionDelegate::controlHasFocusProperty, true);
  EXPECT_FALSE(SpaceKeyPreviewFilter::offersToHook(space, list));
  list->setProperty(RowActionDelegate::controlHasFocusProperty, false);
  EXPECT_TRUE(SpaceKeyPreviewFilter::offersToHook(space, list));
}

TEST_F(SpaceKeyPreviewFilterTest, AHookWhoseWorkspaceIsGoneLetsTheKeyPass) {
  auto workspace = std::make_unique<FakePreviewTarget>();
  filter.setHook(makeSpacePreviewHook(workspace.get(), workspace.get()));
  workspace.reset();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(listKeys.presses, 1);
}

}  // namespace
}  // namespace sorvik
