#include "SorvikApp/Views/Shared/FocusPlace.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Design/VornFocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QWidget>

#include <vector>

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

QAbstractItemView* firstList(const QWidget& area) {
  const QWidget* start = &area;
  for (QWidget* next = start->nextInFocusChain(); next != nullptr && next != start; next = next->nextInFocusChain()) {
    auto* list = qobject_cast<QAbstractItemView*>(next);
    if (list != nullptr && area.isAncestorOf(list) && takesFocus(*list)) {
      return list;
    }
  }
  return nullptr;
}

void placeKeysAfter(QWidget& anchor, const QWidget& area) {
  std::vector<QWidget*> controls;
  const QWidget* start = anchor.window();
  for (QWidget* next = start->nextInFocusChain(); next != nullptr && next != start; next = next->nextInFocusChain()) {
    if (area.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      controls.push_back(next);
    }
  }
  QWidget* previous = &anchor;
  for (QWidget* control : controls) {
    QWidget::setTabOrder(previous, control);
    previous = control;
  }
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

GoneControlKeeper::GoneControlKeeper(QWidget& window) : QObject(&window), window_(window) {
  connect(qApp, &QApplication::focusChanged, this, &GoneControlKeeper::focusChanged);
  qApp->installEventFilter(this);
}

GoneControlKeeper::~GoneControlKeeper() {
  forget();
  qApp->removeEventFilter(this);
}

void GoneControlKeeper::forget() {
  if (waiting_ != nullptr) {
    waiting_->removeEventFilter(this);
  }
  waiting_ = nullptr;
}

void GoneControlKeeper::focusChanged(QWidget* old, QWidget* now) {
  if (old == nullptr || old == now || !window_.isAncestorOf(old) || (old->isEnabled() && old->isVisible())) {
    return;
  }
  // The window itself going (closed, hidden) takes every widget's keys:
  // Qt gives them back to its focus widget when it comes back.
  if (!window_.isVisible()) {
    return;
  }
  // What held the keys meanwhile going too (the note that took an emptied
  // list's place, as the list comes back) leaves them to the first.
  if (waiting_ != nullptr) {
    return;
  }
  waiting_ = old;
  waiting_->installEventFilter(this);
}

void GoneControlKeeper::giveBack() {
  QWidget* control = waiting_;
  // Shown or enabled, it may still lie in a page not shown, or be disabled.
  if (!control->isVisible() || !control->isEnabled() || (control->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) {
    return;
  }
  forget();
  if (window_.isActiveWindow() && !control->hasFocus()) {
    control->setFocus(movedFocusReason());
  }
}

bool GoneControlKeeper::eventFilter(QObject* watched, QEvent* event) {
  // As an application filter it sees the events posted from workers too,
  // which their senders release under the event's own address.
  threadHandOff::acquired(event);
  switch (event->type()) {
    case QEvent::KeyPress:
      // The user moves on: the keys are theirs to place. A shortcut does
      // not move them (an undo brings the rows of a list back).
      if (waiting_ != nullptr && event->spontaneous() &&
          (static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
              0) {
        forget();
      }
      break;
    case QEvent::MouseButtonPress:
      if (waiting_ != nullptr && event->spontaneous()) {
        forget();
      }
      break;
    case QEvent::EnabledChange:
    case QEvent::Show:
      if (watched == waiting_) {
        giveBack();
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace sorvik::focusPlace
