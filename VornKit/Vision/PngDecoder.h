#pragma once
// PNG decoding with libpng: whole with its simplified interface, which keeps
// libpng's own error jumps inside the library; or a row at a time, scaled as
// the rows come, for thumbnails. Internal to the kit; safe on any thread.

#include "VornKit/Vision/DecodingAllowance.h"
#include "VornKit/Vision/ImageSource.h"
#include "VornKit/Vision/VornImage.h"

#include <optional>
#include <string_view>

namespace vorn::png {

// Every pixel format as 8-bit RGBA (16-bit samples rounded, palettes and grey
// expanded); nothing for a damaged file or one larger than
// VornImage::maximumPixelCount.
std::optional<VornImage> decode(std::string_view png);

// The picture read from `source` a piece at a time and scaled down to fit
// `maxPixelSize` as its rows come (an interlaced picture's seven passes
// too), with the orientation of an eXIf chunk before its pixel data
// applied: only a row of the picture is held at its own size. The decode's
// memory is taken from `allowance` first.
VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance);

}  // namespace vorn::png
