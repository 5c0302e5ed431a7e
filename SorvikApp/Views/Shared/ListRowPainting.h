#pragma once
// The pieces the panels' list delegates paint rows from: opaque accent
// colours, capsule badges, symbols, a checkbox, and the slice of a glass
// card that one row of a card-shaped list covers. GUI thread only.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <string_view>

class QPainter;

namespace sorvik::ListRowPainting {

// A 24-bit accent (0xRRGGBB) at `opacity`.
QColor accent(uint32_t hex, double opacity = 1.0);

// The width of a capsule badge of `text` with `horizontalPadding` each side.
int badgeWidth(const QString& text, const QFont& font, int horizontalPadding);
// Paints the badge with its left edge at `left`, centred on `centreY`:
// `text` in `colour` on `colour` at `fillOpacity`. Returns its width.
int paintBadge(QPainter& painter, int left, int centreY, const QString& text, const QFont& font, const QColor& colour,
               double fillOpacity, int horizontalPadding, int verticalPadding);

void paintSymbol(QPainter& painter, const QRect& square, std::string_view symbol, const QColor& tint);

// Paints one line of `text` (already elided to the rectangle's width) in
// the painter's font and pen. A glyph may reach below the font's descent
// (the underscore of the system font at 10 pixels lies a pixel under it):
// the line is not clipped to a rectangle one line tall, so that ".npm/_logs"
// keeps its underscore.
void paintTextLine(QPainter& painter, const QRectF& rect, int alignment, const QString& text);
// A square checkbox: an outline when off, filled with `tint` and ticked when on.
void paintCheckbox(QPainter& painter, const QRect& square, bool checked, const QColor& tint);

// Which part of a glass card a row draws: its top edge, its sides, its
// bottom edge, or the whole card.
enum class CardSlice { top, middle, bottom, whole };
// Paints the part of a card of `radius` that `row` covers: the card runs
// from `cardTop` (top and whole) down to `cardBottom` (bottom and whole).
void paintCardSlice(QPainter& painter, const QRect& row, CardSlice slice, int cardTop, int cardBottom, double radius);

}  // namespace sorvik::ListRowPainting
