#pragma once
// The exact duplicates as hash-group cards: the first 250 groups of the view
// model (largest saving first), one card each, and under them, when groups
// were left out, a footer that says so. A card is a header (copies, hash,
// size of one copy, saving) over one row per copy: check box, thumbnail (a
// picture's own, else a document symbol), name, folder, date, preview and
// reveal. The cards are painted by a delegate over an item model, so the
// list builds nothing for the cards off screen.
//
// Thumbnails are decoded off the GUI thread (ThumbnailRequests); one that
// arrives repaints only the cards that still show its path. GUI thread only.

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <string>
#include <vector>

class QListView;

namespace sorvik {

class CleanWorkspaceViewModel;
struct DuplicateGroup;
class ThumbnailRequests;

class DuplicateGroupListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  DuplicateGroupListModel(CleanWorkspaceViewModel& viewModel, ThumbnailRequests& thumbnails,
                          QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The card's group; null for the footer row.
  const DuplicateGroup* group(int row) const;
  bool isFooter(int row) const { return group(row) == nullptr && row < rowCount(); }
  int listedGroups() const { return static_cast<int>(listed_.size()); }
  // Reads the groups again (a reset when any listed group changed), else
  // reports every card (selection and language show on every card).
  void refresh();
  // The rows (cards) that show `path` now.
  std::vector<int> rowsShowing(const std::string& path) const;

 private:
  void takeThumbnail(const QString& path);

  CleanWorkspaceViewModel& viewModel_;
  ThumbnailRequests& thumbnails_;
  // The groups the cards show, as they were at the last refresh: the list
  // counts, lays out and paints these, never the view model's groups, which
  // may be shorter by then (a scan of another folder) while a layout of a
  // hidden list is still pending.
  std::vector<DuplicateGroup> listed_;
  bool footer_ = false;
};

// A card's controls: per file of the group (a number `file` from 0) its
// check box, preview and reveal, each id made by `targetId`.
class DuplicateGroupCardDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  enum class Part { checkBox, quickLook, reveal };
  static int targetId(size_t file, Part part) { return static_cast<int>(file) * 3 + static_cast<int>(part); }

  static constexpr double cardGap = 12;
  static constexpr double inset = 14;
  static constexpr double headerHeight = 20;
  static constexpr double fileRowHeight = 38;
  static constexpr double rowSpacing = 8;
  static constexpr double thumbnailSide = 30;

  DuplicateGroupCardDelegate(CleanWorkspaceViewModel& viewModel, DuplicateGroupListModel& model,
                             ThumbnailRequests& thumbnails, QObject* parent = nullptr);

  struct FileRowLayout {
    QRectF row;
    QRectF checkBox;
    QRectF thumbnail;
    QRectF name;
    QRectF folder;
    QRectF date;
    QRectF quickLook;
    QRectF reveal;
  };
  struct CardLayout {
    QRectF card;
    QRectF header;
    std::vector<FileRowLayout> files;
  };
  static double cardHeight(size_t files);
  CardLayout cardLayout(const QRect& rect, const DuplicateGroup& group) const;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool activate(const QRect& rect, int row, const QPointF& point);
  using RowActionDelegate::activate;

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  QString dynamicName(const QModelIndex& index, int id) const override;
  int buttonOf(int id) const override { return id % 3; }
  std::optional<std::string> itemPath(const QModelIndex& index) const override;
  // The card's group by its hash; each control by the file it acts on.
  std::optional<std::string> itemKey(const QModelIndex& index) const override;
  std::optional<std::string> targetItemKey(const QModelIndex& index, int id) const override;

 public:
  // The file of the card whose control has the focus (the card itself: its
  // first file).
  std::optional<std::string> focusedItemPath() const override;

 protected:

 private:
  CleanWorkspaceViewModel& viewModel_;
  DuplicateGroupListModel& model_;
  ThumbnailRequests& thumbnails_;
};

// The list view over the cards, with its model and delegate.
class DuplicateGroupListView : public QWidget {
  Q_OBJECT

 public:
  explicit DuplicateGroupListView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr,
                                  ThumbnailRequests* thumbnails = nullptr);

  void refresh();
  QListView* list() const { return list_; }
  DuplicateGroupListModel& model() { return *model_; }
  DuplicateGroupCardDelegate& delegate() { return *delegate_; }

 private:
  DuplicateGroupListModel* model_ = nullptr;
  DuplicateGroupCardDelegate* delegate_ = nullptr;
  QListView* list_ = nullptr;
};

}  // namespace sorvik
