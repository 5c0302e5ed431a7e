#include "VornKit/Vision/LeptonicaImage.h"

namespace vorn::leptonica {

// A Pix was made by the library, so it is loaded.
void PixDeleter::operator()(Pix* pix) const { leptonicaLibrary().functions()->pixDestroy(&pix); }

PixHandle toPix(const LeptonicaFunctions& library, const VornImage& image) {
  if (image.isEmpty()) {
    return nullptr;
  }
  PixHandle pix(library.pixCreate(image.width, image.height, 32));
  if (!pix) {
    return nullptr;
  }
  library.pixSetSpp(pix.get(), 4);
  l_uint32* data = library.pixGetData(pix.get());
  const l_int32 wordsPerLine = library.pixGetWpl(pix.get());
  for (int y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<size_t>(y) * wordsPerLine;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* source = image.pixel(x, y);
      line[x] = (static_cast<l_uint32>(source[0]) << L_RED_SHIFT) |
                (static_cast<l_uint32>(source[1]) << L_GREEN_SHIFT) |
                (static_cast<l_uint32>(source[2]) << L_BLUE_SHIFT) |
                (static_cast<l_uint32>(source[3]) << L_ALPHA_SHIFT);
    }
  }
  return pix;
}

std::optional<VornImage> fromPix(const LeptonicaFunctions& library, Pix* source) {
  if (source == nullptr) {
    return std::nullopt;
  }
  const bool hasAlpha = library.pixGetDepth(source) == 32 && library.pixGetSpp(source) == 4;
  PixHandle converted(library.pixConvertTo32(source));
  if (!converted) {
    return std::nullopt;
  }
  VornImage image;
  image.width = library.pixGetWidth(converted.get());
  image.height = library.pixGetHeight(converted.get());
  if (image.isEmpty()) {
    return std::nullopt;
  }
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  const l_uint32* data = library.pixGetData(converted.get());
  const l_int32 wordsPerLine = library.pixGetWpl(converted.get());
  for (int y = 0; y < image.height; ++y) {
    const l_uint32* line = data + static_cast<size_t>(y) * wordsPerLine;
    for (int x = 0; x < image.width; ++x) {
      uint8_t* target = image.pixel(x, y);
      const l_uint32 word = line[x];
      target[0] = static_cast<uint8_t>(word >> L_RED_SHIFT);
      target[1] = static_cast<uint8_t>(word >> L_GREEN_SHIFT);
      target[2] = static_cast<uint8_t>(word >> L_BLUE_SHIFT);
      target[3] = hasAlpha ? static_cast<uint8_t>(word >> L_ALPHA_SHIFT) : 0xFF;
    }
  }
  return image;
}

}  // namespace vorn::leptonica
