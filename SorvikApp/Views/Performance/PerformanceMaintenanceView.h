#pragma once
// The Performance module's panel, one scrolling column of four cards: live
// memory and swap (a segmented bar and five figures, the pressure badge,
// Refresh All), the nine one-click chores in an adaptive grid (one runs at
// a time; each keeps its last result line), the local btrfs snapshots with
// a note on who thins them, and the startup items with search, the system-items
// switch, enable/disable of the user's own items, reveal and Trash.
//
// Built with the one view model; showing it takes a fresh memory sample and,
// without an audit yet, starts one. The first frame shows the cards at the
// top (memory, the suite strip, virtual memory); the cards below them (the
// chores, three tiles at a time, the snapshots, the startup items) are built
// after it, a portion per turn of the event loop, with a spinner at the foot
// of the column until the last is in: built at once, the panel held the GUI
// thread 30-60 ms on a loaded machine. Hidden (the window switched to another module), the panel
// builds nothing more; shown again, it goes on. It keeps no state beyond its widgets,
// follows the view model through one queued refresh per burst of changes,
// and calls one view-model operation per action (the Trash road asks the
// window's confirmation). What it shows is worked out by
// PerformancePresenter. GUI thread only; the view model outlives the panel.

#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Performance/StartupAgentItem.h"

#include <QEvent>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vorn {
class VornActivitySpinner;
class VornAdaptiveGrid;
class VornSuiteQuickActionsStrip;
class VornVirtualMemoryGaugeCard;
class VornGlassButton;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class SuiteLiveStatus;
class ViewRefresh;
namespace shellWidgets {
using AdaptiveGrid = vorn::VornAdaptiveGrid;
class ShapeBackground;
}  // namespace shellWidgets

// The memory bar: used, wired and compressed segments over a capsule track.
class MemoryUsageBar : public QWidget {
 public:
  explicit MemoryUsageBar(QWidget* parent = nullptr);
  void setMemory(int64_t total, int64_t used, int64_t wired, int64_t compressed);
  QSize sizeHint() const override { return {300, 10}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int64_t total_ = 0;
  int64_t used_ = 0;
  int64_t wired_ = 0;
  int64_t compressed_ = 0;
};

class PerformanceMaintenanceView : public QWidget {
  Q_OBJECT

 public:
  explicit PerformanceMaintenanceView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~PerformanceMaintenanceView() override;

  void refreshNow();
  // Whether every card is built.
  bool isBuilt() const { return nextPortion_ == lowerPortionCount; }
  // Builds the cards still to come now.
  void finishBuilding();

  // ---- Parts, for the tests ----
  QLabel* pressureBadgeLabel() const { return pressureText_; }
  vorn::VornGlassButton* refreshAllButton() const { return refreshAll_; }
  MemoryUsageBar* memoryBar() const { return bar_; }
  QLabel* memoryValue(int index) const { return pillValues_[static_cast<size_t>(index)]; }
  QLabel* totalMemoryLabel() const { return total_; }
  vorn::VornSuiteQuickActionsStrip* suiteStrip() const { return suiteStrip_; }
  vorn::VornVirtualMemoryGaugeCard* virtualMemoryCard() const { return virtualMemoryCard_; }
  // The status the virtual-memory card follows.
  SuiteLiveStatus* suiteStatus() const { return suiteStatus_; }
  vorn::VornGlassButton* runButton(MaintenanceTaskKind kind) const { return tiles_[index(kind)].run; }
  vorn::VornActivitySpinner* tileSpinner(MaintenanceTaskKind kind) const { return tiles_[index(kind)].spinner; }
  QWidget* tileResult(MaintenanceTaskKind kind) const { return tiles_[index(kind)].resultRow; }
  QLabel* tileResultText(MaintenanceTaskKind kind) const { return tiles_[index(kind)].resultText; }
  // The parts of the lower cards are null until their card is built.
  int taskGridColumns() const;
  QLabel* snapshotsTitle() const { return snapshotsTitle_; }
  QLabel* thinningNote() const { return thinningNote_; }
  QStringList listedSnapshots() const;
  QLabel* agentsTitle() const { return agentsTitle_; }
  QCheckBox* systemItemsBox() const { return systemItems_; }
  QLineEdit* agentSearchField() const { return search_; }
  QLabel* noAgentsLabel() const { return noAgents_; }
  // The rows of the listed agents, in order.
  const std::vector<QWidget*>& agentRows() const { return agentRows_; }

 private:
  static size_t index(MaintenanceTaskKind kind) { return static_cast<size_t>(kind); }
  void readViewModel();
  QWidget* makeMemoryCard();
  QWidget* makeSuiteStrip();
  QWidget* makeVirtualMemoryCard();
  // The chores' card with an empty grid; addTaskTiles fills it in order.
  QWidget* makeMaintenanceCard();
  void addTaskTiles(size_t first, size_t last);
  QWidget* makeSnapshotsCard();
  QWidget* makeAgentsCard();
  QWidget* makeAgentRow(const StartupAgentItem& agent);
  // Builds the next portion of the lower cards and reads the view model
  // into it.
  void buildNextPortion();
  // The next portion in a later turn (one at a time); it is left for
  // showEvent when its turn finds the panel hidden.
  void scheduleNextPortion();
  static QEvent::Type nextPortionEvent();

 protected:
  void showEvent(QShowEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  static constexpr int lowerPortionCount = 5;

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  // The spinner at the foot of the column while cards are still to come.
  QWidget* building_ = nullptr;
  int nextPortion_ = 0;
  bool portionScheduled_ = false;
  SuiteLiveStatus* suiteStatus_ = nullptr;
  vorn::VornSuiteQuickActionsStrip* suiteStrip_ = nullptr;
  vorn::VornVirtualMemoryGaugeCard* virtualMemoryCard_ = nullptr;
  QLabel* memorySymbol_ = nullptr;
  QLabel* memoryTitle_ = nullptr;
  shellWidgets::ShapeBackground* pressureBadge_ = nullptr;
  QLabel* pressureText_ = nullptr;
  vorn::VornGlassButton* refreshAll_ = nullptr;
  MemoryUsageBar* bar_ = nullptr;
  std::array<QLabel*, 5> pillTitles_{};
  std::array<QLabel*, 5> pillValues_{};
  QLabel* total_ = nullptr;
  QLabel* maintenanceTitle_ = nullptr;
  shellWidgets::AdaptiveGrid* taskGrid_ = nullptr;
  struct TaskTile {
    vorn::VornGlassButton* run = nullptr;
    vorn::VornActivitySpinner* spinner = nullptr;
    QLabel* title = nullptr;
    QLabel* description = nullptr;
    QWidget* resultRow = nullptr;
    QLabel* resultIcon = nullptr;
    QLabel* resultText = nullptr;
  };
  std::array<TaskTile, 9> tiles_{};
  QLabel* snapshotsTitle_ = nullptr;
  QLabel* thinningNote_ = nullptr;
  std::array<QWidget*, 8> snapshotRows_{};
  std::array<QLabel*, 8> snapshotNames_{};
  std::array<QLabel*, 8> snapshotDates_{};
  QLabel* noSnapshots_ = nullptr;
  QLabel* agentsTitle_ = nullptr;
  QCheckBox* systemItems_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* noAgents_ = nullptr;
  QVBoxLayout* agentList_ = nullptr;
  std::vector<QWidget*> agentRows_;
  std::vector<StartupAgentItem> shownAgents_;
  vorn::VornLanguage shownLanguage_ = vorn::VornLanguage::en;
};

}  // namespace sorvik
