#pragma once
// The small pieces every view of the kit and of its applications builds
// from, written once: UTF-8 and localised texts as QStrings, plain-text
// labels in a font and colour, symbol labels, box layouts without margins,
// a transparent holder, a hairline divider, a tap test, a visibility
// switch, glass scroll areas and menus that scroll. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointF>
#include <QString>

#include <string_view>

class QHBoxLayout;
class QMenu;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vorn::viewParts {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
// The text of `language` (vornText) as a QString.
QString localized(std::string_view en, std::string_view tr, VornLanguage language);

// A label in `font` and `color` that shows its text as plain text, never as
// markup: names and paths come from outside and may hold "<".
QLabel* fontLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);
// The same in the system font of `pixelSize` and `weight`.
QLabel* textLabel(double pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);
// The same holding `text` from the start.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// Sets the text colour of a label (its palette's window text and text);
// an unchanged colour leaves the palette alone.
void setTextColor(QLabel& label, const QColor& color);
// Sets the text only when it differs: a label repaints on every setText.
void setTextIfChanged(QLabel& label, const QString& text);

// A label showing `symbol` in a square of `side` pixels in `tint`; the
// symbol's name and tint are kept in the properties "symbolName" and
// "symbolTint", and setting the symbol a label shows already does nothing.
QLabel* symbolLabel(std::string_view symbol, int side, const QColor& tint, QWidget* parent = nullptr);
void setSymbol(QLabel& label, std::string_view symbol, int side, const QColor& tint);

// Box layouts without margins, `spacing` pixels apart, set on `owner` when
// one is given.
QHBoxLayout* row(QWidget* owner, int spacing);
QVBoxLayout* column(QWidget* owner, int spacing);

// A plain widget that draws nothing of its own: its children lie on the
// glass below.
QWidget* transparentWidget(QWidget* parent = nullptr);

// A hairline one pixel across, as long as its place in the layout allows
// (a horizontal one spans the width, a vertical one the height), in the
// subtle border colour unless another is given.
QWidget* divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
QWidget* divider(Qt::Orientation orientation, const QColor& color, QWidget* parent = nullptr);

// Whether a press and its release, `pressed` and `released`, make a click
// on what lies there: at most 6 pixels apart. Further, the pointer dragged.
bool isTap(QPointF pressed, QPointF released);

// Shows or hides `widget`, touching it only when that changes.
void showIf(QWidget* widget, bool visible);

// Puts `content` in `scroll` as glass: the area's viewport and the content
// paint no background of their own, so what lies under the area shows
// through. QScrollArea::setWidget turns the content's background filling on;
// left on (even when nothing fills it), it makes the content count as
// opaque, and each scroll then moves the old picture and paints the strip
// it uncovers without what lies under the content: translucent cards pile up
// over their old pixels and stay so.
void setGlassWidget(QScrollArea& scroll, QWidget* content);

// Makes a menu that is taller than its screen scroll, with arrows at its
// ends, instead of spreading over further columns (the desktop style's
// way), which at a small screen covers the whole window.
void scrollWhenTallerThanScreen(QMenu& menu);
// An open menu whose items changed grows to hold them (Qt resizes it to its
// size hint): no taller than its screen, and moved up into it where it
// would reach past the bottom.
void fitOpenMenuToScreen(QMenu& menu);

}  // namespace vorn::viewParts
