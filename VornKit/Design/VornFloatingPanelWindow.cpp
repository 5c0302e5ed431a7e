/*
 * Puts the panel rules on a real frameless window that holds one content widget at a time. An
 * event filter on the panel and its content sends left-button events through handleMouse to the
 * drag tracker, whose Outcome becomes window moves, cursor changes and signals. Closing by toggle,
 * hidePanel, Escape or lost activation runs through dismiss, which ends a drag before hiding. The
 * tracker is shared by these paths, so whatever resets it must pass the result to applyCursor, or
 * the closed hand stays on.
 */
#include "VornKit/Design/VornFloatingPanelWindow.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace vorn {
namespace {

// A press on one of these, or inside one, is the control's own drag.
bool tracksDragItself(QWidget* widget) {
  // Parents are searched too, because a press often lands on an inner widget, such as the viewport
  // of a text edit. Scroll bars are covered by QAbstractSlider.
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
        widget->property(VornFloatingPanelWindow::tracksDragProperty).toBool()) {
      return true;
    }
    if (widget->isWindow()) {
      break;
    }
  }
  return false;
}

std::vector<VornPanelScreen> screens() {
  std::vector<VornPanelScreen> result;
  for (const QScreen* screen : QGuiApplication::screens()) {
    result.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
  }
  return result;
}

// An index into the same Qt list that screens() copies in order, so the two have to keep matching.
std::optional<size_t> mainScreenIndex() {
  const QList<QScreen*> all = QGuiApplication::screens();
  const qsizetype index = all.indexOf(QGuiApplication::primaryScreen());
  return index < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(index));
}

}  // namespace

VornFloatingPanelWindow::VornFloatingPanelWindow(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      size_(size),
      dismissOnResignKey_(dismissOnResignKey),
      onDismiss_(std::move(onDismiss)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(size_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The panel filters itself as well: presses on its bare background can drag it, and widgets
  // added to it directly are noticed.
  installEventFilter(this);
}

void VornFloatingPanelWindow::show(bool centredOnActiveScreen, std::optional<QRect> anchor, QWidget* content) {
  if (content != content_) {
    if (content_ != nullptr) {
      // Out of sight at once, deleted once its events are done: the call
      // may come from one of its own buttons.
      layout()->removeWidget(content_);
      content_->hide();
      content_->deleteLater();
    }
    content_ = content;
    if (content_ != nullptr) {
      // The layout makes the panel the content's parent, so the panel owns it from here on.
      layout()->addWidget(content_);
      watch(content_);
    }
  }
  if (content_ != nullptr) {
    content_->show();
  }
  setFixedSize(size_);
  const std::optional<QRectF> anchorF = anchor ? std::optional<QRectF>(QRectF(*anchor)) : std::nullopt;
  // With neither an anchor nor centring there is no origin, and the panel reopens where it last
  // stood.
  if (const auto origin = panelOriginForShow(anchorF, centredOnActiveScreen, screens(), QPointF(QCursor::pos()),
                                             mainScreenIndex(), QSizeF(size_))) {
    move(origin->toPoint());
  }
  QWidget::show();
  raise();
  activateWindow();
}

void VornFloatingPanelWindow::toggle(bool centredOnActiveScreen, std::optional<QRect> anchor,
                                     const std::function<QWidget*()>& content) {
  // The factory runs only when the panel opens, so closing builds no content. An empty factory
  // opens the panel with its old content removed.
  if (isVisible()) {
    dismiss(CloseReason::toggle);
    return;
  }
  show(centredOnActiveScreen, anchor, content ? content() : nullptr);
}

void VornFloatingPanelWindow::hidePanel() { dismiss(CloseReason::hide); }

void VornFloatingPanelWindow::dismiss(CloseReason reason) {
  // Reset comes first, so a drag cut short gives its cursor back and dragCancelled is emitted
  // before dismissed. The callback runs last, after the signal.
  applyCursor(drag_.reset(true));
  hide();
  Q_EMIT dismissed(reason);
  if (onDismiss_) {
    onDismiss_();
  }
}

// Qt stacks override cursors, so each push needs exactly one restore; the tracker's cursorPushed_
// keeps them paired. Of the events, only a cancellation is reported here, as handleMouse reports
// the others once the window has moved.
void VornFloatingPanelWindow::applyCursor(const VornPanelDragTracker::Outcome& outcome) {
  if (outcome.pushCursor) {
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
  }
  if (outcome.popCursor) {
    QGuiApplication::restoreOverrideCursor();
  }
  for (const VornPanelDragTracker::Event event : outcome.events) {
    if (event == VornPanelDragTracker::Event::cancelled) {
      Q_EMIT dragCancelled();
    }
  }
}

void VornFloatingPanelWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Reset here so that dragCancelled precedes escapePressed. The reset inside dismiss then finds
    // the tracker idle and does not report it twice.
    applyCursor(drag_.reset(true));
    Q_EMIT escapePressed();
    dismiss(CloseReason::escapePressed);
    return;
  }
  QWidget::keyPressEvent(event);
}

void VornFloatingPanelWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // A drag ends on lost activation even where the panel itself stays open.
    applyCursor(drag_.reset(true));
    if (dismissOnResignKey_ && isVisible()) {
      dismiss(CloseReason::resignKey);
    }
  }
}

void VornFloatingPanelWindow::watch(QWidget* widget) {
  // Watching a widget again is harmless: Qt moves an already installed filter to the front instead
  // of running it twice.
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
}

bool VornFloatingPanelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
    // Content that grows after it was shown is a handle too, down to what
    // an added widget already holds.
    if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != nullptr && child->isWidgetType()) {
      watch(static_cast<QWidget*>(child));
    }
    return false;
  }
  // A descendant that is a window of its own, such as a popup, may carry the filter too, but its
  // mouse events must not move the panel.
  if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() == this) {
    return handleMouse(widget, event);
  }
  return false;
}

bool VornFloatingPanelWindow::handleMouse(QWidget* target, QEvent* event) {
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  // Moves report no button (0) and left presses and releases report 1, so both pass this test.
  // Anything involving another button goes to the content untouched.
  if (mouse == nullptr || mouse->button() > Qt::LeftButton || (mouse->buttons() & ~Qt::LeftButton) != 0) {
    return false;
  }
  // Global, because the panel moves under the pointer and local coordinates would shift with it.
  const QPointF pointer = mouse->globalPosition();
  VornPanelDragTracker::Outcome outcome;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      outcome = drag_.mouseDown(tracksDragItself(target), pointer, QPointF(pos()));
      break;
    case QEvent::MouseMove:
      outcome = drag_.mouseDragged(pointer);
      break;
    case QEvent::MouseButtonRelease:
      outcome = drag_.mouseUp();
      break;
    default:
      return false;
  }
  applyCursor(outcome);
  if (outcome.moveTo) {
    move(outcome.moveTo->toPoint());
    // Emitted after the first move, so the geometry sent with dragBegan already includes the
    // distance that crossed the threshold.
    if (std::ranges::find(outcome.events, VornPanelDragTracker::Event::began) != outcome.events.end()) {
      Q_EMIT dragBegan(frameGeometry());
    }
    Q_EMIT dragMoved(pos());
  }
  if (outcome.synthesiseFarAwayRelease) {
    // The control pressed at the start of the drag lets go without a
    // click: it gets its release where nothing of the panel lies. (The
    // tracker is idle again, so this release passes the filter.)
    const QPointF farAway(-10000, -10000);
    QMouseEvent release(QEvent::MouseButtonRelease, target->mapFrom(this, farAway), farAway, mapToGlobal(farAway),
                        Qt::LeftButton, Qt::NoButton, mouse->modifiers(), mouse->pointingDevice());
    release.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(target, &release);
  }
  for (const VornPanelDragTracker::Event each : outcome.events) {
    if (each == VornPanelDragTracker::Event::ended) {
      Q_EMIT dragEnded(pos());
    }
  }
  // The real release after a drag never reaches the content.
  return !outcome.forward;
}

}  // namespace vorn

#include "moc_VornFloatingPanelWindow.cpp"
