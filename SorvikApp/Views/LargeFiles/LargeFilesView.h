#pragma once
// The panel of the large-files tab. A header card holds the size-threshold
// chips, the filter field, the sort button and the Trash button for the
// selection; below it either the list of the view model's filtered large
// files or an empty card (the scan invitation with "Choose Folder" before
// any scan, else the threshold message).
//
// The list is an item model over the view model's filteredLargeFiles() with
// a painting delegate: the rows are never widgets, and a change of the
// threshold, filter or order resets the model once. The view model does the
// filtering and sorting; the panel only writes the user's choices back into
// its published fields and calls one operation per action. Moves to the
// Trash go through requestTrash; the window confirms the pending request by
// its id. GUI thread only.

#include "SorvikApp/ViewModels/ItemRefs.h"
#include "SorvikCore/Models/LargeFileItem.h"

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
}

namespace sorvik {

class ViewRefresh;

class CleanWorkspaceViewModel;
class UnreadablePlacesNotice;

// The rows: the view model's filtered large files as they stood at the last
// refresh. A row names an item of the view model's scan result, never a copy.
class LargeFileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit LargeFileListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  // Display: the file's name; accessible text: name, folder, age and size.
  QVariant data(const QModelIndex& index, int role) const override;

  // The row's item; null when the scan result it named has been replaced
  // since the last refresh (the refresh that follows every change is queued).
  const LargeFileItem* item(int row) const;
  const ItemRefs<LargeFileItem>& listed() const { return listed_; }

  // Reads the list again when what decides it changed (the scan result, the
  // threshold, the filter text, the order, the ignore list): one reset; else
  // repaints the rows (selection and language show on every row).
  void refresh();
  // How many resets the refreshes made (for the tests and the benchmark).
  int64_t resetCount() const { return resets_; }

  // The number and effective bytes of the listed files that are selected:
  // the selection is looked up in an index of the rows (made on first need
  // after a reset), so a click with half of 100,000 files selected does not
  // walk every row through the selection's tree.
  struct SelectedTotals {
    size_t count = 0;
    int64_t bytes = 0;
  };
  SelectedTotals selectedTotals(const std::set<std::string>& selected);

 private:
  struct Inputs {
    // Which write of the scan result the rows were read from: the rows point
    // into that result's files, and a later result may reuse its memory.
    uint64_t resultWrites = 0;
    int64_t minSizeMB = 0;
    std::string searchText;
    int order = 0;
    std::set<std::string> ignored;

    friend bool operator==(const Inputs&, const Inputs&) = default;
  };
  Inputs currentInputs() const;

  CleanWorkspaceViewModel& viewModel_;
  ItemRefs<LargeFileItem> listed_;
  std::unordered_map<std::string_view, const LargeFileItem*> index_;
  std::optional<Inputs> inputs_;
  int64_t resets_ = 0;
};

class LargeFileRowDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double rowHeight = 38;
  static constexpr double rowSpacing = 6;
  static constexpr double sizeWidth = 84;
  static constexpr double buttonSide = 18;

  LargeFileRowDelegate(CleanWorkspaceViewModel& viewModel, LargeFileListModel& model, QObject* parent = nullptr);

  enum class Part { none, checkBox, quickLook, ignore, reveal, trash };
  struct RowLayout {
    QRectF row;
    QRectF checkBox;
    QRectF icon;
    QRectF name;
    QRectF folder;
    QRectF age;
    QRectF size;
    QRectF quickLook;
    QRectF ignore;
    QRectF reveal;
    QRectF trash;
  };
  RowLayout rowLayout(const QRect& rect) const;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Runs the part's action for the row (a check box toggles the selection).
  bool activate(int row, Part part);

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override { return activate(row, static_cast<Part>(id)); }
  std::optional<std::string> itemPath(const QModelIndex& index) const override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  LargeFileListModel& model_;
};

class LargeFilesView : public QWidget {
  Q_OBJECT

 public:
  explicit LargeFilesView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~LargeFilesView() override;

  // Reads the view model into the widgets now.
  void refreshNow();

  // ---- Parts, for the window and the tests ----
  vorn::VornGlassButton* chip(size_t index) const { return chips_[index]; }
  QLineEdit* filterField() const { return filter_; }
  vorn::VornGlassButton* sortButton() const { return sort_; }
  vorn::VornPrimaryButton* trashButton() const { return trash_; }
  QWidget* listCard() const { return listCard_; }
  QWidget* emptyCard() const { return emptyCard_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  vorn::VornPrimaryButton* chooseFolderButton() const { return chooseFolder_; }
  QListView* list() const { return list_; }
  // The folders the scan could not read: their large files are missing.
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  LargeFileListModel& model() const { return *model_; }
  LargeFileRowDelegate& delegate() const { return *delegate_; }

 private:
  void readViewModel();
  void requestSelectionTrash();

  CleanWorkspaceViewModel& viewModel_;
  std::array<vorn::VornGlassButton*, 4> chips_{};
  QLineEdit* filter_ = nullptr;
  vorn::VornGlassButton* sort_ = nullptr;
  vorn::VornPrimaryButton* trash_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* listCard_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  vorn::VornPrimaryButton* chooseFolder_ = nullptr;
  QListView* list_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  LargeFileListModel* model_ = nullptr;
  LargeFileRowDelegate* delegate_ = nullptr;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
