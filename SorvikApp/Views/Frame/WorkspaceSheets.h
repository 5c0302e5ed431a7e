#pragma once
// The window's three sheets: the cluster planner, the version history and
// logs, and the preferences with the ignore list. Each is shown while its
// flag in the view model is true and writes the flag back to false when it
// is closed (its own control, Escape, the window system). What a sheet holds
// comes from one factory per sheet (WorkspaceSheetRegistry), so a sheet's own
// view is plugged in by one line. GUI thread only.

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

namespace sorvik {

class CleanWorkspaceViewModel;

enum class WorkspaceSheet { clusterPlanner, versionLogs, settings };

// Makes a sheet's content; `close` ends the sheet (and clears its flag).
using SheetContentFactory = std::function<QWidget*(CleanWorkspaceViewModel&, std::function<void()> close)>;

class WorkspaceSheetRegistry {
 public:
  WorkspaceSheetRegistry();
  void setFactory(WorkspaceSheet sheet, SheetContentFactory factory);
  QWidget* makeContent(WorkspaceSheet sheet, CleanWorkspaceViewModel& viewModel, std::function<void()> close) const;

 private:
  std::array<SheetContentFactory, 3> factories_;
};

// Follows the three flags: opens a window-modal sheet over `window` when a
// flag is raised, closes it when the flag drops. A sheet stays centred over
// the window when the window is resized.
class WorkspaceSheetHost : public QObject {
  Q_OBJECT

 public:
  WorkspaceSheetHost(CleanWorkspaceViewModel& viewModel, WorkspaceSheetRegistry registry, QWidget& window);

  // Reads the flags (the window calls it on every refresh).
  void sync();
  // The sheet shown for the flag, or null.
  QDialog* sheet(WorkspaceSheet sheet) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void centre(QDialog& dialog) const;
  bool flag(WorkspaceSheet sheet) const;
  void clearFlag(WorkspaceSheet sheet);

  CleanWorkspaceViewModel& viewModel_;
  WorkspaceSheetRegistry registry_;
  QWidget& window_;
  std::array<QPointer<QDialog>, 3> sheets_;
};

}  // namespace sorvik
