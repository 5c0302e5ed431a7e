#pragma once
// Turns the theme's plain RGBA tokens into Qt colours for the kit's views.

#include "VornKit/Design/ChromatophoreTheme.h"

#include <QColor>

namespace vorn {

inline QColor qColor(const VornColor& color) {
  return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

}  // namespace vorn
