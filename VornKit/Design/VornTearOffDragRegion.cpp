/*
 * Turns raw mouse events into tear-off signals. Press, move and release hand their screen position
 * to tracker_, and the outcome of a move or release goes through apply(), which sets the
 * application's override cursor and emits the signals. cursorPushed_ records whether this region
 * has an override in place, so that apply() and the destructor take back only the one it set.
 */
#include "VornKit/Design/VornTearOffDragRegion.h"

#include "VornKit/Design/VornFloatingPanelWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>

namespace vorn {

VornTearOffDragRegion::VornTearOffDragRegion(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::OpenHandCursor);
  setProperty(VornFloatingPanelWindow::tracksDragProperty, true);
}

VornTearOffDragRegion::~VornTearOffDragRegion() {
  // Gone in the middle of a drag: the closed hand must not outlive it.
  if (cursorPushed_) {
    QGuiApplication::restoreOverrideCursor();
  }
}

void VornTearOffDragRegion::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  tracker_.mouseDown(event->globalPosition());
  event->accept();  // the region's own: no window or panel moves with it
}

void VornTearOffDragRegion::mouseMoveEvent(QMouseEvent* event) {
  if (!tracker_.isTracking()) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  // A region in no shown window evaluates nothing.
  const QWidget* host = window();
  // frameGeometry() is in screen coordinates, like globalPosition(), and includes the desktop's
  // frame.
  const std::optional<QRectF> frame =
      host->isVisible() ? std::optional<QRectF>(QRectF(host->frameGeometry())) : std::nullopt;
  apply(tracker_.mouseDragged(event->globalPosition(), frame));
  event->accept();
}

void VornTearOffDragRegion::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go of another button in mid-drag goes to QWidget and leaves the drag running.
  if (event->button() != Qt::LeftButton || !tracker_.isTracking()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  apply(tracker_.mouseUp(event->globalPosition()));
  event->accept();
}

void VornTearOffDragRegion::apply(const VornTearOffTracker::Outcome& outcome) {
  // Override cursors stack across the application, so a push needs exactly one pop. The cursor is
  // settled before any signal: a slot that opens a dialog does not run under the closed hand of a
  // finished drag.
  if (outcome.pushCursor && !cursorPushed_) {
    cursorPushed_ = true;
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
  }
  if (outcome.popCursor && cursorPushed_) {
    cursorPushed_ = false;
    QGuiApplication::restoreOverrideCursor();
  }
  for (const bool outside : outcome.outsideChanges) {
    Q_EMIT tearOffStateChanged(outside);
  }
  if (outcome.droppedAt) {
    Q_EMIT tearOffDropped(outcome.droppedAt->toPoint());
  }
}

}  // namespace vorn

#include "moc_VornTearOffDragRegion.cpp"
