#pragma once
// The Smart Care module's panel, the workspace's first page: in one
// scrolling column, the notice while the files are not all readable, the
// hero card (the run's gauge, state, sub-scores and its three actions), the
// six pillar cards that open their modules, and the live row (the primary
// volume, the lifetime totals and the five newest cleanups).
//
// Built with the one view model and nothing else; it keeps no state of its
// own beyond its widgets, follows the view model and the smart-care monitor
// through one queued refresh per burst of changes, and calls one view-model
// operation per action. What it shows is worked out by SmartCarePresenter.
// GUI thread only; the view model outlives the panel.

#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace vorn {
class VornActivitySpinner;
class VornAdaptiveGrid;
class VornGlassButton;
class VornPrimaryButton;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;
namespace shellWidgets {
using AdaptiveGrid = vorn::VornAdaptiveGrid;
class ShapeBackground;
class SymbolButton;
}  // namespace shellWidgets

// A capsule track with a capsule over it from the leading edge to a
// fraction of the width.
class CapsuleBar : public QWidget {
 public:
  CapsuleBar(int height, QColor track, QWidget* parent = nullptr);
  void setValue(double fraction, const QColor& fill);
  double fraction() const { return fraction_; }
  QColor fill() const { return fill_; }
  QSize sizeHint() const override { return {200, height_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int height_;
  QColor track_;
  QColor fill_;
  double fraction_ = 0;
};

// The hero card's ring gauge, 118 pixels square: the track, the ring from
// the top clockwise to its fraction in the score colour, and the centre.
class SmartCareHealthGauge : public QWidget {
 public:
  explicit SmartCareHealthGauge(QWidget* parent = nullptr);
  void setState(double fraction, const QColor& colour, const SmartCarePresenter::GaugeCentre& centre, bool running);
  // The fraction the ring is heading for (it eases there).
  double fraction() const { return target_; }
  QColor colour() const { return colour_; }
  const SmartCarePresenter::GaugeCentre& centre() const { return centre_; }
  vorn::VornActivitySpinner* spinner() const { return spinner_; }

  static constexpr int side = 118;
  static constexpr double lineWidth = 11;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double shown_ = 0;
  double target_ = -1;
  QColor colour_;
  SmartCarePresenter::GaugeCentre centre_;
  QVariantAnimation animation_;
  vorn::VornActivitySpinner* spinner_;
};

// The command centre at the top of the dashboard. It shows the inputs it is
// given and hands each button press to its callback.
class SmartCareHeroCard : public QWidget {
  Q_OBJECT

 public:
  explicit SmartCareHeroCard(QWidget* parent = nullptr);
  void setInputs(const SmartCarePresenter::HeroInputs& inputs, vorn::VornLanguage language);

  std::function<void()> onScan;
  std::function<void()> onSafeClean;
  std::function<void()> onEmptyTrash;

  // ---- Parts, for the tests ----
  SmartCareHealthGauge* gauge() const { return gauge_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* badgeLabel() const { return badgeText_; }
  QWidget* badge() const;
  QWidget* progressBox() const { return progressBox_; }
  QLabel* progressLineLabel() const { return progressLine_; }
  CapsuleBar* progressBar() const { return progressBar_; }
  QWidget* reportBox() const { return reportBox_; }
  QLabel* summaryLabel() const { return summary_; }
  QLabel* pillValue(int index) const { return pillValues_[static_cast<size_t>(index)]; }
  QLabel* pillTitle(int index) const { return pillTitles_[static_cast<size_t>(index)]; }
  QLabel* descriptionLabel() const { return description_; }
  vorn::VornPrimaryButton* scanButton() const { return scan_; }
  vorn::VornGlassButton* safeCleanButton() const { return safeClean_; }
  vorn::VornGlassButton* emptyTrashButton() const { return emptyTrash_; }

 private:
  SmartCareHealthGauge* gauge_;
  QLabel* title_;
  shellWidgets::ShapeBackground* badge_;
  QLabel* badgeText_;
  QWidget* progressBox_;
  QLabel* progressLine_;
  CapsuleBar* progressBar_;
  QWidget* reportBox_;
  QLabel* summary_;
  std::array<QLabel*, 4> pillTitles_{};
  std::array<QLabel*, 4> pillValues_{};
  QLabel* description_;
  vorn::VornPrimaryButton* scan_;
  vorn::VornGlassButton* safeClean_;
  vorn::VornGlassButton* emptyTrash_;
};

class SmartCareDashboardView : public QWidget {
  Q_OBJECT

 public:
  explicit SmartCareDashboardView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~SmartCareDashboardView() override;

  // Reads the view model into the widgets now.
  void refreshNow();

  // ---- Parts, for the window and the tests ----
  QWidget* notice() const { return notice_; }
  QLabel* noticeTitle() const { return noticeTitle_; }
  vorn::VornGlassButton* noticeSettingsButton() const { return noticeSettings_; }
  shellWidgets::SymbolButton* noticeRecheckButton() const { return noticeRecheck_; }
  shellWidgets::SymbolButton* noticeCloseButton() const { return noticeClose_; }
  SmartCareHeroCard* heroCard() const { return hero_; }
  // The pillar cards in their order; each is a button.
  const std::array<QWidget*, 6>& pillarCards() const { return pillars_; }
  QLabel* pillarMetric(int index) const { return pillarMetrics_[static_cast<size_t>(index)]; }
  QLabel* pillarSubtitle(int index) const { return pillarSubtitles_[static_cast<size_t>(index)]; }
  int gridColumnCount() const;
  QWidget* volumeBox() const { return volumeBox_; }
  QLabel* volumeFiguresLabel() const { return volumeFigures_; }
  CapsuleBar* usageBar() const { return usageBar_; }
  QWidget* purgeableRow() const { return purgeableRow_; }
  QLabel* lifetimeBytesLabel() const { return lifetimeBytes_; }
  QLabel* itemsCleanedLabel() const { return itemsCleaned_; }
  shellWidgets::SymbolButton* storageRefreshButton() const { return storageRefresh_; }
  QLabel* historyEmptyLabel() const { return historyEmpty_; }
  // The history rows shown now (their summaries), newest first.
  QStringList historySummaries() const;
  QLabel* historySummaryLabel(size_t row) const { return historyRows_.at(row).summary; }

 private:
  void readViewModel();
  QWidget* makeNotice();
  QWidget* makePillarGrid();
  QWidget* makeStorageCard();
  QWidget* makeHistoryCard();

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* notice_ = nullptr;
  QLabel* noticeTitle_ = nullptr;
  QLabel* noticeDetail_ = nullptr;
  vorn::VornGlassButton* noticeSettings_ = nullptr;
  shellWidgets::SymbolButton* noticeRecheck_ = nullptr;
  shellWidgets::SymbolButton* noticeClose_ = nullptr;
  SmartCareHeroCard* hero_ = nullptr;
  shellWidgets::AdaptiveGrid* grid_ = nullptr;
  std::array<QWidget*, 6> pillars_{};
  std::array<QLabel*, 6> pillarIcons_{};
  std::array<shellWidgets::ShapeBackground*, 6> pillarIconBoxes_{};
  std::array<QLabel*, 6> pillarMetrics_{};
  std::array<QLabel*, 6> pillarTitles_{};
  std::array<QLabel*, 6> pillarSubtitles_{};
  std::array<QColor, 6> pillarTints_{};
  QLabel* storageTitle_ = nullptr;
  shellWidgets::SymbolButton* storageRefresh_ = nullptr;
  QWidget* volumeBox_ = nullptr;
  QLabel* volumeName_ = nullptr;
  QLabel* volumeFigures_ = nullptr;
  CapsuleBar* usageBar_ = nullptr;
  QWidget* purgeableRow_ = nullptr;
  QLabel* purgeable_ = nullptr;
  QLabel* lifetimeCaption_ = nullptr;
  QLabel* lifetimeBytes_ = nullptr;
  QLabel* itemsCaption_ = nullptr;
  QLabel* itemsCleaned_ = nullptr;
  QLabel* historyTitle_ = nullptr;
  QLabel* historyEmpty_ = nullptr;
  struct HistoryRow {
    QWidget* row;
    QLabel* summary;
    QLabel* time;
    QLabel* bytes;
  };
  std::array<HistoryRow, SmartCarePresenter::historyRowLimit> historyRows_{};
};

}  // namespace sorvik
