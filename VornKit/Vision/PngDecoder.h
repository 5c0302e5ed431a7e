#pragma once
// PNG decoding with libpng's simplified interface, which keeps libpng's own
// error jumps inside the library. Internal to the kit; safe on any thread.

#include "VornKit/Vision/VornImage.h"

#include <optional>
#include <string_view>

namespace vorn::png {

// Every pixel format as 8-bit RGBA (16-bit samples rounded, palettes and grey
// expanded); nothing for a damaged file or one larger than
// VornImage::maximumPixelCount.
std::optional<VornImage> decode(std::string_view png);

}  // namespace vorn::png
