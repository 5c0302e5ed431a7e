#pragma once
// The exact duplicates as a folder tree: the filter, the row count and the
// open-all, close-all and clear-selection buttons; while every copy of some
// group is selected, a warning banner that puts one copy of each back; then
// the rows (a list view over DuplicateTreeModel, painted by
// DuplicateTreeDelegate), or a card saying that nothing matches.
//
// Built by the duplicates workspace with the view model and the tree it
// holds; setRoot() hands it a newer tree. The open folders, open copy lists
// and the filter are its own (DuplicateTreeUIState) and start afresh with
// every new view; the selection is the view model's. It follows the view
// model through ViewRefresh (one reading per burst of changes), and a
// selection change repaints only the rows it touches. GUI thread only.

#include "SorvikApp/Views/Duplicates/DuplicateTreeUIState.h"
#include "SorvikCore/Duplicates/DuplicateTreeNode.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

class CleanWorkspaceViewModel;
class DuplicateTreeDelegate;
class DuplicateTreeModel;
class ViewRefresh;

class DuplicateTreeView : public QWidget {
  Q_OBJECT

 public:
  DuplicateTreeView(CleanWorkspaceViewModel& viewModel, const DuplicateTreeNode& root, QWidget* parent = nullptr);
  ~DuplicateTreeView() override;

  // A newer tree of the view model (the same tree again changes nothing).
  void setRoot(const DuplicateTreeNode& root);
  // Reads the view model and the state into the widgets now (the refresh
  // does the same after a burst of changes).
  void refreshNow();

  DuplicateTreeUIState& state() { return state_; }
  DuplicateTreeModel& model() { return *model_; }
  DuplicateTreeDelegate& delegate() { return *delegate_; }
  QListView* list() const { return list_; }
  QLineEdit* filterField() const { return filter_; }
  QToolButton* clearFilterButton() const { return clearFilter_; }
  QLabel* rowCountLabel() const { return rowCount_; }
  vorn::VornGlassButton* expandAllButton() const { return expandAll_; }
  vorn::VornGlassButton* collapseButton() const { return collapse_; }
  vorn::VornGlassButton* clearSelectionButton() const { return clearSelection_; }
  QWidget* banner() const { return banner_; }
  QLabel* bannerMessage() const { return bannerMessage_; }
  vorn::VornGlassButton* keepOneButton() const { return keepOne_; }
  QWidget* listCard() const { return listCard_; }
  QWidget* noMatchCard() const { return noMatchCard_; }
  QLabel* noMatchMessage() const { return noMatchMessage_; }

 private:
  void readViewModel();

  CleanWorkspaceViewModel& viewModel_;
  DuplicateTreeUIState state_;
  std::unique_ptr<DuplicateTreeModel> model_;
  DuplicateTreeDelegate* delegate_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QToolButton* clearFilter_ = nullptr;
  QLabel* filterSymbol_ = nullptr;
  QLabel* rowCount_ = nullptr;
  vorn::VornGlassButton* expandAll_ = nullptr;
  vorn::VornGlassButton* collapse_ = nullptr;
  vorn::VornGlassButton* clearSelection_ = nullptr;
  QWidget* banner_ = nullptr;
  QLabel* bannerMessage_ = nullptr;
  vorn::VornGlassButton* keepOne_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* listCard_ = nullptr;
  QListView* list_ = nullptr;
  QWidget* noMatchCard_ = nullptr;
  QLabel* noMatchMessage_ = nullptr;
  ViewRefresh* refresh_ = nullptr;
  std::optional<vorn::VornLanguage> shownLanguage_;
};

}  // namespace sorvik
