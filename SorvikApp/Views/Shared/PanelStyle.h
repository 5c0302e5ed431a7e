#pragma once
// The text sizes and colours every panel, sheet and map of the window
// shares, in the design's device-independent pixels: the platform text styles the design names
// (caption, caption 2, callout, title 3) at the sizes this application draws
// them, and the theme colours as Qt colours. Constants and small helpers;
// the fonts are made on the GUI thread.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"

#include <QColor>
#include <QFont>

namespace sorvik::PanelStyle {

constexpr double caption = 11;
constexpr double caption2 = 10;
constexpr double callout = 12.5;
constexpr double title3 = 16;

inline QColor token(const vorn::VornColor& color) { return vorn::qColor(color); }
// A token "at N % opacity": its own opacity times N. The white tokens are
// already translucent; replacing their alpha would draw them pale and solid.
inline QColor token(const vorn::VornColor& color, double opacity) {
  return vorn::withAlphaScaled(vorn::qColor(color), opacity);
}
inline QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

inline QFont font(double size, QFont::Weight weight = QFont::Normal) { return vorn::VornFonts::system(size, weight); }
inline QFont mono(double size, QFont::Weight weight = QFont::Normal) {
  return vorn::VornFonts::monospaced(size, weight);
}

// A button's label and accessible name, written only when they change: a
// written label lays the bar out again, and a refresh for a selection change
// should repaint nothing but the rows it touches.
template <typename Button>
void setButtonText(Button* button, const QString& text) {
  if (button->label() != text) {
    button->setLabel(text);
  }
  if (button->accessibleName() != text) {
    button->setAccessibleName(text);
  }
}

}  // namespace sorvik::PanelStyle
