#include "VornKit/Design/VornTitlebarMetricsObserver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vorn {

VornTitlebarMetricsObserver::VornTitlebarMetricsObserver(QWidget& window, double fullscreenLeading,
                                                         double trafficLightGap)
    : QObject(&window), window_(window), fullscreenLeading_(fullscreenLeading), gap_(trafficLightGap) {
  window_.installEventFilter(this);
  watchWindowHandle();
  reportCurrentMetrics();
}

VornTitlebarMetricsObserver* VornTitlebarMetricsObserver::of(const QWidget& widget) {
  const QWidget* window = widget.window();
  return window == nullptr ? nullptr
                           : window->findChild<VornTitlebarMetricsObserver*>(QString(), Qt::FindDirectChildrenOnly);
}

VornTitlebarWindowFacts VornTitlebarMetricsObserver::factsOf(const QWidget& window) {
  VornTitlebarWindowFacts facts;
  facts.isFullScreen = window.isFullScreen();
  facts.asksForFrame = !window.windowFlags().testFlag(Qt::FramelessWindowHint);
  // Asked before the window is on screen, the window system would not know
  // the frame yet (and on X11 reading it waits for the server).
  if (const QWindow* handle = window.windowHandle(); handle != nullptr && handle->isExposed()) {
    const QMargins frame = handle->frameMargins();
    facts.frameTop = frame.top();
    facts.frameSides = frame.left() + frame.right() + frame.bottom();
  }
  return facts;
}

bool VornTitlebarMetricsObserver::reportCurrentMetrics() {
  const VornUnifiedTitlebarMetrics measured =
      VornUnifiedTitlebarMetrics::measure(factsOf(window_), fullscreenLeading_, gap_);
  if (!reporter_.shouldReport(measured)) {
    return false;
  }
  metrics_ = measured;
  Q_EMIT metricsChanged(metrics_);
  return true;
}

void VornTitlebarMetricsObserver::watchWindowHandle() {
  QWindow* handle = window_.windowHandle();
  if (handle == handle_) {
    return;
  }
  if (handle_) {
    handle_->removeEventFilter(this);
  }
  handle_ = handle;
  if (handle_) {
    handle_->installEventFilter(this);
  }
}

bool VornTitlebarMetricsObserver::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
      watchWindowHandle();
      reportCurrentMetrics();
      break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange:
      reportCurrentMetrics();
      break;
    case QEvent::Expose:
      // The window manager's frame is there once the window is shown. What
      // the content changes for it is laid out before this exposure is
      // drawn: else the window's first picture is drawn with the frame it
      // asked for, and the whole window again a frame later (without a
      // frame, everything below the title bar moves down), which the
      // content's first sight waits for.
      if (watched == handle_ && reportCurrentMetrics()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace vorn

#include "moc_VornTitlebarMetricsObserver.cpp"
