/*
 * Answers the application host's questions from a front-to-back order it keeps itself, since Qt
 * lists top-level windows without their stacking. Focus changes and makeKeyAndOrderFront() feed
 * noteActivated(); shownWindowsFrontToBack() joins that record with the windows shown at the
 * moment, and activateIgnoringOtherApps(), hasVisibleWindows() and orderedWindows() read the
 * result. Work for the GUI thread takes a path of its own: runOnMainThread() posts a QueuedWork
 * event to the host, and event() runs it or sets a timer for it.
 */
#include "VornKit/Design/VornQtApplicationHost.h"

#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vorn {
namespace {

// The widget a window belongs to, when the application is a widget one:
// a widget's state is changed through the widget, so that it follows.
QWidget* widgetOf(const QWindow& window) {
  // Under a plain QGuiApplication there are no widgets to search; the null answer makes the
  // callers act on the QWindow itself.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return nullptr;
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowHandle() == &window) {
      return widget;
    }
  }
  return nullptr;
}

bool isMinimizedWindow(const QWindow& window) { return window.windowStates().testFlag(Qt::WindowMinimized); }

bool takesFocus(const QWindow& window) { return !window.flags().testFlag(Qt::WindowDoesNotAcceptFocus); }

}  // namespace

// Carries the work and its delay across threads. Qt owns a posted event and deletes it after
// delivery, or together with its receiver, so work still waiting when the host goes is dropped
// unrun.
class VornQtApplicationHost::QueuedWork final : public QEvent {
 public:
  QueuedWork(std::chrono::milliseconds delayBy, std::function<void()> body)
      : QEvent(eventType()), delay(delayBy), work(std::move(body)) {}

  static QEvent::Type eventType() {
    // registerEventType() gives a new number at each call, so it is asked once. The static is set
    // up a single time even when two threads post their first work at the same moment.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  std::chrono::milliseconds delay;
  std::function<void()> work;
};

// What orderedWindows() hands out. The QWindow may be destroyed while a caller still holds this
// object, hence the QPointer: from then on canBecomeMain() and isMinimized() are false, isPanel()
// is true, and the two actions do nothing.
class VornQtApplicationHost::Window final : public VornApplicationWindow {
 public:
  Window(VornQtApplicationHost& host, QWindow* window) : host_(host), window_(window) {}

  bool canBecomeMain() const override { return window_ && VornQtApplicationHost::canBecomeMain(*window_); }
  bool isPanel() const override { return !window_ || VornQtApplicationHost::isPanel(*window_); }
  bool isMinimized() const override { return window_ && isMinimizedWindow(*window_); }

  void restoreFromMinimized() override {
    if (!window_) {
      return;
    }
    if (QWidget* widget = widgetOf(*window_)) {
      // Clears the minimised bit alone, so a window that was also maximised comes back maximised.
      widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    } else {
      window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    }
  }

  void makeKeyAndOrderFront() override {
    if (!window_) {
      return;
    }
    if (QWidget* widget = widgetOf(*window_)) {
      widget->show();
      widget->raise();
      widget->activateWindow();
    } else {
      window_->show();
      window_->raise();
      window_->requestActivate();
    }
    // The window system tells of the activation later, if at all: the
    // window is in front from now on.
    host_.noteActivated(window_);
  }

 private:
  VornQtApplicationHost& host_;
  QPointer<QWindow> window_;
};

VornQtApplicationHost::VornQtApplicationHost(QObject* parent) : QObject(parent) {
  // A window that took the focus before the host was made sends no further signal for it, so it is
  // entered by hand.
  if (QWindow* active = QGuiApplication::focusWindow()) {
    noteActivated(active);
  }
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    // Null means that the focus left the application. The order stays as it was, and the window
    // used last still counts as the front one.
    if (window != nullptr) {
      noteActivated(window);
    }
  });
}

VornQtApplicationHost::~VornQtApplicationHost() = default;

bool VornQtApplicationHost::isPanel(const QWindow& window) {
  switch (window.type()) {
    case Qt::Tool:
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Drawer:
      return true;
    default:
      break;
  }
  // The type alone does not settle it: a plain Qt::Window with either of these hints counts as a
  // panel too.
  return window.flags().testAnyFlags(Qt::BypassWindowManagerHint | Qt::X11BypassWindowManagerHint);
}

