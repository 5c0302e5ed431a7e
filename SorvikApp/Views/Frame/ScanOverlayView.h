#pragma once
// The full-screen scan overlay: over the whole window while a foreground
// scan runs at full screen, it shows the ring gauge with the percentage, the
// title and stage, the bar with the current path and the elapsed time, the
// pipeline step cards, four live telemetry tiles, and "Run in Background"
// (which collapses it into the toolbar's pill while the scan goes on) and
// "Cancel Scan". It decides its own visibility from the monitor and keeps no
// state of its own.
//
// Refresh: every announcement of the monitor asks for one refresh, at most
// one per frame (16 ms) however fast the reports come; a refresh repaints
// only what changed. GUI thread only; the monitor outlives the overlay.

#include "VornKit/Localization/VornLanguage.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

class ScanProgressMonitor;
class ViewRefresh;

// The ring: a track and the progress arc from the top, clockwise, with the
// brand mark and the percentage in its centre.
class ScanRingGauge : public QWidget {
  Q_OBJECT

 public:
  explicit ScanRingGauge(QWidget* parent = nullptr);

  void setFraction(double fraction);
  double fraction() const { return fraction_; }
  QString percentText() const;
  // The centre of the ring and the radius of the stroke's middle line.
  QPointF centre() const;
  double strokeRadius() const;

  static constexpr int side = 148;
  static constexpr double lineWidth = 10;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_ = 0;
  QLabel* percent_;
};

// The linear bar: a capsule track and the gradient fill.
class ScanProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ScanProgressBar(QWidget* parent = nullptr);
  void setFraction(double fraction);
  double fillWidth() const;
  QSize sizeHint() const override { return {660, 10}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_ = 0;
};

class ScanOverlayView : public QWidget {
  Q_OBJECT

 public:
  ScanOverlayView(ScanProgressMonitor& monitor, vorn::VornLanguage language, std::function<void()> onCancel,
                  QWidget* parent = nullptr);

  void setLanguage(vorn::VornLanguage language);
  // Reads the monitor now (a test, the first reading).
  void refresh();

  // Whether the monitor wants the overlay shown now.
  bool wantsToShow() const;
  int paintCount() const { return paintCount_; }
  // Whether the full-window backdrop is kept (only while the overlay shows).
  bool keepsBackdrop() const { return !backdrop_.isNull(); }

  // The pieces, for the window and its tests.
  ScanRingGauge* ring() const { return ring_; }
  QString titleText() const;
  QString stageText() const;
  QString pathText() const;
  QString elapsedText() const;
  QLabel* clusterStatus() const { return clusterStatus_; }
  QWidget* pipelineRow() const { return pipeline_; }
  // The step cards shown (1, 2, and 3 or the background card), in order.
  QList<QWidget*> pipelineCards() const;
  // The detail line of step card `index` (1-based).
  QString stepDetailText(int index) const;
  QString tileValue(int index) const;
  QString tileLabel(int index) const;
  vorn::VornGlassButton* backgroundButton() const { return background_; }
  vorn::VornGlassButton* cancelButton() const { return cancel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class StepCard;
  class BackgroundCard;
  class TelemetryTile;

  void readMonitor();

  ScanProgressMonitor& monitor_;
  vorn::VornLanguage language_;
  std::function<void()> onCancel_;
  ViewRefresh* refresh_;
  QPixmap backdrop_;
  int paintCount_ = 0;

  ScanRingGauge* ring_;
  QLabel* clusterStatus_;
  QWidget* clusterCapsule_;
  QLabel* title_;
  QLabel* stage_;
  ScanProgressBar* bar_;
  QLabel* path_;
  QLabel* elapsed_;
  QWidget* pipeline_;
  StepCard* steps_[3];
  BackgroundCard* backgroundCard_;
  TelemetryTile* tiles_[4];
  vorn::VornGlassButton* background_;
  vorn::VornGlassButton* cancel_;
};

}  // namespace sorvik
