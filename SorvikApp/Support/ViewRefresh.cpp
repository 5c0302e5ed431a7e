#include "SorvikApp/Support/ViewRefresh.h"

#include <QTimer>

namespace sorvik {

ViewRefresh::ViewRefresh(QWidget& view, std::function<void()> refresh)
    : QObject(&view), view_(view), refresh_(std::move(refresh)) {}

void ViewRefresh::schedule() {
  if (pending_) {
    return;
  }
  pending_ = true;
  // A reading run at once meanwhile (the view's own action) has answered
  // this one.
  const auto runIfPending = [this] {
    if (pending_) {
      runNow();
    }
  };
  if (minimumInterval_.count() > 0 && sinceLastRun_.isValid()) {
    const qint64 wait = minimumInterval_.count() - sinceLastRun_.elapsed();
    if (wait > 0) {
      QTimer::singleShot(std::chrono::milliseconds(wait), this, runIfPending);
      return;
    }
  }
  QMetaObject::invokeMethod(this, runIfPending, Qt::QueuedConnection);
}

void ViewRefresh::runNow() {
  pending_ = false;
  refresh_();
  // The interval runs from the end of the reading: counted from its start, a
  // reading held up (a busy machine preempting the thread, a slow view)
  // would leave the next one less than the interval after it.
  sinceLastRun_.start();
  if (!repaintsWholeView_) {
    return;
  }
  // Every widget of the view, each in full: the parent's update alone
  // leaves out its opaque children (an item view's viewport is one).
  view_.update();
  for (QWidget* widget : view_.findChildren<QWidget*>()) {
    widget->update();
  }
}

}  // namespace sorvik

#include "moc_ViewRefresh.cpp"
