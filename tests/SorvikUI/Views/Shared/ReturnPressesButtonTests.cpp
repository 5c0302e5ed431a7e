#include "SorvikApp/Views/Shared/ReturnPressesButton.h"

#include "SorvikApp/ViewModels/Scheduler.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace sorvik {
namespace {

class ReturnPressesButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qtApplication();
    qApp->installEventFilter(&filter);
  }
  void TearDown() override { qApp->removeEventFilter(&filter); }

  // Shows `window`, gives `focus` the keys and presses `key` there.
  static void press(QWidget& window, QWidget& focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focus.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &focus);
    QTest::keyClick(&focus, key, modifiers);
  }

  ReturnPressesButton filter;
};

// Every kind of button the window shows, outside a dialog (the toolbar, a
// panel's header, a card): Return and Enter press it as Space does.
TEST_F(ReturnPressesButtonTest, ReturnAndEnterPressTheFocusedButtonOfTheWindow) {
  struct Case {
    const char* name;
    std::function<QAbstractButton*()> make;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"a push button, Return", [] { return new QPushButton(QStringLiteral("Scan")); }, Qt::Key_Return, Qt::NoModifier},
      {"a push button, Enter of the keypad", [] { return new QPushButton(QStringLiteral("Scan")); }, Qt::Key_Enter,
       Qt::KeypadModifier},
      {"a tool button", [] { return new QToolButton; }, Qt::Key_Return, Qt::NoModifier},
      {"a symbol button", [] { return new shellWidgets::SymbolButton("xmark", 12, Qt::white); }, Qt::Key_Return,
       Qt::NoModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit;
    QAbstractButton* button = c.make();
    button->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(field);
    row->addWidget(button);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    press(window, *button, c.key, c.modifiers);
    EXPECT_EQ(clicks.count(), 1);
    // A held key presses once.
    QTest::keyPress(button, c.key, c.modifiers);
    QKeyEvent repeated(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
    QApplication::sendEvent(button, &repeated);
    QTest::keyRelease(button, c.key, c.modifiers);
    EXPECT_EQ(clicks.count(), 2);
    // With Ctrl held, or in an edit field, the key is not the button's.
    QTest::keyClick(button, c.key, Qt::ControlModifier);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(clicks.count(), 2);
  }
}

// A check box keeps Qt's meaning (Return is the dialog's, Space toggles
// it); a disabled button takes no key.
TEST_F(ReturnPressesButtonTest, ACheckBoxAndADisabledButtonAreNotPressed) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* box = new QCheckBox(QStringLiteral("pip"));
  row->addWidget(box);
  press(window, *box, Qt::Key_Return);
  EXPECT_FALSE(box->isChecked());
  auto* button = new QPushButton(QStringLiteral("Clean"));
  row->addWidget(button);
  button->show();
  QSignalSpy clicks(button, &QAbstractButton::clicked);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  button->setEnabled(false);
  EXPECT_EQ(ReturnPressesButton::buttonPressedBy(key, button), nullptr);
  button->setEnabled(true);
  EXPECT_EQ(ReturnPressesButton::buttonPressedBy(key, button), button);
}

// In a plain dialog (a sheet) the focused button is pressed, not the
// dialog's default; in a confirmation Return presses Cancel, the default,
// whatever button has the focus.
TEST_F(ReturnPressesButtonTest, AConfirmationTakesReturnAsCancelWhereverTheFocusIs) {
  QDialog sheet;
  auto* row = new QHBoxLayout(&sheet);
  auto* done = new QPushButton(QStringLiteral("Done"));
  done->setDefault(true);
  auto* reveal = new shellWidgets::SymbolButton("folder", 12, Qt::white);
  reveal->setFocusPolicy(Qt::StrongFocus);
  row->addWidget(done);
  row->addWidget(reveal);
  QSignalSpy doneClicks(done, &QAbstractButton::clicked);
  QSignalSpy revealClicks(reveal, &QAbstractButton::clicked);
  press(sheet, *reveal, Qt::Key_Return);
  EXPECT_EQ(revealClicks.count(), 1);
  EXPECT_EQ(doneClicks.count(), 0);
  sheet.hide();

  QtScheduler scheduler(qApp);
  QWidget window;
  window.resize(400, 300);
  window.show();
  ConfirmationDialog dialog(scheduler, &window);
  dialog.present(QStringLiteral("request-1"), QStringLiteral("Move to Trash?"), QStringLiteral("a.txt"),
                 QStringLiteral("Move 1 Item to Trash"), QStringLiteral("Cancel"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QSignalSpy confirmed(&dialog, &ConfirmationDialog::confirmed);
  QSignalSpy cancelled(&dialog, &ConfirmationDialog::cancelled);
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.confirmButton()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), dialog.confirmButton());
  QTest::keyClick(dialog.confirmButton(), Qt::Key_Return);
  EXPECT_EQ(confirmed.count(), 0);
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace sorvik
