#pragma once
// Return and Enter press the focused button, as Space does, wherever it
// stands (the toolbar, a panel's header, a card, a sheet): Qt presses a
// button on Return only in a dialog, and only a push button. In a
// confirmation (ConfirmationDialog) they press its default, Cancel, whatever
// button has the focus there: a key never confirms what only a deliberate
// press may. A check box or a radio button is left to Qt (Return there is
// the dialog's). A held key presses once. Installed once on the
// application; GUI thread only.

#include <QObject>

class QKeyEvent;
class QWidget;

namespace sorvik {

class ReturnPressesButton : public QObject {
 public:
  explicit ReturnPressesButton(QObject* parent = nullptr);

  // The button a press of `event` on `focus` (the widget with the keys)
  // presses; null where the key keeps its own meaning.
  static QWidget* buttonPressedBy(const QKeyEvent& event, QWidget* focus);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sorvik