bool VornQtApplicationHost::canBecomeMain(const QWindow& window) {
  return window.type() == Qt::Window && takesFocus(window) && !isPanel(window);
}

void VornQtApplicationHost::setRegularActivationPolicy() {}

void VornQtApplicationHost::activateIgnoringOtherApps() {
  if (QGuiApplication::focusWindow() != nullptr) {
    return;
  }
  for (QWindow* window : shownWindowsFrontToBack()) {
    // Minimised windows are passed over here although hasVisibleWindows() counts them: when all
    // are minimised, no activation is asked for.
    if (!isPanel(*window) && takesFocus(*window) && !isMinimizedWindow(*window)) {
      window->requestActivate();
      return;
    }
  }
}

bool VornQtApplicationHost::hasVisibleWindows() const {
  const std::vector<QWindow*> shown = shownWindowsFrontToBack();
  return std::any_of(shown.begin(), shown.end(), [](const QWindow* window) { return !isPanel(*window); });
}

std::vector<VornApplicationWindow*> VornQtApplicationHost::orderedWindows() {
  handedOut_.clear();
  std::vector<VornApplicationWindow*> windows;
  for (QWindow* window : shownWindowsFrontToBack()) {
    // Each Window has its own heap allocation, so when handedOut_ grows it moves the owning
    // pointers and the addresses already collected stay good.
    handedOut_.push_back(std::make_unique<Window>(*this, window));
    windows.push_back(handedOut_.back().get());
  }
  return windows;
}

void VornQtApplicationHost::runOnMainThread(std::chrono::milliseconds delay, std::function<void()> work) {
  // Posted from whichever thread asks as an event of our own, made whole
  // before it is handed over; the timer is made on the GUI thread, and both
  // stop with the host.
  auto* queued = new QueuedWork(delay, std::move(work));
  // Has to come before postEvent(): from that call on the GUI thread may run the work and delete
  // the event, so the posting thread must not touch it again.
  threadSanitizer::released(queued);
  QCoreApplication::postEvent(this, queued);
}

bool VornQtApplicationHost::event(QEvent* event) {
  // Before the first read of the event, whoever posted it.
  threadSanitizer::acquired(event);
  if (event->type() != QueuedWork::eventType()) {
    return QObject::event(event);
  }
  auto* queued = static_cast<QueuedWork*>(event);
  // A delay of zero or less runs the work during this delivery, which still comes after a turn
  // through the event loop and not inside runOnMainThread().
  if (queued->delay.count() <= 0) {
    queued->work();
  } else {
    // The work is moved out because Qt deletes the event once this method returns. With the host
    // as its context, the timer's call is dropped if the host goes first.
    QTimer::singleShot(queued->delay, this, std::move(queued->work));
  }
  return true;
}

void VornQtApplicationHost::noteActivated(QWindow* window) {
  // Removing before prepending keeps each window in the list at most once, and clears out
  // destroyed ones on the way.
  activationOrder_.removeIf([window](const QPointer<QWindow>& known) { return known.isNull() || known == window; });
  activationOrder_.prepend(window);
}

std::vector<QWindow*> VornQtApplicationHost::shownWindowsFrontToBack() const {
  std::vector<QWindow*> shown;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() != Qt::Desktop && window->type() != Qt::ForeignWindow) {
      shown.push_back(window);
    }
  }
  std::vector<QWindow*> ordered;
  // Known windows come first in the order of their activation, then the rest from the end of Qt's
  // list. With A, B, C, D shown and an activation order of B, X, where X is hidden, the result is
  // B, D, C, A.
  for (const QPointer<QWindow>& known : activationOrder_) {
    if (known && std::find(shown.begin(), shown.end(), known.data()) != shown.end() &&
        std::find(ordered.begin(), ordered.end(), known.data()) == ordered.end()) {
      ordered.push_back(known.data());
    }
  }
  for (auto window = shown.rbegin(); window != shown.rend(); ++window) {
    if (std::find(ordered.begin(), ordered.end(), *window) == ordered.end()) {
      ordered.push_back(*window);
    }
  }
  return ordered;
}

}  // namespace vorn
