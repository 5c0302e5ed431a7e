#pragma once
// The colours a view takes from the application's product palette: the
// bright accent and the three stops of the dark ground gradient, lightest
// first (top-left, middle, bottom-right). Views receive them as a value, so
// they draw with whatever palette their host chose.

#include "VornKit/Design/VornGlassTokens.h"

namespace vorn {

struct VornPaletteColors {
  VornColor accent;
  VornColor groundTopLeft;
  VornColor groundMiddle;
  VornColor groundBottomRight;

  friend bool operator==(const VornPaletteColors&, const VornPaletteColors&) = default;
};

}  // namespace vorn
