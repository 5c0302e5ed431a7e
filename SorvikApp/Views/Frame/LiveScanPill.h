#pragma once
// The live scan pill of the toolbar: a capsule with a small circular
// progress indicator, the percentage and stage, and the counts of the
// running scan, shown whenever a scan runs with the full-screen overlay
// collapsed. A click on its body brings the overlay back, or, in the
// background phase (the SHA-256 pass that runs on its own), runs
// `onTapBackgroundPhase` (the toolbar opens the Duplicates tab); its small
// cancel button runs `onCancel`. It decides its own visibility and keeps no
// state; it follows the monitor at most once per frame. GUI thread only; the
// monitor outlives the pill.

#include "VornKit/Localization/VornLanguage.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace sorvik {

class ScanProgressMonitor;
class ViewRefresh;

class LiveScanPill : public QWidget {
  Q_OBJECT

 public:
  LiveScanPill(ScanProgressMonitor& monitor, vorn::VornLanguage language, std::function<void()> onTapBackgroundPhase,
               std::function<void()> onCancel, QWidget* parent = nullptr);

  void setLanguage(vorn::VornLanguage language);
  void refresh();
  bool wantsToShow() const;
  int paintCount() const { return paintCount_; }

  QAbstractButton* body() const;
  QAbstractButton* cancelButton() const { return cancel_; }
  QString statusText() const;
  QString countsText() const;
  double indicatorFraction() const;
  QColor borderColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Body;
  class Indicator;
  void readMonitor();

  ScanProgressMonitor& monitor_;
  vorn::VornLanguage language_;
  std::function<void()> onTapBackgroundPhase_;
  std::function<void()> onCancel_;
  ViewRefresh* refresh_;
  Body* body_;
  Indicator* indicator_;
  QLabel* status_;
  QLabel* counts_;
  QAbstractButton* cancel_;
  QColor border_;
  QString fullStatus_;
  int paintCount_ = 0;
};

}  // namespace sorvik
