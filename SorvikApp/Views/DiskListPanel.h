#pragma once
// The disk map's plain panel until the map itself lands: the last scan's
// totals and the largest items of the folder shown, largest first (at most
// 200 rows), with Up to the parent folder. A folder row drills in; the
// selected row is what the Space bar previews. Choose Folder and Scan start
// the scans. GUI thread only; the view model outlives the panel.

#include <QByteArray>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;

class DiskListPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DiskListPanel(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  void refresh();

  QString titleText() const;
  QString totalsText() const;
  QString locationText() const;
  QTreeWidget* itemList() const { return items_; }
  vorn::VornGlassButton* chooseButton() const { return choose_; }
  vorn::VornGlassButton* scanButton() const { return scan_; }
  vorn::VornGlassButton* upButton() const { return up_; }

 private:
  void readViewModel();
  void rowActivated(QTreeWidgetItem* item);
  void rowSelected();

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_;
  // What the rows show: the folder's path and totals, and the scan's.
  QByteArray shownKey_;
  QLabel* title_;
  QLabel* totals_;
  QLabel* location_;
  QTreeWidget* items_;
  vorn::VornGlassButton* choose_;
  vorn::VornGlassButton* scan_;
  vorn::VornGlassButton* up_;
};

}  // namespace sorvik
