#pragma once
// The full-screen scan overlay: over the whole window while a foreground
// scan runs at full screen, it shows the ring gauge with the percentage, the
// title and stage, the bar with the current path and the elapsed time, the
// pipeline step cards, four live telemetry tiles, and "Run in Background"
// (which collapses it into the toolbar's pill while the scan goes on) and
// "Cancel Scan". It decides its own visibility from the monitor and keeps
// nothing of the scan of its own.
//
// Refresh: every announcement of the monitor asks for one refresh, at most
// one per frame (16 ms) however fast the reports come; a refresh repaints
// only what changed.
//
// Motion: a change of the fraction moves the ring's arc and the bar's fill
// to the new value along an ease-out of 0.18 s; the overlay fades in and out
// over the same time when it comes and goes in a window on screen (going,
// what it shows goes at once and its ground fades). These are the overlay's
// only clocks: nothing else it shows changes but with the monitor.
//
// Keys: while it shows, the overlay holds the window's keyboard focus (its
// first button takes it; Tab goes round its buttons) and what lies under it
// takes neither keys nor focus; when it goes, the focus returns to where it
// was, or, where that is gone or hidden meanwhile (the scan opened another
// page), into what took its place (FocusPlace.h) within the area the window
// names. GUI thread only; the monitor outlives the overlay.

#include "VornKit/Localization/VornLanguage.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

class ScanProgressMonitor;
class ViewRefresh;

// The overlay's motion: 0.18 s along the ease-out curve (0, 0, 0.58, 1).
namespace scanOverlayMotion {
inline constexpr int milliseconds = 180;
}

// A widget that draws a fraction of the scan. A new fraction is the target
// at once; the drawn fraction moves to it along the overlay's motion while
// the widget shows, and is set with it while it does not.
class ScanFractionWidget : public QWidget {
  Q_OBJECT

 public:
  // `animated` false sets the drawn fraction at once (the overlay coming
  // into view shows the fraction of that moment).
  void setFraction(double fraction, bool animated = true);
  // Where the drawn fraction goes, and where it is now.
  double fraction() const { return target_; }
  double shownFraction() const { return shown_; }
  // The motion (running while the drawn fraction moves).
  QVariantAnimation* motion() const { return motion_; }

 protected:
  explicit ScanFractionWidget(QWidget* parent);
  // After a new target was set.
  virtual void targetChanged() {}

 private:
  double target_ = 0;
  double shown_ = 0;
  QVariantAnimation* motion_;
};

// The ring: a track and the progress arc from the top, clockwise, with the
// brand mark and the percentage (of the target: the digits do not count up)
// in its centre.
class ScanRingGauge : public ScanFractionWidget {
  Q_OBJECT

 public:
  explicit ScanRingGauge(QWidget* parent = nullptr);

  QString percentText() const;
  // The centre of the ring and the radius of the stroke's middle line.
  QPointF centre() const;
  double strokeRadius() const;

  static constexpr int side = 148;
  static constexpr double lineWidth = 10;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void targetChanged() override;

 private:
  QLabel* percent_;
};

// The linear bar: a capsule track and the gradient fill from the leading
// edge.
class ScanProgressBar : public ScanFractionWidget {
  Q_OBJECT

 public:
  explicit ScanProgressBar(QWidget* parent = nullptr);
  // The fill's width as drawn now.
  double fillWidth() const;
  QSize sizeHint() const override { return {660, 10}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ScanOverlayView : public QWidget {
  Q_OBJECT

 public:
  ScanOverlayView(ScanProgressMonitor& monitor, vorn::VornLanguage language, std::function<void()> onCancel,
                  QWidget* parent = nullptr);

  void setLanguage(vorn::VornLanguage language);
  // Reads the monitor now (a test, the first reading).
  void refresh();
  // Where the focus goes back when the place it had is gone: the module
  // panel shown then.
  void setFocusArea(std::function<QWidget*()> area) { focusArea_ = std::move(area); }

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
  ScanProgressBar* bar() const { return bar_; }

  // How much of the overlay the window shows: 1 while it shows, 0 while it
  // does not, and between the two while it fades in or out.
  double shownOpacity() const;
  // The fade in or out (null when none runs).
  QVariantAnimation* fade() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  class StepCard;
  class BackgroundCard;
  class TelemetryTile;
  class FadeVeil;

  void readMonitor();
  // Shows the overlay, fading it in over what the window showed, and takes
  // the keys; hides it, fading its ground out when `fading`, and gives them
  // back.
  void appear();
  void disappear(bool fading);
  // A picture of what the window shows under the overlay; `afterAVeil`:
  // a fade has just been taken away (the window's last frame shows it).
  QImage pictureBeneath(bool afterAVeil);
  void fadeOver(QImage picture, double opacity, bool fadingIn);
  void takeKeys();
  void giveKeysBack();

  ScanProgressMonitor& monitor_;
  vorn::VornLanguage language_;
  std::function<void()> onCancel_;
  ViewRefresh* refresh_;
  QPixmap backdrop_;
  int paintCount_ = 0;
  QPointer<FadeVeil> veil_;
  // The last picture of what lay beneath, its room reused by the next.
  QImage beneath_;
  // The focus before the overlay took it, and what it made inert under it.
  QPointer<QWidget> focusBefore_;
  std::function<QWidget*()> focusArea_;
  std::vector<QPointer<QWidget>> madeInert_;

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
