#pragma once
// Turns the theme's plain RGBA tokens into Qt colours for the kit's views,
// and the two ways a view changes a colour's opacity.

#include "VornKit/Design/ChromatophoreTheme.h"

#include <QColor>

namespace vorn {

inline QColor qColor(const VornColor& color) {
  return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// `color` with its alpha replaced by `alpha` (not multiplied).
inline QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// `color` at `factor` times its own opacity: the theme's white tokens are
// already translucent, and replacing their alpha would draw them pale and
// solid.
inline QColor withAlphaScaled(QColor color, double factor) {
  color.setAlphaF(static_cast<float>(color.alphaF() * factor));
  return color;
}

// The same for a token, worked out before it becomes a Qt colour.
inline QColor withAlpha(VornColor color, double alpha) {
  color.alpha = alpha;
  return qColor(color);
}
inline QColor withAlphaScaled(VornColor color, double factor) {
  color.alpha *= factor;
  return qColor(color);
}

}  // namespace vorn
