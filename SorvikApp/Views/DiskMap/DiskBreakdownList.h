#pragma once
// The largest-items list beside the disk map: a model over the first 150
// direct children of the folder shown (in the folder's own order; the list
// never sorts), a delegate that draws each child as a DiskBreakdownChildRow
// and a view that turns the pointer into the row's hover, its click (open)
// and its small buttons (Quick Look for files, show in the file manager,
// move to the Trash). The model names the folder's children and never copies
// the tree. GUI thread only.

#include "SorvikApp/Views/DiskMap/DiskBreakdownChildRow.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/LinkedFileNames.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QAbstractListModel>
#include <QListView>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class DiskHoverMonitor;

class DiskBreakdownListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int maximumRows = 150;

  explicit DiskBreakdownListModel(QObject* parent = nullptr);

  // The folder whose children are listed; none lists nothing.
  void setFolder(const std::optional<DiskNode>& folder);
  const std::optional<DiskNode>& folder() const { return folder_; }
  void setSelectedID(const std::optional<std::string>& selectedID);
  void setLanguage(vorn::VornLanguage language);
  vorn::VornLanguage language() const { return language_; }

  DiskNode child(int row) const;
  std::string childID(int row) const;
  bool isSelected(int row) const;
  // The folder's effective size raised to at least 1.
  int64_t parentTotal() const;
  // The scan's files of several names, for what their rows say of them.
  void setLinkedFiles(std::shared_ptr<const LinkedFileNames> linked) { linked_ = std::move(linked); }
  // How many names the child of `row` has (1 for a folder, or a file of one).
  uint64_t linkCountOf(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::optional<DiskNode> folder_;
  std::shared_ptr<const LinkedFileNames> linked_;
  std::optional<std::string> selectedID_;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
  int rows_ = 0;
};

// Where a row's parts lie within its rectangle.
struct DiskBreakdownRowGeometry {
  QRectF card;      // the rounded background
  QRectF icon;      // the kind symbol's frame
  QRectF nameLine;  // name (left) and size (right)
  QRectF bar;       // the share bar's track
  QRectF percentage;
  std::vector<QRectF> buttons;  // one per action, left to right

  static constexpr int rowHeight = 49;
  static constexpr int rowSpacing = 6;
  static DiskBreakdownRowGeometry forRow(const QRect& itemRect, size_t actionCount);
};

// The row itself (open it) and its buttons, through the one row delegate.
class DiskBreakdownDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  // Target ids: the row's own click, then the DiskBreakdownAction values
  // after it.
  static constexpr int openRow = 0;
  static int targetOf(DiskBreakdownAction action) { return 1 + static_cast<int>(action); }

  explicit DiskBreakdownDelegate(DiskBreakdownListModel& model, QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Paints one row: `row` as the child row presents it, `name` elided to fit.
  static void paintRow(QPainter& painter, const QRect& rect, const DiskBreakdownRowPresentation& row,
                       const QString& name, bool highlighted);

  // A list's first frame makes every symbol of its rows and loads its fonts.
  // `warmUp(look)` paints one look of a row (a folder in one colour of the
  // palette, or a file, with their buttons and texts) into a scratch picture,
  // for 0 <= look < warmUpLooks, so that the first frame finds them made.
  static constexpr int warmUpLooks = 11;
  static void warmUp(int look, qreal devicePixelRatio);

 Q_SIGNALS:
  void rowOpened(int row);
  void rowAction(int row, sorvik::DiskBreakdownAction action);

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  QString dynamicName(const QModelIndex& index, int id) const override;
  std::optional<std::string> itemPath(const QModelIndex& index) const override;

 private:
  DiskBreakdownListModel& model_;
};

class DiskBreakdownListView : public QListView {
  Q_OBJECT

 public:
  DiskBreakdownListView(DiskBreakdownListModel& model, DiskHoverMonitor& hoverMonitor, QWidget* parent = nullptr);

  DiskBreakdownListModel& listModel() const { return model_; }
  // The row under the pointer (the row's own hover flag), -1 for none.
  int hoveredRow() const { return hoveredRow_; }
  // The row of the node the maps hover (the shared hover monitor's), -1 for
  // none: lit as the row under the pointer is.
  int mapHoveredRow() const { return mapHoveredRow_; }
  // The action button at a point of the viewport, if any.
  std::optional<DiskBreakdownAction> actionAt(const QPoint& viewportPoint) const;
  // Forgets the hovered row (the list changed under the pointer).
  void resetHover();

 signals:
  void drillRequested(const sorvik::DiskNode& child);
  void actionRequested(const sorvik::DiskNode& child, sorvik::DiskBreakdownAction action);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHoveredRow(int row);
  // Follows the shared hover once the monitor has stored its new value.
  void scheduleMapHoverSync();
  void syncMapHover();
  // Paints the delegate's next look not yet painted, then the next, one per
  // turn of the event loop.
  void warmUpNextLook();

  DiskBreakdownListModel& model_;
  DiskHoverMonitor& hoverMonitor_;
  int hoveredRow_ = -1;
  std::string hoveredID_;
  int mapHoveredRow_ = -1;
  bool mapHoverSyncPending_ = false;
};

}  // namespace sorvik
