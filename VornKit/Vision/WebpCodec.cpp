#include "VornKit/Vision/WebpCodec.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace vorn::webp {

std::optional<VornImage> decode(std::string_view webp, int maxPixelSize) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) {
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(webp.data());
  if (WebPGetFeatures(data, webp.size(), &config.input) != VP8_STATUS_OK || config.input.has_animation) {
    return std::nullopt;
  }
  const int width = config.input.width, height = config.input.height;
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > VornImage::maximumPixelCount) {
    return std::nullopt;
  }
  VornImage image;
  image.width = width;
  image.height = height;
  const int longer = std::max(width, height);
  if (maxPixelSize > 0 && longer > maxPixelSize) {
    const double scale = static_cast<double>(maxPixelSize) / longer;
    image.width = std::max(1, static_cast<int>(std::lround(width * scale)));
    image.height = std::max(1, static_cast<int>(std::lround(height * scale)));
    config.options.use_scaling = 1;
    config.options.scaled_width = image.width;
    config.options.scaled_height = image.height;
  }
  try {
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.rgba.data();
  config.output.u.RGBA.stride = image.width * 4;
  config.output.u.RGBA.size = image.rgba.size();
  const VP8StatusCode status = WebPDecode(data, webp.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    return std::nullopt;
  }
  return image;
}

std::string encode(const VornImage& image, int quality) {
  if (image.isEmpty()) {
    return {};
  }
  uint8_t* output = nullptr;
  const size_t size = WebPEncodeRGBA(image.rgba.data(), image.width, image.height, image.width * 4,
                                     static_cast<float>(std::clamp(quality, 1, 100)), &output);
  std::string encoded;
  if (size > 0 && output != nullptr) {
    encoded.assign(reinterpret_cast<const char*>(output), size);
  }
  WebPFree(output);
  return encoded;
}

}  // namespace vorn::webp
