#pragma once
// The one map from the kit's symbol names ("globe", "checkmark.circle.fill",
// "doc.on.doc", ...) to icons. Every symbol has a drawn form of its own, and
// where a freedesktop icon theme has an icon of the same meaning and look (a
// "-symbolic" one, which is a single-colour shape) the symbol names it and
// the theme's icon is used when the theme has it (offscreen tests have no
// theme at all). Either way each symbol is a shape of its own, painted in
// one tint colour. GUI thread only, like every pixmap.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace vorn::VornSymbolIcon {

// Every symbol of the map, in no particular order.
const std::vector<std::string_view>& allSymbols();
bool contains(std::string_view symbolName);
// The freedesktop theme name the symbol is looked up under; nothing for a
// symbol that the set always draws itself.
std::optional<std::string_view> themeName(std::string_view symbolName);

// The symbol filling a square of `side` device-independent pixels, painted
// in `tint`: the theme's icon when there is one, else the drawn form. An
// unknown symbol gives an empty (null) pixmap.
QPixmap pixmap(std::string_view symbolName, int side, const QColor& tint, qreal devicePixelRatio = 1);
// The same as an icon (for menus and tool buttons).
QIcon icon(std::string_view symbolName, const QColor& tint, int side = 16);
// Paints the drawn form into `square`; nothing for an unknown symbol.
void drawFallback(QPainter& painter, const QRectF& square, std::string_view symbolName, const QColor& tint);

}  // namespace vorn::VornSymbolIcon
