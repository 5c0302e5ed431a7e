#include "VornKit/Vision/VornImage.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Vision/LeptonicaImage.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorn {
namespace {

std::string takeLeptonicaBuffer(const LeptonicaFunctions& library, l_uint8* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  library.lept_free(data);
  return bytes;
}

// The weight of source cell [index, index + 1) inside [start, end).
double overlap(int index, double start, double end) {
  return std::max(0.0, std::min<double>(index + 1, end) - std::max<double>(index, start));
}

// Where the cells of one axis lie in a buffer of RGBA pixels: cell `i` of
// line `l` starts at pixel `l * lineStep + i * cellStep`.
struct Axis {
  size_t lineStep;
  size_t cellStep;
  int cells;
};

// Resamples every line from `from.cells` cells to `to.cells` cells, each
// target cell averaging the source span it covers (fractional edges
// included), so the filter is exact for any ratio, up or down.
template <typename Source, typename Target>
void boxPass(const Source* source, Axis from, Target* target, Axis to, int lines) {
  const double scale = static_cast<double>(from.cells) / to.cells;
  std::vector<float> weights;
  for (int cell = 0; cell < to.cells; ++cell) {
    const double start = cell * scale, end = (cell + 1) * scale;
    const int first = static_cast<int>(std::floor(start));
    const int last = std::min(from.cells - 1, static_cast<int>(std::ceil(end)) - 1);
    weights.clear();
    for (int index = first; index <= last; ++index) {
      weights.push_back(static_cast<float>(overlap(index, start, end)));
    }
    for (int line = 0; line < lines; ++line) {
      float sums[4] = {0, 0, 0, 0};
      const Source* cells = source + (static_cast<size_t>(line) * from.lineStep + first * from.cellStep) * 4;
      for (size_t step = 0; step < weights.size(); ++step) {
        const Source* sample = cells + step * from.cellStep * 4;
        for (int channel = 0; channel < 4; ++channel) {
          sums[channel] += weights[step] * sample[channel];
        }
      }
      Target* out = target + (static_cast<size_t>(line) * to.lineStep + cell * to.cellStep) * 4;
      for (int channel = 0; channel < 4; ++channel) {
        const float value = sums[channel] / static_cast<float>(scale);
        if constexpr (std::is_same_v<Target, float>) {
          out[channel] = value;
        } else {
          out[channel] = static_cast<Target>(std::clamp(std::lround(value), 0L, 255L));
        }
      }
    }
  }
}

// A GIF's sizes sit in its first bytes; Leptonica's header reader would
// decode every frame of it first. So a GIF is judged here and cut down to its
// first frame, the one picture Leptonica returns anyway: a file of many frames
// or one declaring a huge screen never reaches the decoder whole. Nothing
// comes back when the block structure cannot be followed to that frame's end.
std::optional<std::string> firstGifFrame(std::string_view gif, int64_t maximumPixelCount) {
  const auto byteAt = [&](size_t offset) { return static_cast<uint8_t>(gif[offset]); };
  const auto sizeAt = [&](size_t offset) { return int64_t{byteAt(offset)} | int64_t{byteAt(offset + 1)} << 8; };
  const auto colourTableBytes = [](uint8_t flags) -> size_t { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; };
  // Skips data sub-blocks: length-prefixed runs ended by a zero length.
  const auto skipSubBlocks = [&](size_t offset) -> std::optional<size_t> {
    while (offset < gif.size()) {
      const uint8_t length = byteAt(offset);
      offset += 1 + length;
      if (length == 0) {
        return offset;
      }
    }
    return std::nullopt;
  };
  constexpr size_t headerBytes = 13;  // signature, version and logical screen
  if (gif.size() < headerBytes || sizeAt(6) * sizeAt(8) > maximumPixelCount) {
    return std::nullopt;
  }
  size_t offset = headerBytes + colourTableBytes(byteAt(10));
  while (offset < gif.size()) {
    const uint8_t introducer = byteAt(offset);
    if (introducer == 0x21 && offset + 1 < gif.size()) {  // extension: label, then sub-blocks
      const auto next = skipSubBlocks(offset + 2);
      if (!next) {
        return std::nullopt;
      }
      offset = *next;
    } else if (introducer == 0x2C && offset + 10 < gif.size()) {  // image descriptor
      if (sizeAt(offset + 5) * sizeAt(offset + 7) > maximumPixelCount) {
        return std::nullopt;
      }
      // After the descriptor and its colour table: the LZW code size, then data.
      const size_t data = offset + 10 + colourTableBytes(byteAt(offset + 9)) + 1;
      const auto end = skipSubBlocks(data);
      if (!end || *end > gif.size()) {
        return std::nullopt;
      }
      std::string firstFrame(gif.substr(0, *end));
      firstFrame.push_back(static_cast<char>(0x3B));  // the trailer
      return firstFrame;
    } else {
      return std::nullopt;  // the trailer before any picture, or no GIF block
    }
  }
  return std::nullopt;
}

// "GIF87a" and "GIF89a"; the decoder itself looks at the first three bytes only.
bool isGif(std::string_view encoded) {
  return encoded.substr(0, 3) == "GIF";
}

}  // namespace

VornImage::VornImage(int width, int height, uint32_t rgbaColour)
    : width(std::max(width, 0)), height(std::max(height, 0)) {
  rgba.resize(static_cast<size_t>(this->width) * this->height * 4);
  for (size_t offset = 0; offset < rgba.size(); offset += 4) {
    rgba[offset + 0] = static_cast<uint8_t>(rgbaColour >> 24);
    rgba[offset + 1] = static_cast<uint8_t>(rgbaColour >> 16);
    rgba[offset + 2] = static_cast<uint8_t>(rgbaColour >> 8);
    rgba[offset + 3] = static_cast<uint8_t>(rgbaColour);
  }
}

