#pragma once
// Conversions between VornImage and Leptonica's Pix, the decoder and encoder
// behind VornImage and the image type Tesseract reads. Internal to the kit;
// the caller holds Leptonica's functions (LeptonicaLibrary.h), so a Pix
// exists only once the library is loaded.

#include "VornKit/Vision/LeptonicaLibrary.h"
#include "VornKit/Vision/VornImage.h"

#include <memory>

namespace vorn::leptonica {

struct PixDeleter {
  void operator()(Pix* pix) const;
};
using PixHandle = std::unique_ptr<Pix, PixDeleter>;

PixHandle toPix(const LeptonicaFunctions& library, const VornImage& image);
std::optional<VornImage> fromPix(const LeptonicaFunctions& library, Pix* pix);

// A picture Leptonica reads (its first, for a GIF), scaled down to fit
// `maxPixelSize` a row at a time, without a copy of its own at full size;
// nothing when it cannot be decoded or has more than
// VornImage::maximumPixelCount pixels. Loads Leptonica.
std::optional<VornImage> decodeScaled(std::string_view encoded, int maxPixelSize);

}  // namespace vorn::leptonica
