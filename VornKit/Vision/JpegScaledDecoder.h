#pragma once
// JPEG decoding with libjpeg-turbo that scales in the frequency domain: the
// decoder reconstructs each 8 × 8 block at 1, 2 or 4 pixels instead of 64,
// so a 24-megapixel photo wanted at 512 pixels comes out at 750 × 500 for
// about the cost of reading its bits, and the full-size picture never exists
// in memory. Internal to the kit; safe on any thread.

#include "VornKit/Vision/DecodingAllowance.h"
#include "VornKit/Vision/ImageSource.h"
#include "VornKit/Vision/VornImage.h"

#include <optional>
#include <string_view>

namespace vorn::jpeg {

// The eighths (1, 2, 4 or 8) the decoder keeps of each side: the fewest that
// still give the longer side at least `minimumLongerSide` pixels; 8 for a
// picture already smaller than that.
int scaleEighths(int width, int height, int minimumLongerSide);

// The first picture of a JPEG at the scale of scaleEighths (ignoring its
// orientation tag); nothing for a file the decoder refuses or one larger than
// VornImage::maximumPixelCount. Damage inside the pixel data is tolerated as
// far as libjpeg tolerates it (missing parts come out grey).
std::optional<VornImage> decodeScaled(std::string_view jpeg, int minimumLongerSide);

// The picture read from `source` a piece at a time, decoded at the scale of
// scaleEighths for `maxPixelSize`, and scaled further to fit it as its rows
// come, with the orientation of its EXIF segment applied. The decode's
// memory (a progressive or multi-scan JPEG keeps the coefficients of the
// whole picture) is taken from `allowance` first.
VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance);

}  // namespace vorn::jpeg
