#pragma once
// The sheet in which the user decides what a cluster scan covers: the smart
// clusters of the home, or the subfolders of one parent folder cut into
// numbered batches, the four speed and module switches of the scan, and a
// footer that counts the selection and scans it in one pass or cluster by
// cluster; every row can also be scanned on its own.
//
// Made afresh for every presentation (the window's sheet host makes it when
// showClusterPlannerSheet rises), so the mode is decided anew each time; the
// mode is the sheet's only state, the rest is the view model's. Both lists
// are an item model with a painting delegate (a split folder may have
// thousands of subfolders). GUI thread only.

#include "SorvikApp/Views/Tools/ClusterPlannerPresenter.h"

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QListView;
class QStackedWidget;

namespace vorn {
class VornGlassButton;
class VornGroundBackground;
class VornPrimaryButton;
}

namespace sorvik {

class ViewRefresh;

class CleanWorkspaceViewModel;

// The rows of one list: the smart clusters or the subfolder clusters.
class ClusterListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  ClusterListModel(CleanWorkspaceViewModel& viewModel, bool smart, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const ScanCluster* cluster(int row) const;
  bool isSmart() const { return smart_; }
  void refresh();

 private:
  const std::vector<ScanCluster>& clusters() const;
  CleanWorkspaceViewModel& viewModel_;
  bool smart_;
  std::vector<std::string> shownIds_;
};

class ClusterRowDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double rowHeight = 50;
  static constexpr double rowSpacing = 8;

  ClusterRowDelegate(CleanWorkspaceViewModel& viewModel, ClusterListModel& model, QObject* parent = nullptr);

  struct RowLayout {
    QRectF row;
    QRectF check;
    QRectF symbol;
    QRectF title;
    QRectF subtitle;
    QRectF scanNow;
  };
  RowLayout rowLayout(const QRect& rect, vorn::VornLanguage language) const;
  // A click on "Scan Now" scans the row's cluster alone; anywhere else on
  // the row toggles its selection.
  bool activate(int row, bool onScanNow);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // The row's check box (the whole row takes its click) and "Scan Now".
  enum Id { select, scanNow };
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override { return activate(row, id == scanNow); }
  std::optional<std::string> itemKey(const QModelIndex& index) const override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  ClusterListModel& model_;
};

class ClusterPlannerSheetView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize fixedSize{720, 610};

  // `close` ends the sheet (the host then clears the flag).
  ClusterPlannerSheetView(CleanWorkspaceViewModel& viewModel, std::function<void()> close, QWidget* parent = nullptr);
  ~ClusterPlannerSheetView() override;

  void refreshNow();
  ClusterPlannerPresenter::ClusterPlannerMode mode() const { return mode_; }
  void setMode(ClusterPlannerPresenter::ClusterPlannerMode mode);

  // ---- Parts, for the tests ----
  vorn::VornGlassButton* closeButton() const { return close_; }
  vorn::VornGlassButton* smartModeButton() const { return smartMode_; }
  vorn::VornGlassButton* splitModeButton() const { return splitMode_; }
  vorn::VornGlassButton* selectAllButton() const { return selectAll_; }
  vorn::VornGlassButton* clearButton() const { return clear_; }
  QLabel* parentName() const { return parentName_; }
  QLabel* parentPath() const { return parentPath_; }
  vorn::VornGlassButton* chooseFolderButton() const { return chooseFolder_; }
  QWidget* batchRow() const { return batchRow_; }
  vorn::VornGlassButton* batchButton(size_t index) const { return batchButtons_[index]; }
  vorn::VornGlassButton* allButton() const { return all_; }
  vorn::VornGlassButton* noneButton() const { return none_; }
  QLabel* emptyText() const { return emptyText_; }
  QListView* smartList() const { return smartList_; }
  QListView* subfolderList() const { return subfolderList_; }
  ClusterRowDelegate& smartDelegate() const { return *smartDelegate_; }
  ClusterRowDelegate& subfolderDelegate() const { return *subfolderDelegate_; }
  QCheckBox* optionSwitch(size_t index) const { return switches_[index]; }
  QLabel* summary() const { return summary_; }
  vorn::VornGlassButton* sequentialButton() const { return sequential_; }
  vorn::VornPrimaryButton* parallelButton() const { return parallel_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void readViewModel();
  void scanSelection(bool sequential);

  CleanWorkspaceViewModel& viewModel_;
  std::function<void()> closeSheet_;
  ClusterPlannerPresenter::ClusterPlannerMode mode_;
  vorn::VornGroundBackground* ground_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  vorn::VornGlassButton* close_ = nullptr;
  vorn::VornGlassButton* smartMode_ = nullptr;
  vorn::VornGlassButton* splitMode_ = nullptr;
  QStackedWidget* sections_ = nullptr;
  QWidget* smartSection_ = nullptr;
  QWidget* splitSection_ = nullptr;
  QLabel* smartHeading_ = nullptr;
  vorn::VornGlassButton* selectAll_ = nullptr;
  vorn::VornGlassButton* clear_ = nullptr;
  QListView* smartList_ = nullptr;
  ClusterListModel* smartModel_ = nullptr;
  ClusterRowDelegate* smartDelegate_ = nullptr;
  QLabel* parentName_ = nullptr;
  QLabel* parentPath_ = nullptr;
  vorn::VornGlassButton* chooseFolder_ = nullptr;
  QWidget* batchRow_ = nullptr;
  QLabel* batchLabel_ = nullptr;
  std::array<vorn::VornGlassButton*, 4> batchButtons_{};
  vorn::VornGlassButton* all_ = nullptr;
  vorn::VornGlassButton* none_ = nullptr;
  QStackedWidget* splitContent_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QListView* subfolderList_ = nullptr;
  ClusterListModel* subfolderModel_ = nullptr;
  ClusterRowDelegate* subfolderDelegate_ = nullptr;
  QLabel* optionsHeading_ = nullptr;
  std::array<QCheckBox*, 4> switches_{};
  QLabel* summary_ = nullptr;
  QLabel* note_ = nullptr;
  vorn::VornGlassButton* sequential_ = nullptr;
  vorn::VornPrimaryButton* parallel_ = nullptr;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
