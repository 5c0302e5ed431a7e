#pragma once
// The design system's fonts. Its sizes are device-independent pixels at a
// device pixel ratio of 1, like every padding and radius of the kit, so a
// font is always given in pixels: a Qt point is 1/72 inch at the screen's
// DPI, and 13 points draw 17 pixels at 96 dpi. HiDPI screens scale pixels
// through Qt's device pixel ratio. Qt sizes fonts in whole pixels: a size
// with a fraction (12.5, 9.5) rounds half up, as the emblem renderer rounds
// its pixel counts. Stateless; the fonts are built on the GUI thread.

#include <QFont>

namespace vorn::VornFonts {

// The whole pixel size a design size is drawn at: rounded half up, at least 1.
int pixelSize(double designSize);

// The application's proportional font at `designSize` pixels.
QFont system(double designSize, QFont::Weight weight = QFont::Normal);

// The system's fixed-width font at `designSize` pixels.
QFont monospaced(double designSize, QFont::Weight weight = QFont::Normal);

// `font` with its size set to `designSize` pixels (family and weight kept).
QFont sized(QFont font, double designSize);

}  // namespace vorn::VornFonts
