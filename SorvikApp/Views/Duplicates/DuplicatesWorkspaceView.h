#pragma once
// The panel of the duplicates tab. A header card switches between exact
// duplicates and similar photos and holds the mode's actions; below it, on
// the exact side, the funnel of the last duplicate pass (with the switch
// between folder tree and hash groups) and the line naming the places it
// could not read (only when there are some) over one of: the card shown while
// the background pass hashes, the empty card, the folder tree
// (DuplicateTreeView, made afresh each time it is shown) or the first 250
// hash-group cards with a footer naming the rest; on the similar side the
// similar-photos view. The cards and the similar side are made the first
// time they are shown: a panel opened on the folder tree builds neither.
//
// Built with the one view model and nothing else; it keeps no state of its
// own beyond its widgets, follows the view model through ViewRefresh (one
// reading per burst of changes) and calls one view-model operation per
// action. A
// Trash button asks the view model's Trash road (requestTrash), which
// screens the items and publishes a pending request; the window confirms it
// by its id (confirmTrashRequest). GUI thread only.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
}

namespace sorvik {

class CleanWorkspaceViewModel;
class DuplicateGroupListView;
class DuplicateTreeView;
class SimilarPhotosView;
class ThumbnailRequests;
class UnreadablePlacesNotice;
class ViewRefresh;

class DuplicatesWorkspaceView : public QWidget {
  Q_OBJECT

 public:
  explicit DuplicatesWorkspaceView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr,
                                   ThumbnailRequests* thumbnails = nullptr);
  ~DuplicatesWorkspaceView() override;

  // Reads the view model into the widgets now.
  void refreshNow();
  // Whether the header's actions sit on a line of their own (a narrow panel).
  bool actionsWrapped() const { return actionsWrapped_; }

  // Moves the pending request to the Trash when it is still the one with
  // this id; a newer request, or none, is left alone. Returns whether it was
  // confirmed.
  bool confirmTrashRequest(const std::string& requestId);

  // ---- Parts, for the window and the tests ----
  vorn::VornGlassButton* exactModeButton() const { return exactMode_; }
  vorn::VornGlassButton* similarModeButton() const { return similarMode_; }
  QCheckBox* buildArtifactsCheckBox() const { return buildArtifacts_; }
  vorn::VornGlassButton* keepOldestButton() const { return keepOldest_; }
  vorn::VornGlassButton* keepNewestButton() const { return keepNewest_; }
  vorn::VornGlassButton* scanDuplicatesButton() const { return scanDuplicates_; }
  vorn::VornPrimaryButton* trashButton() const { return trash_; }
  vorn::VornGlassButton* keepLargestButton() const { return keepLargest_; }
  vorn::VornGlassButton* findSimilarButton() const { return findSimilar_; }
  vorn::VornPrimaryButton* similarTrashButton() const { return similarTrash_; }
  QWidget* funnelStrip() const { return funnel_; }
  QLabel* funnelValue(int pill) const { return funnelValues_[pill]; }
  vorn::VornGlassButton* folderTreeButton() const { return folderTree_; }
  vorn::VornGlassButton* hashGroupsButton() const { return hashGroups_; }
  // What the last duplicate pass could not read; hidden when it read everything.
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  QLabel* minimumSizeNote() const { return minimumNote_; }
  QWidget* analysisCard() const { return analysisCard_; }
  QWidget* emptyCard() const { return emptyCard_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  // The folder tree while it is shown, else null.
  DuplicateTreeView* treeView() const { return treeView_; }
  // The cards and the similar side once they have been shown, else null.
  DuplicateGroupListView* groupList() const { return groupList_; }
  SimilarPhotosView* similarPhotos() const { return similarPhotos_; }
  QWidget* exactContent() const { return exactSide_; }

 signals:
  // The view model published a new pending move to the Trash (its id): the
  // window shows its confirmation.
  void trashConfirmationRequested(const QString& requestId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Puts the panel's controls in the window's tab order (a list made later
  // joins it where it belongs).
  void orderKeys();
  void readViewModel();
  void placeActions();
  void requestExactTrash();
  // The selected copies the folder tree's filter shows, while it filters:
  // what the Trash button counts and takes then. Nothing without a filter.
  std::optional<std::set<std::string>> selectionTheFilterShows() const;
  void requestSimilarTrash();

  CleanWorkspaceViewModel& viewModel_;
  ThumbnailRequests& thumbnails_;
  vorn::VornGlassButton* exactMode_ = nullptr;
  vorn::VornGlassButton* similarMode_ = nullptr;
  QHBoxLayout* headerRow_ = nullptr;
  QHBoxLayout* wrappedRow_ = nullptr;
  bool actionsWrapped_ = false;
  QWidget* exactActions_ = nullptr;
  QWidget* similarActions_ = nullptr;
  QCheckBox* buildArtifacts_ = nullptr;
  vorn::VornGlassButton* keepOldest_ = nullptr;
  vorn::VornGlassButton* keepNewest_ = nullptr;
  vorn::VornGlassButton* scanDuplicates_ = nullptr;
  vorn::VornPrimaryButton* trash_ = nullptr;
  vorn::VornGlassButton* keepLargest_ = nullptr;
  vorn::VornGlassButton* findSimilar_ = nullptr;
  vorn::VornPrimaryButton* similarTrash_ = nullptr;
  QStackedWidget* sides_ = nullptr;
  QWidget* exactSide_ = nullptr;
  QWidget* funnel_ = nullptr;
  QLabel* funnelLabels_[4] = {};
  QLabel* funnelValues_[4] = {};
  vorn::VornGlassButton* folderTree_ = nullptr;
  vorn::VornGlassButton* hashGroups_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  QLabel* minimumNote_ = nullptr;
  QStackedWidget* exactContent_ = nullptr;
  QWidget* analysisCard_ = nullptr;
  QLabel* analysisTitle_ = nullptr;
  QLabel* analysisText_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* treeHolder_ = nullptr;
  DuplicateTreeView* treeView_ = nullptr;
  DuplicateGroupListView* groupList_ = nullptr;
  SimilarPhotosView* similarPhotos_ = nullptr;
  std::optional<std::string> announcedRequest_;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
