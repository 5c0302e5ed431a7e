#include "SorvikApp/Views/Shared/FocusPlace.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Design/VornFocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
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

void chainInOrder(const std::vector<QWidget*>& parts) {
  QWidget* window = nullptr;
  for (QWidget* part : parts) {
    if (part != nullptr) {
      window = part->window();
      break;
    }
  }
  if (window == nullptr) {
    return;
  }
  std::vector<QWidget*> controls;
  for (QWidget* part : parts) {
    if (part == nullptr) {
      continue;
    }
    for (QWidget* next = window;;) {
      // A widget that hands its focus to another (a compound one) has its
      // place through that one.
      if ((next == part || part->isAncestorOf(next)) && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
          next->focusProxy() == nullptr) {
        controls.push_back(next);
      }
      next = next->nextInFocusChain();
      if (next == window) {
        break;
      }
    }
  }
  // Qt judges "already after" by walking back from the second control over
  // everything that takes no focus, the window included, round the end of
  // the chain: the window's last control then counts as before its first,
  // and the move is left out. The order must hold from the window's start
  // (a widget made apart joins another window's chain in that order), so
  // the window stops that walk while the controls are chained.
  const Qt::FocusPolicy windowPolicy = window->focusPolicy();
  const bool stopAtWindow = windowPolicy == Qt::NoFocus && window->focusProxy() == nullptr;
  if (stopAtWindow) {
    window->setFocusPolicy(Qt::TabFocus);
  }
  for (size_t at = 1; at < controls.size(); ++at) {
    QWidget::setTabOrder(controls[at - 1], controls[at]);
  }
  if (stopAtWindow) {
    window->setFocusPolicy(windowPolicy);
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

KeysInStack::KeysInStack(QStackedWidget& stack) : stack_(&stack), before_(QApplication::focusWidget()) {
  held_ = before_ != nullptr && stack.isAncestorOf(before_);
}

namespace {

// The list of `page`, else its first control, else the page itself where it
// takes the keys: shown or to be shown with it (a widget added to a page on
// show is shown a turn later).
QWidget* placeInPage(QWidget& page) {
  const auto canTake = [&page](const QWidget& widget) {
    return widget.isVisibleTo(&page) && widget.isEnabled() &&
           (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.focusProxy() == nullptr;
  };
  QWidget* control = nullptr;
  for (QWidget* next = page.nextInFocusChain(); next != &page; next = next->nextInFocusChain()) {
    if (!page.isAncestorOf(next) || !canTake(*next)) {
      continue;
    }
    if (qobject_cast<QAbstractItemView*>(next) != nullptr) {
      return next;
    }
    if (control == nullptr) {
      control = next;
    }
  }
  if (control != nullptr) {
    return control;
  }
  return (page.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && page.isEnabled() ? &page : nullptr;
}

}  // namespace

KeysInStack::~KeysInStack() {
  if (!held_ || stack_ == nullptr || !stack_->isVisible()) {
    return;
  }
  QWidget* page = stack_->currentWidget();
  const QWidget* focused = QApplication::focusWidget();
  // Still where they were: the page did not change under them. Moved on by
  // Qt as what held them went (to whatever came next in the chain): placed
  // anew.
  if (page == nullptr || (focused != nullptr && focused == before_ && (focused == page || page->isAncestorOf(focused)))) {
    return;
  }
  QWidget* place = placeInPage(*page);
  if (place == nullptr) {
    return;
  }
  if (place->isVisible()) {
    place->setFocus(movedFocusReason());
    return;
  }
  // Shown in the next turn: the keys go once it is, unless the user put
  // them elsewhere meanwhile.
  QTimer::singleShot(0, place, [place, stack = stack_] {
    const QWidget* now = QApplication::focusWidget();
    if (stack != nullptr && (now == nullptr || !now->isVisible() || stack->isAncestorOf(now)) && place->isVisible()) {
      place->setFocus(movedFocusReason());
    }
  });
}

void takesKeysWhileBusy(QWidget& card) { card.setFocusPolicy(Qt::TabFocus); }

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
