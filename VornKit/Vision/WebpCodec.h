#pragma once
// WebP decoding and encoding with libwebp. The decoder scales while it
// decodes, so a large picture never exists in memory at full size. Internal
// to the kit; safe on any thread.

#include "VornKit/Vision/DecodingAllowance.h"
#include "VornKit/Vision/ImageSource.h"
#include "VornKit/Vision/VornImage.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::webp {

// The (still) picture of a WebP file as RGBA, scaled down to fit
// `maxPixelSize` on its longer side (0: full size); nothing for a damaged or
// animated file, or one larger than VornImage::maximumPixelCount.
std::optional<VornImage> decode(std::string_view webp, int maxPixelSize);

// The picture of `source`, read whole (libwebp decodes from memory) and
// scaled by the decoder to fit `maxPixelSize`, with the orientation of its
// EXIF chunk applied. The file's bytes and the decode's memory (a lossless
// picture, or one with an alpha plane, is decoded whole inside libwebp)
// are taken from `allowance` first.
VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance);

// Lossy WebP at `quality` 1...100; empty when encoding fails.
std::string encode(const VornImage& image, int quality);

}  // namespace vorn::webp
