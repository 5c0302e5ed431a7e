#include "SorvikApp/App/SpaceKeyPreviewFilter.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace sorvik {

SpaceKeyPreviewFilter::SpaceKeyPreviewFilter(QObject* parent) : QObject(parent) {}

bool SpaceKeyPreviewFilter::previewsOnSpace(const QWidget* widget) {
  if (widget == nullptr) {
    return false;
  }
  if (qobject_cast<const QAbstractItemView*>(widget) == nullptr &&
      !widget->property(previewsOnSpaceProperty).toBool()) {
    return false;
  }
  // A painted control of the list's current row has the keys: Space is
  // that control's, as it is a button's.
  if (widget->property(RowActionDelegate::controlHasFocusProperty).toBool()) {
    return false;
  }
  // The list of an open combo box or completer is a popup, and a file
  // dialog's list belongs to the dialog: Space there is theirs.
  const QWidget* window = widget->window();
  return window->windowType() != Qt::Popup && qobject_cast<const QDialog*>(window) == nullptr;
}

bool SpaceKeyPreviewFilter::offersToHook(const QKeyEvent& event, const QWidget* focus) {
  if (!previewsOnSpace(focus)) {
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
  return hook_(QApplication::focusWidget());
}

SpaceKeyPreviewFilter::Hook makeSpacePreviewHook(QObject* guard, SpacePreviewTarget* target) {
  return [guard = QPointer<QObject>(guard), target](QWidget* focus) {
    if (!guard || target == nullptr) {
      return false;
    }
    if (target->isFullScreenOverlayShown()) {
      return false;
    }
    if (const auto* list = qobject_cast<const QAbstractItemView*>(focus)) {
      // The row the keyboard is on, never an item chosen elsewhere before.
      const auto* rows = qobject_cast<const RowActionDelegate*>(list->itemDelegate());
      const std::optional<std::string> path = rows != nullptr ? rows->focusedItemPath() : std::nullopt;
      if (!path) {
        return false;
      }
      target->toggleQuickLook(*path);
      return true;
    }
    target->toggleQuickLookForFocusedItem();
    return true;
  };
}

}  // namespace sorvik

#include "moc_SpaceKeyPreviewFilter.cpp"
