#include "SorvikApp/Views/Shared/FocusPlace.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Design/VornFocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QWidget>

namespace sorvik::focusPlace {

bool takesFocus(const QWidget& widget) {
  return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
         widget.focusProxy() == nullptr;
}

QWidget* firstControl(const QWidget& area) {
  // The chain runs through the whole window: the first of `area`'s own.
  const QWidget* start = &area;
  for (QWidget* next = start->nextInFocusChain(); next != nullptr && next != start; next = next->nextInFocusChain()) {
    if (area.isAncestorOf(next) && takesFocus(*next)) {
      return next;
    }
  }
  return nullptr;
}

QWidget* replacement(const QWidget* before, QWidget* area) {
  if (before != nullptr) {
    for (const QWidget* lying = before; lying->parentWidget() != nullptr; lying = lying->parentWidget()) {
      const auto* stack = qobject_cast<const QStackedWidget*>(lying->parentWidget());
      QWidget* shown = stack != nullptr ? stack->currentWidget() : nullptr;
      if (shown == nullptr || shown == lying || !stack->isVisible()) {
        continue;
      }
      if (QWidget* control = firstControl(*shown)) {
        return control;
      }
      return shown;
    }
  }
  if (area == nullptr) {
    return nullptr;
  }
  QWidget* control = firstControl(*area);
  return control != nullptr ? control : area;
}

Qt::FocusReason movedFocusReason() {
  return vorn::VornFocusRingTracker::showsRings() ? Qt::OtherFocusReason : Qt::MouseFocusReason;
}

DisabledControlKeeper::DisabledControlKeeper(QWidget& window) : QObject(&window), window_(window) {
  connect(qApp, &QApplication::focusChanged, this, &DisabledControlKeeper::focusChanged);
  qApp->installEventFilter(this);
}

DisabledControlKeeper::~DisabledControlKeeper() {
  forget();
  qApp->removeEventFilter(this);
}

void DisabledControlKeeper::forget() {
  if (waiting_ != nullptr) {
    waiting_->removeEventFilter(this);
  }
  waiting_ = nullptr;
}

void DisabledControlKeeper::focusChanged(QWidget* old, QWidget* now) {
  if (old == nullptr || now == nullptr || old->isEnabled() || !old->isVisible() || !window_.isAncestorOf(old)) {
    return;
  }
  forget();
  waiting_ = old;
  waiting_->installEventFilter(this);
}

bool DisabledControlKeeper::eventFilter(QObject* watched, QEvent* event) {
  // As an application filter it sees the events posted from workers too,
  // which their senders release under the event's own address.
  threadHandOff::acquired(event);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
      // The user moves on: the keys are theirs to place.
      if (waiting_ != nullptr && event->spontaneous()) {
        forget();
      }
      break;
    case QEvent::EnabledChange:
      if (watched == waiting_ && waiting_->isEnabled()) {
        QWidget* control = waiting_;
        forget();
        if (control->isVisible() && window_.isActiveWindow() && !control->hasFocus()) {
          control->setFocus(movedFocusReason());
        }
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace sorvik::focusPlace
