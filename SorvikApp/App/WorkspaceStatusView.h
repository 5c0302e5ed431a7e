#pragma once
// The main window's content until the full workspace views arrive: a plain,
// honest view of the workspace as it stands. It shows the selected tab, the
// folder in use, the mounted volumes, the running scan (stage, progress and
// Cancel) and the last scan's totals with the largest items of the folder
// shown, and offers Choose Folder, Scan and Cancel. Rows drill into folders;
// the selected row is what the Space bar previews. GUI thread only; the view
// model outlives the view.

#include <QByteArray>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QProgressBar;
class QPushButton;

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;

class WorkspaceStatusView : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceStatusView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  // Reads the view model again and repaints; the view model's change
  // announcements ask for it through the event loop (see ViewRefresh).
  void refresh();

  QString tabText() const;
  QString folderText() const;
  QString volumesText() const;
  QString totalsText() const;
  QString stageText() const;
  QString toastText() const;
  QTreeWidget* itemList() const { return items_; }
  QPushButton* scanButton() const { return scan_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* chooseButton() const { return choose_; }
  QPushButton* upButton() const { return up_; }
  QProgressBar* progressBar() const { return progress_; }

 private:
  void readViewModel();
  void rowActivated(QTreeWidgetItem* item);
  void rowSelected();

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_;
  // What the rows show: the folder's path and totals, and the scan's.
  QByteArray shownKey_;
  QLabel* heading_;
  QLabel* tab_;
  QLabel* folder_;
  QLabel* volumes_;
  QLabel* stage_;
  QProgressBar* progress_;
  QLabel* totals_;
  QLabel* location_;
  QTreeWidget* items_;
  QLabel* toast_;
  QPushButton* choose_;
  QPushButton* scan_;
  QPushButton* cancel_;
  QPushButton* up_;
};

}  // namespace sorvik
