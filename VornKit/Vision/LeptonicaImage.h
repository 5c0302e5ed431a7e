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

}  // namespace vorn::leptonica
