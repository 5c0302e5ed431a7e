#pragma once
// The Docker card of the developer-sweep tab: whether the docker tool is
// there and its daemon runs, the disk use of each category the daemon
// reports with how much of it is reclaimable, and three actions: inspect,
// prune the build cache, prune dangling images. It never runs the tool
// itself and does not inspect when shown; the view model does both on its
// own queue. A prune is confirmed first (it deletes for good, past the
// Trash); the card's dialog answers only for the prune it showed. GUI thread
// only.

#include "SorvikCore/VadUdara/DockerDiskReport.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

class ViewRefresh;

class CleanWorkspaceViewModel;
class ConfirmationDialog;

class DockerDiskPanelView : public QWidget {
  Q_OBJECT

 public:
  explicit DockerDiskPanelView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~DockerDiskPanelView() override;

  void refreshNow();
  // Asks to confirm the prune of `target`.
  void askToPrune(DockerPruneTarget target);

  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }
  QLabel* reclaimable() const { return reclaimable_; }
  vorn::VornGlassButton* pruneBuildCacheButton() const { return pruneBuildCache_; }
  vorn::VornGlassButton* pruneDanglingButton() const { return pruneDangling_; }
  vorn::VornGlassButton* inspectButton() const { return inspect_; }
  QWidget* tileRow() const { return tileRow_; }
  // The tiles shown, in report order.
  const std::vector<QWidget*>& tiles() const { return tiles_; }
  ConfirmationDialog& confirmation() const { return *confirmation_; }

 private:
  void readViewModel();

  CleanWorkspaceViewModel& viewModel_;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* reclaimableCapsule_ = nullptr;
  QLabel* reclaimable_ = nullptr;
  vorn::VornGlassButton* pruneBuildCache_ = nullptr;
  vorn::VornGlassButton* pruneDangling_ = nullptr;
  vorn::VornGlassButton* inspect_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* tileRow_ = nullptr;
  QHBoxLayout* tileLayout_ = nullptr;
  std::vector<QWidget*> tiles_;
  std::vector<QString> shownTiles_;
  ConfirmationDialog* confirmation_ = nullptr;
  uint64_t presentation_ = 0;
  std::optional<DockerPruneTarget> pendingPrune_;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
