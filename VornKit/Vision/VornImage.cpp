#include "VornKit/Vision/VornImage.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Vision/LeptonicaImage.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <new>
#include <cmath>

namespace vorn {
namespace {

std::string takeLeptonicaBuffer(l_uint8* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  lept_free(data);
  return bytes;
}

// The weight of source cell [index, index + 1) inside [start, end).
double overlap(int index, double start, double end) {
  return std::max(0.0, std::min<double>(index + 1, end) - std::max<double>(index, start));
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
  if (encoded.empty()) {
    return std::nullopt;
  }
  leptonica::silenceMessages();
  const auto* data = reinterpret_cast<const l_uint8*>(encoded.data());
  // The header alone says how large the picture claims to be.
  l_int32 format = 0, headerWidth = 0, headerHeight = 0, bitsPerSample = 0, samplesPerPixel = 0, colourMap = 0;
  if (pixReadHeaderMem(data, encoded.size(), &format, &headerWidth, &headerHeight, &bitsPerSample,
                       &samplesPerPixel, &colourMap) == 0 &&
      static_cast<int64_t>(headerWidth) * headerHeight > maximumPixelCount) {
    return std::nullopt;
  }
  try {
    leptonica::PixHandle pix(pixReadMem(data, encoded.size()));
    if (pix && static_cast<int64_t>(pixGetWidth(pix.get())) * pixGetHeight(pix.get()) > maximumPixelCount) {
      return std::nullopt;
    }
    return leptonica::fromPix(pix.get());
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
  leptonica::silenceMessages();
  const leptonica::PixHandle pix = leptonica::toPix(*this);
  l_uint8* data = nullptr;
  size_t size = 0;
  if (!pix || pixWriteMemPng(&data, &size, pix.get(), 0.0f) != 0 || data == nullptr) {
    return {};
  }
  return takeLeptonicaBuffer(data, size);
}

std::string VornImage::encodedJpeg(int quality) const {
  leptonica::silenceMessages();
  leptonica::PixHandle pix = leptonica::toPix(*this);
  if (!pix) {
    return {};
  }
  pixSetSpp(pix.get(), 3);  // JPEG has no alpha
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemJpeg(&data, &size, pix.get(), std::clamp(quality, 1, 100), 0) != 0 || data == nullptr) {
    return {};
  }
  return takeLeptonicaBuffer(data, size);
}

VornImage VornImage::resized(int newWidth, int newHeight) const {
  newWidth = std::max(newWidth, 1);
  newHeight = std::max(newHeight, 1);
  if (isEmpty()) {
    return VornImage(newWidth, newHeight, 0);
  }
  VornImage result(newWidth, newHeight, 0);
  const double scaleX = static_cast<double>(width) / newWidth;
  const double scaleY = static_cast<double>(height) / newHeight;
  // Horizontal pass into a row buffer of floats, then vertical: separable box
  // filter with fractional edges, exact for any ratio (up or down).
  std::vector<float> rows(static_cast<size_t>(height) * newWidth * 4, 0.0f);
  for (int targetX = 0; targetX < newWidth; ++targetX) {
    const double start = targetX * scaleX, end = (targetX + 1) * scaleX;
    const int first = static_cast<int>(std::floor(start));
    const int last = std::min(width - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int y = 0; y < height; ++y) {
      float sums[4] = {0, 0, 0, 0};
      for (int x = first; x <= last; ++x) {
        const auto weight = static_cast<float>(overlap(x, start, end));
        const uint8_t* source = pixel(x, y);
        for (int channel = 0; channel < 4; ++channel) {
          sums[channel] += weight * source[channel];
        }
      }
      float* target = &rows[(static_cast<size_t>(y) * newWidth + targetX) * 4];
      for (int channel = 0; channel < 4; ++channel) {
        target[channel] = sums[channel] / static_cast<float>(scaleX);
      }
    }
  }
  for (int targetY = 0; targetY < newHeight; ++targetY) {
    const double start = targetY * scaleY, end = (targetY + 1) * scaleY;
    const int first = static_cast<int>(std::floor(start));
    const int last = std::min(height - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int targetX = 0; targetX < newWidth; ++targetX) {
      float sums[4] = {0, 0, 0, 0};
      for (int y = first; y <= last; ++y) {
        const auto weight = static_cast<float>(overlap(y, start, end));
        const float* source = &rows[(static_cast<size_t>(y) * newWidth + targetX) * 4];
        for (int channel = 0; channel < 4; ++channel) {
          sums[channel] += weight * source[channel];
        }
      }
      uint8_t* target = result.pixel(targetX, targetY);
      for (int channel = 0; channel < 4; ++channel) {
        const float value = sums[channel] / static_cast<float>(scaleY);
        target[channel] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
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
