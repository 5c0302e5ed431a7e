#include "SorvikApp/App/SpaceKeyPreviewFilter.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace sorvik {

SpaceKeyPreviewFilter::SpaceKeyPreviewFilter(QObject* parent) : QObject(parent) {}

bool SpaceKeyPreviewFilter::isTextInput(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool SpaceKeyPreviewFilter::offersToHook(const QKeyEvent& event, const QWidget* focus) {
  if (isTextInput(focus)) {
    return false;
  }
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    return false;
  }
  return event.key() == Qt::Key_Space;
}

bool SpaceKeyPreviewFilter::eventFilter(QObject* watched, QEvent* event) {
  // As an application filter this sees every event before its receiver,
  // also those posted from worker threads (the workspace's way back), which
  // their senders release under the event's own address.
  threadHandOff::acquired(event);
  if (event->type() != QEvent::KeyPress || !hook_) {
    return QObject::eventFilter(watched, event);
  }
  if (!offersToHook(*static_cast<QKeyEvent*>(event), QApplication::focusWidget())) {
    return false;
  }
  return hook_();
}

SpaceKeyPreviewFilter::Hook makeSpacePreviewHook(QObject* guard, SpacePreviewTarget* target) {
  return [guard = QPointer<QObject>(guard), target] {
    if (!guard || target == nullptr) {
      return false;
    }
    if (target->isFullScreenOverlayShown()) {
      return false;
    }
    target->toggleQuickLookForFocusedItem();
    return true;
  };
}

}  // namespace sorvik
