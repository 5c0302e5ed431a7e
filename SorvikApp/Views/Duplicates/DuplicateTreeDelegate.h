#pragma once
// Paints the rows of the duplicate folder tree and turns clicks on their
// parts into the model's actions: a folder row (open or close, its count,
// size, Select Copies, Keep Master, reveal), a file row (check box, group
// colour, name, hash badge, warning, other-copies button, size, preview,
// reveal) and a line of a file's other copies (path, reveal). Every row has
// the same height; where a part sits is worked out from the row's rectangle
// and texts alone (rowLayout), the same for painting and for clicks. GUI
// thread only.

#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace sorvik {

class CleanWorkspaceViewModel;
class DuplicateTreeModel;

class DuplicateTreeDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  // A row's controls, every one drawn by the row.
  enum class Part { toggle = 1, checkBox, copies, selectCopies, keepMaster, quickLook, reveal };

  // Row height with the 4 pixels between rows.
  static constexpr int rowPitch = 32;

  DuplicateTreeDelegate(CleanWorkspaceViewModel& viewModel, DuplicateTreeModel& model, QObject* parent = nullptr);

  // Where a row's parts sit (unused parts stay empty).
  struct Layout {
    QRectF row;          // the rounded row itself
    QRectF toggle;       // folder: chevron, symbol and name; file: the check box
    QRectF checkBox;
    QRectF symbol;
    QRectF name;
    QRectF countCapsule;  // folder: "<n> dups"; file: the hash badge
    QRectF warning;
    QRectF size;
    QRectF selectCopies;
    QRectF keepMaster;
    QRectF copiesButton;
    QRectF quickLook;
    QRectF reveal;
    // The texts the parts show, made once for the layout and the paint: the
    // name (cut short with an ellipsis only when it does not fit), the
    // size, the capsule's and the other-copies button's.
    QString nameText;
    QString sizeText;
    QString capsuleText;
    QString copiesText;
  };
  Layout rowLayout(const QRect& rect, int row) const;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // A click on a row's part: returns true when it was one.
  bool activate(const QRect& rect, int row, const QPointF& point);
  using RowActionDelegate::activate;

  // Paints counted for the benchmarks and tests.
  int64_t paintedRows() const { return paintedRows_; }

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  std::optional<std::string> itemPath(const QModelIndex& index) const override;
  // A folder or file row by its node's id; a line of a file's other copies
  // by that file's and the copy's path (the copy is listed as a file of its
  // own elsewhere in the tree).
  std::optional<std::string> itemKey(const QModelIndex& index) const override;
  QString dynamicName(const QModelIndex& index, int id) const override;

 private:
  void paintFolder(QPainter& painter, const Layout& layout, int row) const;
  void paintFile(QPainter& painter, const Layout& layout, int row) const;
  void paintCopy(QPainter& painter, const Layout& layout, int row) const;
  QString text(std::string_view en, std::string_view tr) const;
  // The fixed texts in the current language, made again when it changes.
  const DuplicateTreePresenter::Texts& texts() const;

  CleanWorkspaceViewModel& viewModel_;
  DuplicateTreeModel& model_;
  QFont nameFolder_;
  QFont nameFile_;
  QFont caption_;
  QFont captionSemibold_;
  QFont caption2Medium_;
  QFont caption2Semibold_;
  QFont badge_;
  QFont copyPath_;
  // The fonts' measures, made once: a row measures five to seven texts.
  QFontMetricsF nameFolderMetrics_;
  QFontMetricsF nameFileMetrics_;
  QFontMetricsF captionSemiboldMetrics_;
  QFontMetricsF caption2MediumMetrics_;
  QFontMetricsF caption2SemiboldMetrics_;
  QFontMetricsF badgeMetrics_;
  QFontMetricsF copyPathMetrics_;
  mutable int64_t paintedRows_ = 0;
  mutable DuplicateTreePresenter::Texts texts_;
  mutable std::optional<vorn::VornLanguage> textsLanguage_;
};

}  // namespace sorvik
