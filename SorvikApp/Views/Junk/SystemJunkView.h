#pragma once
// The panel of the system-junk tab: a header card with the last scan's
// totals and the commands (search, scan, empty the Trash, clean the
// selection), a strip of category chips with "Safe Only" and "Toggle
// Visible", the line naming the places the scan could not read (only when
// there are some), and below them exactly one of the scanning card, the
// item list (SystemJunkItemListView) or the empty card.
//
// Built with the one view model and nothing else; it keeps no state of its
// own beyond its widgets, follows the view model through one queued refresh
// per burst of changes, and calls one view-model operation per command. The
// clean command hands the selection without cloud copies and Trash entries
// to the view model's Trash road (requestTrash); the window confirms it.
// Showing the panel starts nothing. GUI thread only.

#include "SorvikCore/SystemJunk/SystemJunkCategory.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vorn {
class VornFlowLayout;
class VornGlassButton;
class VornPrimaryButton;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class SystemJunkItemListView;
class UnreadablePlacesNotice;
class ViewRefresh;

class SystemJunkView : public QWidget {
  Q_OBJECT

 public:
  explicit SystemJunkView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~SystemJunkView() override;

  // Reads the view model into the widgets now.
  void refreshNow();
  // What "Clean Selected" does: asks the view model to move the selection.
  void cleanSelected();

  // ---- Parts, for the window and the tests ----
  QLabel* titleLabel() const { return title_; }
  QLabel* subtitleLabel() const { return subtitle_; }
  QLabel* countLabel() const { return count_; }
  QLabel* purgeablePill() const { return purgeable_; }
  QLineEdit* searchField() const { return search_; }
  vorn::VornGlassButton* scanButton() const { return scan_; }
  vorn::VornGlassButton* emptyTrashButton() const { return emptyTrash_; }
  vorn::VornPrimaryButton* cleanButton() const { return clean_; }
  // The chips as shown: "All" first, then the categories.
  const std::vector<vorn::VornGlassButton*>& chipButtons() const { return chips_; }
  vorn::VornGlassButton* safeOnlyButton() const { return safeOnly_; }
  vorn::VornGlassButton* toggleVisibleButton() const { return toggleVisible_; }
  // What the last scan could not read; hidden when it read everything.
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  // The Trash that could not be read, said as such; hidden when every
  // Trash was read.
  QLabel* trashNote() const { return trashNote_; }
  QWidget* scanningCard() const { return scanningCard_; }
  QWidget* emptyCard() const { return emptyCard_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  vorn::VornPrimaryButton* emptyScanButton() const { return emptyScan_; }
  SystemJunkItemListView* itemList() const { return list_; }

 private:
  void rebuildChips();
  void orderKeys();
  void tapChip(std::optional<SystemJunkCategory> category);

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* count_ = nullptr;
  QWidget* purgeableBox_ = nullptr;  // the pill's capsule
  QLabel* purgeable_ = nullptr;
  QLineEdit* search_ = nullptr;
  vorn::VornGlassButton* scan_ = nullptr;
  vorn::VornGlassButton* emptyTrash_ = nullptr;
  vorn::VornPrimaryButton* clean_ = nullptr;
  vorn::VornFlowLayout* chipRow_ = nullptr;
  std::vector<vorn::VornGlassButton*> chips_;
  std::vector<std::string> chipTexts_;  // what the chips were built from
  vorn::VornGlassButton* safeOnly_ = nullptr;
  vorn::VornGlassButton* toggleVisible_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  QLabel* trashNote_ = nullptr;
  QStackedWidget* lower_ = nullptr;
  QWidget* scanningCard_ = nullptr;
  QLabel* scanningText_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  vorn::VornPrimaryButton* emptyScan_ = nullptr;
  SystemJunkItemListView* list_ = nullptr;
};

}  // namespace sorvik
