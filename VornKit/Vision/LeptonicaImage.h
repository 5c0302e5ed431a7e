#pragma once
// Conversions between VornImage and Leptonica's Pix, the decoder and encoder
// behind VornImage and the image type Tesseract reads. Internal to the kit.

#include "VornKit/Vision/VornImage.h"

#include <memory>

struct Pix;

namespace vorn::leptonica {

struct PixDeleter {
  void operator()(Pix* pix) const;
};
using PixHandle = std::unique_ptr<Pix, PixDeleter>;

// Leptonica prints its own errors to standard error; the kit reports
// failures through its return values, so the messages are switched off once.
void silenceMessages();

PixHandle toPix(const VornImage& image);
std::optional<VornImage> fromPix(Pix* pix);

}  // namespace vorn::leptonica
