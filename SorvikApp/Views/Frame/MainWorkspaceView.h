#pragma once
// The main window's content: five layers, bottom to top, the palette's
// ground, the main column (toolbar, divider, App Trash Guard banner, then
// the module sidebar beside the active module's panel), the full-screen
// scan overlay, the dashed highlight while files are dragged over the
// window, and the toast layer. It also owns the three sheets, the two Trash
// confirmations (each answer acts only on the request it showed) and the
// window-wide drop target for folders, files and applications.
//
// It keeps no state beyond the drag-hover flag: everything it shows is read
// from the view model, once per turn of the event loop after a change, and
// every action is a call on the view model or a write of one of its fields.
// The panel of a module comes from the ModulePanelRegistry; only the panel
// of the selected tab exists. The toolbar and the sidebar take their room
// beside the window's buttons from the window's title-bar metrics (the view
// tree's default until the window publishes them). GUI thread only; the
// view model outlives the view.

#include "SorvikApp/Views/Frame/ModulePanels.h"
#include "SorvikApp/Views/Frame/WorkspaceSheets.h"
#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QMimeData;

namespace vorn {
class VornGroundBackground;
class VornTitlebarMetricsObserver;
}

namespace sorvik {

class CleanWorkspaceViewModel;
class ConfirmationDialog;
class ModuleSidebar;
class ScanOverlayView;
class SuiteLiveStatus;
class SuiteOffloadBannerSlot;
class ToastLayer;
class TrashConfirmationItems;
class TrashGuardBanner;
class ViewRefresh;
class WorkspaceToolbar;

class MainWorkspaceView : public QWidget {
  Q_OBJECT

 public:
  explicit MainWorkspaceView(CleanWorkspaceViewModel& viewModel, ModulePanelRegistry panels = {},
                             WorkspaceSheetRegistry sheets = {}, QWidget* parent = nullptr);

  // What fits an 800 x 600 screen with the window's frame, a desktop panel
  // and the menu bar; below what a panel needs, the panel scrolls.
  static constexpr QSize minimumContentSize{780, 490};

  void refresh();

  WorkspaceToolbar& toolbar() const { return *toolbar_; }
  ModuleSidebar& sidebar() const { return *sidebar_; }
  TrashGuardBanner& banner() const { return *banner_; }
  SuiteLiveStatus& suiteStatus() const { return *suiteStatus_; }
  SuiteOffloadBannerSlot& offloadBanner() const { return *offloadBanner_; }
  ScanOverlayView& overlay() const { return *overlay_; }
  ToastLayer& toastLayer() const { return *toast_; }
  // The panel of the selected tab.
  QWidget* panel() const { return panel_; }
  std::optional<CleanModuleTab> panelTab() const { return panelTab_; }
  ConfirmationDialog& trashDialog() const { return *trashDialog_; }
  ConfirmationDialog& emptyTrashDialog() const { return *emptyTrashDialog_; }
  ConfirmationDialog& quitDialog() const { return *quitDialog_; }
  QDialog* sheet(WorkspaceSheet sheet) const { return sheets_->sheet(sheet); }
  bool isDropTargeted() const { return dropTargeted_; }
  QWidget* dropHighlight() const;

  // The window's title-bar metrics: the toolbar's leading padding and the
  // sidebar's top padding follow them. Shown in a window that keeps its
  // metrics (VornTitlebarMetricsObserver), the view follows that window's.
  void setTitlebarMetrics(const vorn::VornUnifiedTitlebarMetrics& metrics);
  const vorn::VornUnifiedTitlebarMetrics& titlebarMetrics() const { return titlebarMetrics_; }
  // Around the sidebar and the panel beside it, and below the sidebar's
  // top clearance.
  static constexpr int workspaceMargin = 16;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class DropHighlight;

  enum class Region { toolbar, content, sidebar };

  void readViewModel();
  void showPanel(CleanModuleTab tab);
  // F6 and Shift+F6: the keys to the next region (or the one before) that
  // has a control to take them.
  void moveKeysToRegion(bool forwards);
  void syncTrashDialog();
  void syncEmptyTrashDialog();
  void syncQuitDialog();
  void setDropTargeted(bool targeted);
  void layoutLayers();
  void followWindowTitlebar();

  CleanWorkspaceViewModel& viewModel_;
  ModulePanelRegistry panels_;
  ViewRefresh* refresh_;
  vorn::VornGroundBackground* ground_;
  QWidget* column_;
  WorkspaceToolbar* toolbar_;
  TrashGuardBanner* banner_;
  QWidget* bannerRow_;
  SuiteLiveStatus* suiteStatus_;
  SuiteOffloadBannerSlot* offloadBanner_;
  ModuleSidebar* sidebar_;
  QHBoxLayout* workspaceRow_;
  vorn::VornUnifiedTitlebarMetrics titlebarMetrics_;
  QPointer<vorn::VornTitlebarMetricsObserver> followedTitlebar_;
  QScrollArea* panelScroll_;
  QWidget* panelArea_;
  QWidget* panel_ = nullptr;
  std::optional<CleanModuleTab> panelTab_;
  ScanOverlayView* overlay_;
  DropHighlight* highlight_;
  ToastLayer* toast_;
  ConfirmationDialog* trashDialog_;
  TrashConfirmationItems* trashItems_;
  ConfirmationDialog* emptyTrashDialog_;
  ConfirmationDialog* quitDialog_;
  WorkspaceSheetHost* sheets_;
  bool dropTargeted_ = false;
  // A look at whether the overlay must go is queued (once per turn).
  bool overlayLookPending_ = false;
};

}  // namespace sorvik
