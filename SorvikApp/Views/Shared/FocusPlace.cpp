#include "SorvikApp/Views/Shared/FocusPlace.h"

#include "VornKit/Design/VornFocusRing.h"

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

}  // namespace sorvik::focusPlace
