#pragma once
// The system-junk panel's list: one card per category section of the view
// model's junk caches, one row per listed item, as one model (a header row
// per section, then its items) with a view and a delegate, so that 100,000
// items cost a row index, not a widget, each. Rows and cards follow the
// published sections in their order; the list never sorts or filters.
//
// The model maps rows to (section, item) positions and reads the items from
// the view model whenever it is asked, so it never holds an item the
// report no longer has; it resets whenever its rows would show other items
// (a new report, filter, search, ignore or removal; a scan that reorders a
// section without changing its size too), and a keystroke that keeps every
// row's item, or a selection change, only repaints. A row's controls (checkbox, evict, ignore, preview, reveal) are
// hit-tested by the delegate and carried out by the view through one
// view-model operation each. GUI thread only.

#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <QAbstractListModel>
#include <QListView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

class CleanWorkspaceViewModel;
struct JunkCategorySection;

class SystemJunkListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { kindRole = Qt::UserRole + 1 };
  enum class RowKind { sectionHeader, item };

  explicit SystemJunkListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);

  // Reads the published sections; resets the rows when they were written
  // since. Returns whether it did.
  bool sync();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  struct Position {
    size_t section = 0;
    std::optional<size_t> item;  // none: the section's header row
    bool lastOfSection = false;
  };
  Position position(int row) const;
  // The row's section and item as published now (null when the sections
  // were written since the rows were counted, and the refresh that counts
  // them again is still queued: the row may stand for another item by
  // then).
  const JunkCategorySection* section(int row) const;
  const SystemJunkItem* item(int row) const;
  // The first row of each section (its header).
  const std::vector<int>& sectionStarts() const { return starts_; }

 private:
  CleanWorkspaceViewModel& viewModel_;
  std::vector<size_t> shape_;  // the item count of each section
  // The writes of the sections and of the report the rows were made at,
  // and the items they show, in row order (headers left out): within one
  // report an item's address names it.
  uint64_t sectionWrites_ = 0;
  uint64_t reportWrites_ = 0;
  std::vector<const SystemJunkItem*> listed_;
  std::vector<int> starts_;
  int rows_ = 0;
};

// What the delegate hit in a row.
enum class JunkRowAction { toggleSelection, evict, ignore, quickLook, reveal };

// Where a row's parts lie, from the row's rectangle: one function for both
// painting and hit-testing.
struct JunkRowGeometry {
  QRect card;       // the card's inner row (padding 14 on each side)
  QRect row;        // the highlighted row itself
  QRect lead;       // checkbox or symbol
  QRect text;
  QRect size;
  QRect evict;      // empty unless a cloud copy
  QRect ignore;
  QRect quickLook;
  QRect reveal;
};
JunkRowGeometry junkRowGeometry(const QRect& rowRect, bool lastOfSection, int evictWidth);
// The heights of the two kinds of row (a header holds the gap above its
// card unless it is the first).
int junkHeaderHeight(bool first);
int junkItemHeight(bool lastOfSection);

class SystemJunkRowDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  SystemJunkRowDelegate(CleanWorkspaceViewModel& viewModel, SystemJunkListModel& model, QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  int evictWidth() const;

 Q_SIGNALS:
  void actionRequested(int row, JunkRowAction action);

 protected:
  vorn::VornLanguage language() const override;
  // The target ids are the JunkRowAction values.
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  std::optional<std::string> itemPath(const QModelIndex& index) const override;
  // Its id: one path may be listed in two categories.
  std::optional<std::string> itemKey(const QModelIndex& index) const override;
  QString itemName(const QModelIndex& index) const override;
  QString dynamicName(const QModelIndex& index, int id) const override;
  QString dynamicTip(const QModelIndex& index, int id) const override;

 private:
  void paintHeader(QPainter& painter, const QRect& rect, int row) const;
  void paintItem(QPainter& painter, const QRect& rect, int row) const;

  CleanWorkspaceViewModel& viewModel_;
  SystemJunkListModel& model_;
};

class SystemJunkItemListView : public QListView {
  Q_OBJECT

 public:
  explicit SystemJunkItemListView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  // Follows the view model: a reset for a new shape, laid out at once; the
  // rows in view repaint either way.
  void refresh();
  // Carries out a row's control, as a click on it does.
  void act(int row, JunkRowAction action);

  SystemJunkListModel& listModel() { return model_; }
  SystemJunkRowDelegate& rowDelegate() { return delegate_; }
  // Where the control lies in the row (for tests and accessibility).
  QRect actionRect(int row, JunkRowAction action) const;

 protected:
  // A checkbox's change repaints its row only: QListView would lay out
  // every row again (100,000 size hints) for a change of no row's size.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  SystemJunkListModel model_;
  SystemJunkRowDelegate delegate_;
};

}  // namespace sorvik
