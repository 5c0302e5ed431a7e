/*
 * Lets a header widget stand in for a title bar by filtering the mouse events it receives. A left
 * press on empty background arms pressed_, a move far enough from pressAt_ hands the window to
 * startMove, and a double click runs the action held in doubleClick_. isEmptyBackground() decides
 * for both gestures where they may begin.
 */
#include "VornKit/Design/VornTitlebarHeader.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Platform/DesktopTitlebarPreference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace vorn {

VornTitlebarHeader::WindowActions VornTitlebarHeader::systemActions() {
  return {[](QWidget& window) {
            // A widget has no window handle until its native window exists; until then the move is
            // refused.
            QWindow* handle = window.windowHandle();
            return handle != nullptr && handle->startSystemMove();
          },
          [](QWidget& window) {
            if (window.isMaximized()) {
              window.showNormal();
            } else {
              window.showMaximized();
            }
          },
          [](QWidget& window) { window.showMinimized(); }};
}

std::function<std::string()> VornTitlebarHeader::defaultPreferenceReader() {
  return [] { return desktopTitlebar::readDoubleClickPreference(); };
}

VornTitlebarHeader::VornTitlebarHeader(QWidget& header, std::function<std::string()> readPreference,
                                       WindowActions actions)
    : QObject(&header), header_(header), actions_(std::move(actions)) {
  header_.installEventFilter(this);
  backgroundWork::run<std::string>(this, std::move(readPreference), [this](std::string preference) {
    // Both fields are set before the signal, so a slot on preferenceRead() sees the new action.
    doubleClick_ = titlebarDoubleClickAction(preference);
    hasPreference_ = true;
    Q_EMIT preferenceRead();
  });
}

bool VornTitlebarHeader::isEmptyBackground(QPoint position) const {
  // Outside the header childAt() finds nothing, which the loop below would pass as empty
  // background.
  if (!header_.rect().contains(position)) {
    return false;
  }
  // childAt() returns the innermost child, so the walk climbs towards the header: a label inside a
  // button counts as the button. The cursor must be set on the widget itself, since cursor() also
  // reports one inherited from a parent.
  for (QWidget* widget = header_.childAt(position); widget != nullptr && widget != &header_;
       widget = widget->parentWidget()) {
    // Buttons, fields and anything drawn as clickable keep their clicks.
    if (qobject_cast<QAbstractButton*>(widget) != nullptr || widget->focusPolicy() != Qt::NoFocus ||
        (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor)) {
      return false;
    }
  }
  return true;
}

bool VornTitlebarHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &header_) {
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressed_ = mouse->button() == Qt::LeftButton && isEmptyBackground(mouse->position().toPoint());
      pressAt_ = mouse->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The distance is the sum of both axes: with a drag distance of 10, 6 across and 4 down
      // starts the move, 5 and 4 does not.
      if (pressed_ && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed first, so one press starts at most one move; the window system may keep the
        // release that would have cleared it.
        pressed_ = false;
        if (QWidget* window = header_.window(); window != nullptr && actions_.startMove) {
          actions_.startMove(*window);
        }
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      pressed_ = false;
      return false;
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressed_ = false;
      if (mouse->button() != Qt::LeftButton || !isEmptyBackground(mouse->position().toPoint())) {
        return false;
      }
      QWidget* window = header_.window();
      if (window == nullptr) {
        return false;
      }
      switch (doubleClick_) {
        case VornTitlebarDoubleClick::zoom:
          if (actions_.zoom) {
            actions_.zoom(*window);
          }
          break;
        case VornTitlebarDoubleClick::minimize:
          if (actions_.minimize) {
            actions_.minimize(*window);
          }
          break;
        case VornTitlebarDoubleClick::none:
          break;
      }
      // Consumed even when the preference is to do nothing.
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vorn

#include "moc_VornTitlebarHeader.cpp"