std::optional<VornImage> VornImage::decode(std::string_view encoded) {
  const LeptonicaFunctions* library = leptonicaLibrary().functions();
  if (encoded.empty() || library == nullptr) {
    return std::nullopt;
  }
  try {
    std::optional<std::string> gifFrame;
    if (isGif(encoded)) {
      gifFrame = firstGifFrame(encoded, maximumPixelCount);
      if (!gifFrame) {
        return std::nullopt;
      }
      encoded = *gifFrame;
    } else {
      // The header alone says how large the picture claims to be.
      l_int32 format = 0, headerWidth = 0, headerHeight = 0;
      l_int32 bitsPerSample = 0, samplesPerPixel = 0, colourMap = 0;
      if (library->pixReadHeaderMem(reinterpret_cast<const l_uint8*>(encoded.data()), encoded.size(), &format,
                                    &headerWidth, &headerHeight, &bitsPerSample, &samplesPerPixel, &colourMap) == 0 &&
          static_cast<int64_t>(headerWidth) * headerHeight > maximumPixelCount) {
        return std::nullopt;
      }
    }
    const auto* data = reinterpret_cast<const l_uint8*>(encoded.data());
    leptonica::PixHandle pix(library->pixReadMem(data, encoded.size()));
    if (pix &&
        static_cast<int64_t>(library->pixGetWidth(pix.get())) * library->pixGetHeight(pix.get()) > maximumPixelCount) {
      return std::nullopt;
    }
    return leptonica::fromPix(*library, pix.get());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<VornImage> VornImage::load(const std::filesystem::path& file) {
  std::error_code error;
  const auto bytes = readWholeFile(file, error, maximumFileBytes);
  if (!bytes) {
    return std::nullopt;
  }
  return decode(*bytes);
}

std::string VornImage::encodedPng() const {
  const LeptonicaFunctions* library = leptonicaLibrary().functions();
  if (library == nullptr) {
    return {};
  }
  const leptonica::PixHandle pix = leptonica::toPix(*library, *this);
  l_uint8* data = nullptr;
  size_t size = 0;
  if (!pix || library->pixWriteMemPng(&data, &size, pix.get(), 0.0f) != 0 || data == nullptr) {
    return {};
  }
  return takeLeptonicaBuffer(*library, data, size);
}

std::string VornImage::encodedJpeg(int quality) const {
  const LeptonicaFunctions* library = leptonicaLibrary().functions();
  if (library == nullptr) {
    return {};
  }
  leptonica::PixHandle pix = leptonica::toPix(*library, *this);
  if (!pix) {
    return {};
  }
  library->pixSetSpp(pix.get(), 3);  // JPEG has no alpha
  l_uint8* data = nullptr;
  size_t size = 0;
  if (library->pixWriteMemJpeg(&data, &size, pix.get(), std::clamp(quality, 1, 100), 0) != 0 || data == nullptr) {
    return {};
  }
  return takeLeptonicaBuffer(*library, data, size);
}

VornImage VornImage::resized(int newWidth, int newHeight) const {
  newWidth = std::max(newWidth, 1);
  newHeight = std::max(newHeight, 1);
  if (isEmpty()) {
    return VornImage(newWidth, newHeight, 0);
  }
  VornImage result(newWidth, newHeight, 0);
  // A separable box filter, one pass per axis through a float buffer. The
  // pass that leaves the smaller buffer goes first: horizontal first would
  // take a 1 x 4,000,000 picture through gigabytes of floats.
  const size_t oldW = static_cast<size_t>(width), oldH = static_cast<size_t>(height);
  const size_t newW = static_cast<size_t>(newWidth), newH = static_cast<size_t>(newHeight);
  if (oldH * newW <= oldW * newH) {
    std::vector<float> columns(oldH * newW * 4, 0.0f);
    boxPass(rgba.data(), {oldW, 1, width}, columns.data(), {newW, 1, newWidth}, height);
    boxPass(columns.data(), {1, newW, height}, result.rgba.data(), {1, newW, newHeight}, newWidth);
  } else {
    std::vector<float> rows(newH * oldW * 4, 0.0f);
    boxPass(rgba.data(), {1, oldW, height}, rows.data(), {1, oldW, newHeight}, width);
    boxPass(rows.data(), {oldW, 1, width}, result.rgba.data(), {newW, 1, newWidth}, newHeight);
  }
  return result;
}

VornImage VornImage::scaledToFit(int maxPixelSize) const {
  const int longer = std::max(width, height);
  if (isEmpty() || maxPixelSize <= 0 || longer <= maxPixelSize) {
    return *this;
  }
  const double scale = static_cast<double>(maxPixelSize) / longer;
  return resized(static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale)));
}

VornImage VornImage::cropped(int x, int y, int cropWidth, int cropHeight) const {
  const int left = std::clamp(x, 0, width), top = std::clamp(y, 0, height);
  // In 64 bits: an origin plus a size may pass the range of int.
  const int right = static_cast<int>(
      std::clamp<int64_t>(int64_t{x} + std::max(cropWidth, 0), left, width));
  const int bottom = static_cast<int>(
      std::clamp<int64_t>(int64_t{y} + std::max(cropHeight, 0), top, height));
  VornImage result(right - left, bottom - top, 0);
  for (int row = top; row < bottom; ++row) {
    std::copy_n(pixel(left, row), static_cast<size_t>(right - left) * 4, result.pixel(0, row - top));
  }
  return result;
}

}  // namespace vorn
