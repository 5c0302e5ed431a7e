#pragma once
// The disk-map panel: after a scan, a breadcrumb bar (Up, the chain from the
// scan root to the folder shown, the Sunburst/Treemap switch and the
// folder's size and file count) above the map, drawn as a sunburst or a
// squarified treemap, beside the list of the folder's largest items; before
// any scan, an empty state that starts one (a folder, a split into
// clusters, or a one-click smart cluster).
//
// The panel keeps no state of its own but the sunburst's layout cache: the
// scan, the drill path, the hovered and selected node and the map style are
// the view model's, and every action is one call of a view-model operation
// (drilling through its navigation, previews through its preview, reveals
// through its asynchronous file-manager call, moves to the Trash through its
// confirmed request road). It follows the view model's change announcements
// through ViewRefresh (one reading per burst) and rebuilds only what
// changed; the hover reaches the maps through the shared monitor without
// the panel.
//
// Host it as the Disk Map module's content: `new SunburstDiskMapView(vm)`;
// it needs nothing else and emits nothing. GUI thread only; the view model
// outlives the panel.

#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "SorvikCore/Scanner/ScanCluster.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QStackedWidget;

namespace vorn {
class VornFlowLayout;
class VornGlassButton;
class VornPrimaryButton;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class DiskBreakdownListModel;
class DiskBreakdownListView;
class SunburstInteractiveCanvas;
class TreemapDiskMapView;
class ViewRefresh;
enum class DiskBreakdownAction;

class SunburstDiskMapView : public QWidget {
  Q_OBJECT

 public:
  explicit SunburstDiskMapView(CleanWorkspaceViewModel& vm, QWidget* parent = nullptr);
  ~SunburstDiskMapView() override;

  // Reads the view model now (the announcements ask for it through the
  // event loop).
  void refresh();

  // The parts, for the window's tests and the screenshot program.
  QWidget* emptyState() const { return emptyState_; }
  QWidget* mapContent() const { return content_; }
  SunburstInteractiveCanvas* sunburst() const { return sunburst_; }
  TreemapDiskMapView* treemap() const { return treemap_; }
  DiskBreakdownListView* breakdownList() const { return list_; }
  vorn::VornGlassButton* upButton() const { return up_; }
  vorn::VornGlassButton* sunburstButton() const { return sunburstStyle_; }
  vorn::VornGlassButton* treemapButton() const { return treemapStyle_; }
  const std::vector<QAbstractButton*>& breadcrumbButtons() const { return crumbs_; }
  QLabel* sizeLabel() const { return size_; }
  QLabel* fileCountLabel() const { return files_; }
  QLabel* listTitle() const { return listTitle_; }
  QLabel* listCount() const { return listCount_; }
  QLabel* emptyFolderLabel() const { return emptyFolder_; }
  vorn::VornPrimaryButton* chooseFolderButton() const { return choose_; }
  vorn::VornGlassButton* splitFolderButton() const { return split_; }
  const std::vector<QAbstractButton*>& clusterChips() const { return chips_; }
  const SunburstLayoutCache& layoutCache() const { return layoutCache_; }
  // Refreshes made so far.
  int refreshCount() const { return refreshCount_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* makeEmptyState();
  QWidget* makeContent();
  void readViewModel();
  void readEmptyState(vorn::VornLanguage language);
  void readBreadcrumbs(const std::vector<DiskNode>& chain, vorn::VornLanguage language);
  void rowAction(const DiskNode& child, DiskBreakdownAction action);
  void rowOpened(const DiskNode& child);

  CleanWorkspaceViewModel& vm_;
  SunburstLayoutCache layoutCache_;
  ViewRefresh* refresh_ = nullptr;
  int refreshCount_ = 0;

  QStackedLayout* pages_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QWidget* content_ = nullptr;

  // Empty state.
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  vorn::VornPrimaryButton* choose_ = nullptr;
  vorn::VornGlassButton* split_ = nullptr;
  QWidget* chipBlock_ = nullptr;
  QLabel* chipCaption_ = nullptr;
  vorn::VornFlowLayout* chipRow_ = nullptr;
  std::vector<QAbstractButton*> chips_;
  std::vector<ScanCluster> shownClusters_;

  // Breadcrumb bar.
  vorn::VornGlassButton* up_ = nullptr;
  QHBoxLayout* crumbRow_ = nullptr;
  std::vector<QAbstractButton*> crumbs_;
  std::vector<QWidget*> crumbParts_;
  vorn::VornGlassButton* sunburstStyle_ = nullptr;
  vorn::VornGlassButton* treemapStyle_ = nullptr;
  QLabel* size_ = nullptr;
  QLabel* files_ = nullptr;

  // Map and list.
  QStackedWidget* maps_ = nullptr;
  SunburstInteractiveCanvas* sunburst_ = nullptr;
  TreemapDiskMapView* treemap_ = nullptr;
  DiskBreakdownListModel* listModel_ = nullptr;
  DiskBreakdownListView* list_ = nullptr;
  QLabel* listTitle_ = nullptr;
  QLabel* listCount_ = nullptr;
  QLabel* emptyFolder_ = nullptr;

  // What the content shows now: the folder (its stored node), the chain's
  // length and the language, so that a refresh that changes none of them
  // rebuilds nothing.
  std::optional<DiskNode> shownNode_;
  std::string shownKey_;
  size_t shownChain_ = 0;
  std::optional<vorn::VornLanguage> shownLanguage_;
  std::optional<vorn::VornLanguage> emptyLanguage_;
  // The maps' accessible description: the folder's largest items.
  QString mapDescription_;
};

}  // namespace sorvik
