/*
 * Lays out and draws one row of the model list. layoutRow turns a row into pieces, placed relative
 * to the tile's top left corner and always left to right, and a total height; paint mirrors and
 * moves those pieces onto the tile, and sizeHint reports the height. Nothing is cached, so both
 * work the layout out anew and agree only when they pass the same width. Both take the row and its
 * selected state from VornUnifiedModelListModel and treat an index of another model as having no
 * row.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornModelRowDelegate.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIViewParts.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelListModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace vorn {
namespace {

using aiViewParts::qs;
using aiViewParts::token;
using aiViewParts::toneColor;

constexpr int chipHorizontalPadding = 6;
constexpr int chipVerticalPadding = 2;

// The text's size plus padding on both sides: text 40 wide in a font 13 high makes a chip of 52 by
// 17.
QSize chipSize(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(text) + 2 * chipHorizontalPadding, metrics.height() + 2 * chipVerticalPadding};
}

// At most `maxLines` lines of `text` wrapped to `width`, the last one elided
// when the text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
  // maxLines has to be at least 1: with 0 the test for the last line never matches, and the text
  // would wrap without a limit.
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
      break;
    }
    // The width has to be set before the line's length is read or the next line is created, since
    // it decides how much text this line takes.
    line.setLineWidth(width);
    // The last allowed line gets all the remaining text, not just its wrapped share, so that
    // elidedText can see whether it goes on; a remainder that fits comes back without an ellipsis.
    // simplified() turns line breaks inside it into spaces.
    if (lines.size() == maxLines - 1) {
      lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
      break;
    }
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

}  // namespace

VornModelRowDelegate::VornModelRowDelegate(QColor accent, VornLanguage language, QObject* parent)
    : QStyledItemDelegate(parent), accent_(std::move(accent)), language_(language) {}

VornModelRowDelegate::Layout VornModelRowDelegate::layoutRow(const VornUnifiedModelRowItem& row, bool selected,
                                                             int width) const {
  Layout result;
  const int left = horizontalInset;
  // Keeps at least 40 pixels between the edges, so the widths derived from them stay positive in a
  // very narrow row.
  const int right = std::max(left + 40, width - horizontalInset);
  int y = verticalInset;

  // Name line: the name takes what the chips, vendor and check mark leave.
  const QFont nameFont = VornFonts::system(12, QFont::DemiBold);
  const QFont vendorFont = VornFonts::system(10.5, QFont::Medium);
  const QFont chipFont = VornFonts::system(10, QFont::Medium);
  // The chips are measured at the origin first, because their widths decide how much room the name
  // gets; they are moved into place once the name's width is known.
  std::vector<Piece> chips;
  for (const VornModelChip& chip : VornModelCatalogPresenter::nameChips(row, language_)) {
    chips.push_back({Piece::Kind::chip, QRect(QPoint(), chipSize(qs(chip.text), chipFont)), qs(chip.text), chipFont,
                     toneColor(chip.tone, accent_), {}, 1});
  }
  const QString vendor = qs(row.vendor);
  const int vendorWidth = QFontMetrics(vendorFont).horizontalAdvance(vendor);
  const int checkWidth = selected ? 13 + 6 : 0;
  int chipsWidth = 0;
  for (const Piece& chip : chips) {
    chipsWidth += 6 + chip.rect.width();
  }
  // The 13 of the check mark counts even when the row is not selected, so choosing a row does not
  // change its height.
  const int lineHeight = std::max({QFontMetrics(nameFont).height(), 13, chips.empty() ? 0 : chips.front().rect.height()});
  // With 400 between the edges, two chips 60 wide (132 with their gaps), a vendor 80 wide and the
  // check mark's 19, the name gets 400 - 132 - 4 - 80 - 19 = 165.
  const int nameRoom = std::max(20, right - left - chipsWidth - 4 - vendorWidth - checkWidth);
  const QString name = QFontMetrics(nameFont).elidedText(qs(row.displayName), Qt::ElideRight, nameRoom);
  // Measured again after eliding, so the chips follow the visible name and not the end of its
  // room.
  const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(name);
  result.pieces.push_back({Piece::Kind::text, QRect(left, y, nameWidth, lineHeight), name, nameFont,
                           token(VornGlassTokens::textPrimary), {}, 1});
  int x = left + nameWidth;
  for (Piece& chip : chips) {
    x += 6;
    chip.rect.moveTo(x, y + (lineHeight - chip.rect.height()) / 2);
    x += chip.rect.width();
    result.pieces.push_back(chip);
  }
  // Placed from the right edge inwards: the check mark first, then the vendor to the left of it.
  int trailing = right;
  if (selected) {
    result.pieces.push_back({Piece::Kind::symbol, QRect(trailing - 13, y + (lineHeight - 13) / 2, 13, 13), {}, {},
                             accent_, "checkmark.circle.fill", 1});
    trailing -= 13 + 6;
  }
  result.pieces.push_back({Piece::Kind::text, QRect(trailing - vendorWidth, y, vendorWidth, lineHeight), vendor,
                           vendorFont, token(VornGlassTokens::textMuted), {}, 1});
  y += lineHeight;

  // Summary, at most two lines.
  if (!row.summaryText.empty()) {
    const QFont summaryFont = VornFonts::system(11);
    const QStringList lines = wrappedLines(qs(row.summaryText), summaryFont, right - left, 2);
    const int summaryLine = QFontMetrics(summaryFont).height();
    y += 5;
    for (const QString& line : lines) {
      result.pieces.push_back({Piece::Kind::text, QRect(left, y, right - left, summaryLine), line, summaryFont,
                               token(VornGlassTokens::textSecondary), {}, 1});
      y += summaryLine;
    }
  }

  // Detail chips, wrapping; 5 apart, lines 4 apart.
  y += 5;
  x = left;
  int lineBottom = y;
  for (const VornModelChip& chip : VornModelCatalogPresenter::detailChips(row, language_)) {
    const QSize size = chipSize(qs(chip.text), chipFont);
    // The first chip of a line never wraps, so one wider than the row keeps its line instead of
    // leaving an empty one. With 200 available, chips of 90 and 80 end at 175; the next starts at
    // 180, and at 70 wide it moves to a new line.
    if (x > left && x + size.width() > right) {
      x = left;
      y = lineBottom + 4;
    }
    result.pieces.push_back({Piece::Kind::chip, QRect(QPoint(x, y), size), qs(chip.text), chipFont,
                             toneColor(chip.tone, accent_), {}, 1});
    x += size.width() + 5;
    // Holds the lowest chip edge so far, which places the next line and ends the row. It starts at
    // y, so the height is defined even without chips.
    lineBottom = std::max(lineBottom, y + size.height());
  }
  result.height = lineBottom + verticalInset;
  return result;
}

void VornModelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The cast gives null for an invalid index and also for a proxy model, so a proxy put between
  // the view and the list would leave the rows blank.
  const auto* model = qobject_cast<const VornUnifiedModelListModel*>(index.model());
  const VornUnifiedModelRowItem* row = model != nullptr ? model->visibleRow(index.row()) : nullptr;
  if (row == nullptr) {
    return;
  }
  // Selected means what the model reports, not the view's State_Selected, which is not consulted
  // here.
  const bool selected = model->isSelected(index.row());
  const QRect tile = option.rect;
  // Comes after the early return, so each save has its restore at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QColor fill = token(selected ? VornGlassTokens::surface3 : VornGlassTokens::surface1);
  if (!selected && (option.state & QStyle::State_MouseOver)) {
    fill = token(VornGlassTokens::surface2);
  }
  glassShape::fillAndStrokeInside(*painter, QRectF(tile), 9, fill,
                                  selected ? withAlphaScaled(accent_, 0.8) : token(VornGlassTokens::borderSubtle));
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(withAlphaScaled(Qt::white, 0.5), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // The half pixel in the inset puts the 1 pixel pen on whole pixels, and the radius shrinks
    // from 9 to 7 to follow the tile's corner.
    painter->drawPath(glassShape::roundedRect(QRectF(tile).adjusted(2.5, 2.5, -2.5, -2.5), 7));
  }
  const bool mirrored = option.direction == Qt::RightToLeft;
  const Layout layout = layoutRow(*row, selected, tile.width());
  for (const Piece& piece : layout.pieces) {
    QRect rect = piece.rect;
    if (mirrored) {
      // QRect::right() is the last pixel inside, hence the extra 1: in a tile 400 wide, a piece at
      // 10 and 50 wide has right() 59 and moves to 340, ending 10 from the far edge. This has to
      // precede the translate, as it works in tile coordinates.
      rect.moveLeft(tile.width() - rect.right() - 1);
    }
    rect.translate(tile.topLeft());
    switch (piece.kind) {
      case Piece::Kind::text:
        painter->setFont(piece.font);
        painter->setPen(piece.color);
        painter->drawText(rect, Qt::AlignVCenter | (mirrored ? Qt::AlignRight : Qt::AlignLeft), piece.text);
        break;
      case Piece::Kind::chip:
        painter->fillPath(glassShape::capsule(QRectF(rect)), withAlphaScaled(piece.color, 0.14));
        painter->setFont(piece.font);
        painter->setPen(piece.color);
        painter->drawText(rect, Qt::AlignCenter, piece.text);
        break;
      case Piece::Kind::symbol:
        // The device's pixel ratio is passed along so that the symbol is rendered for the screen's
        // real resolution.
        painter->drawPixmap(rect, VornSymbolIcon::pixmap(piece.symbol, rect.width(), piece.color,
                                                         painter->device()->devicePixelRatioF()));
        break;
    }
  }
  painter->restore();
}

QSize VornModelRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const VornUnifiedModelListModel*>(index.model());
  const VornUnifiedModelRowItem* row = model != nullptr ? model->visibleRow(index.row()) : nullptr;
  int width = option.rect.width();
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    // Summary and chips wrap by width, so the height holds for this width only, and the view has
    // to ask again after a resize. If paint gets a narrower tile, the chips can need more lines
    // than were reserved.
    width = view->viewport()->width() - 2 * 3;
  }
  width = std::max(width, 200);
  if (row == nullptr) {
    // Height 0 matches paint, which draws nothing for such an index.
    return {width, 0};
  }
  return {width, layoutRow(*row, model->isSelected(index.row()), width).height};
}

}  // namespace vorn

#include "moc_VornModelRowDelegate.cpp"
