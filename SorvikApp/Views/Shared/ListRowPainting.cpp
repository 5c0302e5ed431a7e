/*
 * Draws the parts of a list row straight onto the caller's painter. The capsule, checkbox and card
 * functions save and restore the painter's state, so a delegate can call them in turn; a text line
 * instead uses whatever font and pen the painter holds at that moment. Between calls only the
 * pixmaps of symbols already drawn are kept.
 */
#include "SorvikApp/Views/Shared/ListRowPainting.h"

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sorvik::ListRowPainting {

QColor accent(uint32_t hex, double opacity) {
  QColor colour(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                static_cast<int>(hex & 0xFF));
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

int badgeWidth(const QString& text, const QFont& font, int horizontalPadding) {
  // The same sum as the width in paintBadge; the two must change together, or space reserved with
  // this one will not fit the badge painted.
  return QFontMetrics(font).horizontalAdvance(text) + 2 * horizontalPadding;
}

int paintBadge(QPainter& painter, int left, int centreY, const QString& text, const QFont& font, const QColor& colour,
               double fillOpacity, int horizontalPadding, int verticalPadding) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(text) + 2 * horizontalPadding;
  const int height = metrics.height() + 2 * verticalPadding;
  // Dividing by 2.0 keeps the half pixel of an odd height: a badge 15 high starts 7.5 above
  // centreY, not 7.
  const QRectF bounds(left, centreY - height / 2.0, width, height);
  QColor fill = colour;
  fill.setAlphaF(static_cast<float>(fillOpacity));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(vorn::glassShape::capsule(bounds));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(bounds, Qt::AlignCenter, text);
  painter.restore();
  return width;
}

void paintTextLine(QPainter& painter, const QRectF& rect, int alignment, const QString& text) {
  painter.drawText(rect, alignment | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void paintSymbol(QPainter& painter, const QRect& square, std::string_view symbol, const QColor& tint) {
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const int side = std::min(square.width(), square.height());
  // Rows paint the same few symbols again and again: a symbol is looked up
  // in the icon theme and drawn once per size, tint and pixel ratio.
  static QHash<QString, QPixmap> drawn;
  // Every argument that shapes the pixmap is in the key. Without the ratio, a pixmap drawn for a
  // screen at 1 would be reused, blurred, on one at 2.
  const QString key = shellWidgets::qs(symbol) + QLatin1Char('/') + QString::number(side) + QLatin1Char('/') +
                      QString::number(tint.rgba64().toArgb32(), 16) + QLatin1Char('/') + QString::number(ratio);
  auto found = drawn.constFind(key);
  if (found == drawn.constEnd()) {
    found = drawn.insert(key, vorn::VornSymbolIcon::pixmap(symbol, side, tint, ratio));
  }
  // A null pixmap stays in the cache too, so a symbol that gave none is not asked for again and
  // paints nothing.
  if (!found->isNull()) {
    painter.drawPixmap(square.topLeft(), *found);
  }
}

void paintCheckbox(QPainter& painter, const QRect& square, bool checked, const QColor& tint) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path: the half-pixel inset puts the outline along the middle of the
  // edge pixels instead of between two. A 16-pixel square gives a box 15 wide.
  const QRectF box = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
  if (checked) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(box, 3.5, 3.5);
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    painter.setPen(QPen(QColor(0x0B, 0x12, 0x20), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  } else {
    painter.setPen(QPen(vorn::qColor(vorn::VornGlassTokens::textMuted), 1.2));
    painter.setBrush(vorn::qColor(vorn::VornGlassTokens::surface1));
    painter.drawRoundedRect(box, 3.5, 3.5);
  }
  painter.restore();
}

void paintCardSlice(QPainter& painter, const QRect& row, CardSlice slice, int cardTop, int cardBottom, double radius) {
  // The card's outline is drawn past the row's edges that are not the card's
  // own, and cut at the row: stacked rows then join into one card.
  const int reach = static_cast<int>(std::ceil(radius)) + 4;
  int top = row.top() - reach;
  // QRect::bottom() is the last row of pixels inside, hence the 1. With radius 14 the reach is 18:
  // a middle row at top 100, 30 high, draws its outline from 82 to 148, so the rounded corners
  // fall outside the row.
  int bottom = row.bottom() + 1 + reach;
  if (slice == CardSlice::top || slice == CardSlice::whole) {
    top = cardTop;
  }
  if (slice == CardSlice::bottom || slice == CardSlice::whole) {
    bottom = cardBottom;
  }
  painter.save();
  // Replaces any clip the caller had set until the restore below.
  painter.setClipRect(row);
  vorn::glassShape::fillAndStrokeInside(painter, QRectF(row.left(), top, row.width(), bottom - top), radius,
                                        vorn::qColor(vorn::VornGlassTokens::surface1),
                                        vorn::qColor(vorn::VornGlassTokens::borderSubtle));
  painter.restore();
}

}  // namespace sorvik::ListRowPainting
