#pragma once
// The panel of the developer-sweep tab: a header card (the four tool-cache
// switches, the reclaimable total of what is visible, "Scan Caches" and the
// Trash of the selection), the Docker card, a filter bar (minimum age, kind
// chips with their counts, select or deselect what is visible), the line
// that names what the sweep could not read (when it could not read
// something), and the artefacts grouped by kind, or an empty card.
//
// The artefacts are an item model over the view model's developer display
// caches (a header row per kind, then one row per artefact) painted by a
// delegate, so a scan of thousands of build folders builds no widget per
// row. Filtering, counting and grouping are the view model's; the panel
// writes the filter, selection and switch fields and calls one operation per
// action. GUI thread only.

#include "SorvikCore/Models/DevArtifact.h"

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;

namespace vorn {
class VornFlowLayout;
class VornGlassButton;
class VornPrimaryButton;
}

namespace sorvik {

class ViewRefresh;

class CleanWorkspaceViewModel;
class DockerDiskPanelView;
class UnreadablePlacesNotice;
struct DevKindSection;

// One row per section header and per artefact of the view model's sections.
class DevArtifactListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit DevArtifactListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The row's section; null when the sections changed since the refresh.
  const DevKindSection* section(int row) const;
  // The row's artefact; null for a header row.
  const DevArtifactItem* item(int row) const;
  bool isHeader(int row) const;
  bool isFirstHeader(int row) const { return row == 0; }
  void refresh();

 private:
  struct Entry {
    int section;
    int item;  // -1 for the header
  };
  CleanWorkspaceViewModel& viewModel_;
  std::vector<Entry> entries_;
  // The sections' writes the rows were made at: a later write may reuse the
  // storage of one before it, so its address tells nothing.
  uint64_t sectionWrites_ = 0;
};

class DevArtifactDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double headerHeight = 50;
  static constexpr double sectionGap = 14;
  static constexpr double rowHeight = 42;
  static constexpr double rowSpacing = 6;

  DevArtifactDelegate(CleanWorkspaceViewModel& viewModel, DevArtifactListModel& model, QObject* parent = nullptr);

  enum class Part { none, checkBox, ignore, reveal, trash };
  struct RowLayout {
    QRectF row;
    QRectF checkBox;
    QRectF project;
    QRectF path;
    QRectF age;
    QRectF size;
    QRectF ignore;
    QRectF reveal;
    QRectF trash;
  };
  static RowLayout rowLayout(const QRect& rect);
  bool activate(int row, Part part);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override { return activate(row, static_cast<Part>(id)); }
  std::optional<std::string> itemPath(const QModelIndex& index) const override;

 private:
  void paintHeader(QPainter& painter, const QRectF& rect, const DevKindSection& section) const;
  CleanWorkspaceViewModel& viewModel_;
  DevArtifactListModel& model_;
};

class VadUdaraView : public QWidget {
  Q_OBJECT

 public:
  explicit VadUdaraView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~VadUdaraView() override;

  void refreshNow();

  // ---- Parts, for the window and the tests ----
  QCheckBox* includeSwitch(size_t index) const { return switches_[index]; }
  QLabel* reclaimableValue() const { return reclaimable_; }
  vorn::VornGlassButton* scanButton() const { return scan_; }
  vorn::VornPrimaryButton* trashButton() const { return trash_; }
  DockerDiskPanelView* dockerCard() const { return docker_; }
  vorn::VornGlassButton* ageButton(size_t index) const { return ageButtons_[index]; }
  // The kind chips shown now ("All" first).
  const std::vector<vorn::VornGlassButton*>& kindChips() const { return chips_; }
  vorn::VornGlassButton* selectVisibleButton() const { return selectVisible_; }
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  QWidget* emptyCard() const { return emptyCard_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  vorn::VornGlassButton* resetFiltersButton() const { return resetFilters_; }
  vorn::VornPrimaryButton* scanDeveloperCachesButton() const { return scanDeveloper_; }
  QListView* list() const { return list_; }
  DevArtifactListModel& model() const { return *model_; }
  DevArtifactDelegate& delegate() const { return *delegate_; }

 private:
  void readViewModel();
  void rebuildChips();

  CleanWorkspaceViewModel& viewModel_;
  QLabel* title_ = nullptr;
  std::array<QCheckBox*, 4> switches_{};
  QLabel* reclaimableCaption_ = nullptr;
  QLabel* reclaimable_ = nullptr;
  vorn::VornGlassButton* scan_ = nullptr;
  vorn::VornPrimaryButton* trash_ = nullptr;
  DockerDiskPanelView* docker_ = nullptr;
  std::array<vorn::VornGlassButton*, 4> ageButtons_{};
  vorn::VornFlowLayout* chipRow_ = nullptr;
  std::vector<vorn::VornGlassButton*> chips_;
  std::vector<std::optional<DevArtifactKind>> chipKinds_;
  vorn::VornGlassButton* selectVisible_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  vorn::VornGlassButton* resetFilters_ = nullptr;
  vorn::VornPrimaryButton* scanDeveloper_ = nullptr;
  QListView* list_ = nullptr;
  DevArtifactListModel* model_ = nullptr;
  DevArtifactDelegate* delegate_ = nullptr;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
