#pragma once
// Keeps a window's title-bar metrics current: it watches the window (shown,
// resized, moved, framed by the window manager, full screen or not) and
// publishes the metrics each time they change, never the same ones twice
// in a row. The header bar and the sidebar of the window's content take
// their padding from what it publishes (headerBarPadding, sidebarTopPadding).
// The window keeps the frame the desktop draws. It installs itself as an
// event filter of the window and lives as long as it. GUI thread only.

#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace vorn {

class VornTitlebarMetricsObserver : public QObject {
  Q_OBJECT

 public:
  explicit VornTitlebarMetricsObserver(
      QWidget& window, double fullscreenLeading = VornUnifiedTitlebarMetrics::fullscreenLeadingMargin,
      double trafficLightGap = VornUnifiedTitlebarMetrics::trafficLightGap);

  // The observer of the window `widget` lies in, if it has one: its
  // content follows the metrics it publishes.
  static VornTitlebarMetricsObserver* of(const QWidget& widget);

  // What can be told of `window` now. The frame is read only once the
  // window is on screen: before, the frame it asks for counts.
  static VornTitlebarWindowFacts factsOf(const QWidget& window);

  // The metrics last published (the view tree's default before any).
  const VornUnifiedTitlebarMetrics& metrics() const { return metrics_; }
  // Measures the window and publishes the result when it differs; true
  // when it did.
  bool reportCurrentMetrics();

 Q_SIGNALS:
  void metricsChanged(const vorn::VornUnifiedTitlebarMetrics& metrics);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindowHandle();

  QWidget& window_;
  QPointer<QWindow> handle_;
  double fullscreenLeading_;
  double gap_;
  VornTitlebarMetricsReporter reporter_;
  VornUnifiedTitlebarMetrics metrics_;
};

}  // namespace vorn
