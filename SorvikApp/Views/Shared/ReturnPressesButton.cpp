#include "SorvikApp/Views/Shared/ReturnPressesButton.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace sorvik {

ReturnPressesButton::ReturnPressesButton(QObject* parent) : QObject(parent) {}

QWidget* ReturnPressesButton::buttonPressedBy(const QKeyEvent& event, QWidget* focus) {
  if (focus == nullptr || (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) ||
      (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    return nullptr;
  }
  if (const auto* confirmation = qobject_cast<const ConfirmationDialog*>(focus->window())) {
    QPushButton* cancel = confirmation->cancelButton();
    return cancel != nullptr && cancel->isEnabled() ? cancel : nullptr;
  }
  auto* button = qobject_cast<QAbstractButton*>(focus);
  if (button == nullptr || !button->isEnabled() || qobject_cast<QCheckBox*>(button) != nullptr ||
      qobject_cast<QRadioButton*>(button) != nullptr) {
    return nullptr;
  }
  return button;
}

bool ReturnPressesButton::eventFilter(QObject* watched, QEvent* event) {
  // As an application filter it sees the events posted from workers too,
  // which their senders release under the event's own address.
  threadHandOff::acquired(event);
  if (event->type() != QEvent::KeyPress) {
    return false;
  }
  // The key as it reaches the widget with the focus, not as it travels on
  // to its parents after that widget left it.
  QWidget* focus = QApplication::focusWidget();
  if (watched != focus) {
    return false;
  }
  const auto& key = *static_cast<QKeyEvent*>(event);
  auto* button = qobject_cast<QAbstractButton*>(buttonPressedBy(key, focus));
  if (button == nullptr) {
    return false;
  }
  if (!key.isAutoRepeat()) {
    button->click();
  }
  return true;
}

}  // namespace sorvik
