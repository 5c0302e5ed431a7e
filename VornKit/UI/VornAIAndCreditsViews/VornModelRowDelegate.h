#pragma once
// Draws one row of the unified model list: the name line (name, the
// "Recommended" and "Installed" chips, the vendor and, for the configured
// model, a check mark), up to two lines of summary, and the wrapping chips of
// context window, price, memory and capabilities, on a rounded tile that is
// raised and outlined in the accent colour for the configured model. The
// geometry of a row is computed by one function for painting and sizing, and
// mirrored for right-to-left languages. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

namespace vorn {

class VornModelRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  VornModelRowDelegate(QColor accent, VornLanguage language, QObject* parent = nullptr);

  // One drawn piece of a row, in the row's coordinates (left to right).
  struct Piece {
    enum class Kind { text, chip, symbol };
    Kind kind = Kind::text;
    QRect rect;
    QString text;
    QFont font;
    QColor color;
    std::string symbol;
    int lines = 1;
  };
  struct Layout {
    std::vector<Piece> pieces;
    int height = 0;
  };
  // The pieces of `row` in a tile `width` pixels wide.
  Layout layoutRow(const VornUnifiedModelRowItem& row, bool selected, int width) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static constexpr int horizontalInset = 10;
  static constexpr int verticalInset = 8;

 private:
  QColor accent_;
  VornLanguage language_;
};

}  // namespace vorn
