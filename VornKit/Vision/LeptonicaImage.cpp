/*
 * Moves pictures between VornImage's RGBA bytes and Leptonica's 32-bit words, and decodes encoded
 * pictures straight to a reduced size. Both directions walk the rows by the Pix's own words per
 * line and use Leptonica's channel shifts. Each Pix made here sits in a PixHandle, so early
 * returns release it too. The scaled decode checks the header's size, reads and converts the
 * picture, then passes it row by row to a BoxScaler instead of building a full-size VornImage.
 */
#include "VornKit/Vision/LeptonicaImage.h"

#include "VornKit/Vision/BoxScaler.h"

#include <vector>

namespace vorn::leptonica {

// A Pix was made by the library, so it is loaded.
void PixDeleter::operator()(Pix* pix) const { leptonicaLibrary().functions()->pixDestroy(&pix); }

// Gives null for an empty image or when Leptonica cannot create the Pix; otherwise the caller owns
// the result.
PixHandle toPix(const LeptonicaFunctions& library, const VornImage& image) {
  if (image.isEmpty()) {
    return nullptr;
  }
  PixHandle pix(library.pixCreate(image.width, image.height, 32));
  if (!pix) {
    return nullptr;
  }
  // Four samples per pixel mark the alpha byte as meaningful; fromPix tests for exactly this.
  library.pixSetSpp(pix.get(), 4);
  l_uint32* data = library.pixGetData(pix.get());
  const l_int32 wordsPerLine = library.pixGetWpl(pix.get());
  for (int y = 0; y < image.height; ++y) {
    // The stride counts 32-bit words, not bytes, so it is added to a word pointer directly.
    l_uint32* line = data + static_cast<size_t>(y) * wordsPerLine;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* source = image.pixel(x, y);
      // Red 255, green 128, blue 0 and alpha 255 pack into 0xFF8000FF, whatever the machine's byte
      // order.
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
  // Asked of the source, because after conversion every picture has 32 bits and the depth no
  // longer tells them apart. The source stays the caller's; only the converted Pix is released
  // here.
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
      // Without declared alpha the low byte is not trusted, and the pixel is made opaque.
      target[3] = hasAlpha ? static_cast<uint8_t>(word >> L_ALPHA_SHIFT) : 0xFF;
    }
  }
  return image;
}

std::optional<VornImage> decodeScaled(std::string_view encoded, int maxPixelSize) {
  if (encoded.starts_with("GIF")) {
    // Small as a rule, and cut to its first frame by the whole decoder.
    const std::optional<VornImage> picture = VornImage::decode(encoded);
    if (!picture) {
      return std::nullopt;
    }
    return picture->scaledToFit(maxPixelSize);
  }
  const LeptonicaFunctions* library = leptonicaLibrary().functions();
  if (encoded.empty() || library == nullptr) {
    return std::nullopt;
  }
  l_int32 format = 0, headerWidth = 0, headerHeight = 0, bitsPerSample = 0, samplesPerPixel = 0, colourMap = 0;
  const auto* data = reinterpret_cast<const l_uint8*>(encoded.data());
  // The header is read first so that an oversized picture is refused before its pixels are
  // decoded. The product needs 64 bits: 60000 × 60000 is 3.6 billion, beyond a 32-bit int.
  if (library->pixReadHeaderMem(data, encoded.size(), &format, &headerWidth, &headerHeight, &bitsPerSample,
                                &samplesPerPixel, &colourMap) != 0 ||
      static_cast<int64_t>(headerWidth) * headerHeight > VornImage::maximumPixelCount) {
    return std::nullopt;
  }
  PixHandle converted;
  bool hasAlpha = false;
  {
    const PixHandle pix(library->pixReadMem(data, encoded.size()));
    if (!pix) {
      return std::nullopt;
    }
    // Must be taken before this block ends, while the picture as read still exists.
    hasAlpha = library->pixGetDepth(pix.get()) == 32 && library->pixGetSpp(pix.get()) == 4;
    converted.reset(library->pixConvertTo32(pix.get()));
  }  // the picture as read goes before its rows are scaled
  if (!converted) {
    return std::nullopt;
  }
  const int width = library->pixGetWidth(converted.get()), height = library->pixGetHeight(converted.get());
  // The limit is applied again to the decoded size, which the allocations below rely on, rather
  // than to what the header claimed.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > VornImage::maximumPixelCount) {
    return std::nullopt;
  }
  const auto [targetWidth, targetHeight] = BoxScaler::fittedSize(width, height, maxPixelSize);
  BoxScaler scaler(width, height, targetWidth, targetHeight, true);
  // One row is reused throughout: a picture 4000 pixels wide needs 16,000 bytes here, whatever its
  // height.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  const l_uint32* words = library->pixGetData(converted.get());
  const l_int32 wordsPerLine = library->pixGetWpl(converted.get());
  for (int y = 0; y < height; ++y) {
    const l_uint32* line = words + static_cast<size_t>(y) * wordsPerLine;
    for (int x = 0; x < width; ++x) {
      uint8_t* target = row.data() + static_cast<size_t>(x) * 4;
      const l_uint32 word = line[x];
      target[0] = static_cast<uint8_t>(word >> L_RED_SHIFT);
      target[1] = static_cast<uint8_t>(word >> L_GREEN_SHIFT);
      target[2] = static_cast<uint8_t>(word >> L_BLUE_SHIFT);
      target[3] = hasAlpha ? static_cast<uint8_t>(word >> L_ALPHA_SHIFT) : 0xFF;
    }
    scaler.addRow(y, row.data());
  }
  return scaler.finish();
}

}  // namespace vorn::leptonica
