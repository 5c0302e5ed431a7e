/*
 * Builds the kit's fonts, sending each design size through one rounding step so that equal design
 * sizes give equal pixel sizes.
 */
#include "VornKit/Design/VornFonts.h"

#include <QFontDatabase>

#include <cmath>

namespace vorn::VornFonts {

int pixelSize(double designSize) {
  if (!(designSize >= 1)) {
    return 1;  // also for a size that is no number
  }
  // Only sizes of at least 1 get here, so rounding half away from zero is half up: 12.5 gives 13.
  return static_cast<int>(std::lround(designSize));
}

QFont sized(QFont font, double designSize) {
  font.setPixelSize(pixelSize(designSize));
  return font;
}

QFont system(double designSize, QFont::Weight weight) {
  QFont font = sized(QFont(), designSize);
  font.setWeight(weight);
  return font;
}

QFont monospaced(double designSize, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font = sized(font, designSize);
  font.setWeight(weight);
  return font;
}

}  // namespace vorn::VornFonts
