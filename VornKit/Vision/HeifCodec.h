#pragma once
// HEIF decoding and encoding with libheif: the format phones store photos in
// (HEVC-coded pictures, ".heic" and ".heif"). The decoder applies the file's
// own turns and mirrors (its "irot" and "imir" properties), which for HEIF
// take the place of the EXIF orientation. Internal to the kit; safe on any
// thread.

#include "VornKit/Vision/DecodingAllowance.h"
#include "VornKit/Vision/ImageSource.h"
#include "VornKit/Vision/VornImage.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::heif {

// True when the bytes begin with an ISO base media "ftyp" box whose brands
// name a HEIF still image.
bool looksLikeHeif(std::string_view data);

// The primary picture as RGBA, upright; nothing for a damaged file, a codec
// this libheif lacks, a picture larger than VornImage::maximumPixelCount, or
// when libheif cannot be loaded (it is opened by the first call, to either
// function).
std::optional<VornImage> decode(std::string_view heif);

// The primary picture of `source`, upright, scaled down to fit
// `maxPixelSize`. libheif reads the file as it needs it (the boxes, then the
// coded data of the picture or of each tile) and decodes the picture whole,
// in planes of red, green and blue; they are scaled a row at a time and let
// go at once. A turn the file records ('irot') is applied to the small
// picture rather than by libheif to the large one, which would copy it; a
// file with other transformations is left to libheif. The decode's memory
// is taken from `allowance` first.
VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance);

// HEVC-coded HEIF at `quality` 1...100; empty when no HEVC encoder is
// available (libheif or its encoder cannot be loaded) or encoding fails.
std::string encode(const VornImage& image, int quality);

}  // namespace vorn::heif
