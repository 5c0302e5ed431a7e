#include "SorvikApp/Support/ViewRefresh.h"

namespace sorvik {

ViewRefresh::ViewRefresh(QWidget& view, std::function<void()> refresh)
    : QObject(&view), view_(view), refresh_(std::move(refresh)) {}

void ViewRefresh::schedule() {
  if (pending_) {
    return;
  }
  pending_ = true;
  QMetaObject::invokeMethod(this, &ViewRefresh::runNow, Qt::QueuedConnection);
}

void ViewRefresh::runNow() {
  pending_ = false;
  refresh_();
  // Every widget of the view, each in full: the parent's update alone
  // leaves out its opaque children (an item view's viewport is one).
  view_.update();
  for (QWidget* widget : view_.findChildren<QWidget*>()) {
    widget->update();
  }
}

}  // namespace sorvik
