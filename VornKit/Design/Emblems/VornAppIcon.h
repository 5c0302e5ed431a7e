#pragma once
// The icon a suite application shows outside its own window (window icon,
// desktop entry, launcher): its emblem in white glass on a rounded tile of
// its palette's ground gradient, so it reads on light and dark panels alike.
// The emblem is drawn on its own layer first, so its cut-outs show the tile,
// never what lies behind the icon. Safe to call from any thread.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/Emblems/VornAppIdentity.h"

#include <QIcon>
#include <QImage>

#include <array>
#include <vector>

namespace vorn::VornAppIcon {

// The sizes of the freedesktop.org hicolor theme an application ships.
inline constexpr std::array<int, 9> freedesktopSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

// The tile: inset by a sixteenth of the icon on every side, corner radius
// 22 % of its side, the ground gradient from its top-left to its
// bottom-right corner and a hairline border inside its edge. The emblem's
// bitmap is 80 % of the tile, centred.
inline constexpr double marginFraction = 1.0 / 16;
inline constexpr double cornerFraction = 0.22;
inline constexpr double emblemFraction = 0.8;

// A square ARGB32 premultiplied image of `pixelSize` pixels; null when the
// size is below 1 or above the renderer's largest bitmap.
QImage image(VornAppIdentity identity, VornProductPalette palette, int pixelSize);

// The picture at every freedesktop size, smallest first.
std::vector<QImage> images(VornAppIdentity identity, VornProductPalette palette);

// The icon at every freedesktop size (for a window icon), or of the
// pictures `images` gave, which may be drawn on another thread first. GUI
// thread only: it holds pixmaps.
QIcon icon(VornAppIdentity identity, VornProductPalette palette);
QIcon icon(const std::vector<QImage>& images);

}  // namespace vorn::VornAppIcon
