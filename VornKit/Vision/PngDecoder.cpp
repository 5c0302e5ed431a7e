#include "VornKit/Vision/PngDecoder.h"

#include <png.h>

#include <new>

namespace vorn::png {

std::optional<VornImage> decode(std::string_view png) {
  png_image header{};
  header.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&header, png.data(), png.size()) == 0) {
    return std::nullopt;
  }
  if (static_cast<int64_t>(header.width) * header.height > VornImage::maximumPixelCount) {
    png_image_free(&header);
    return std::nullopt;
  }
  header.format = PNG_FORMAT_RGBA;
  VornImage image;
  try {
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.rgba.resize(PNG_IMAGE_SIZE(header));
  } catch (const std::bad_alloc&) {
    png_image_free(&header);
    return std::nullopt;
  }
  // Frees its own state whether it succeeds or not.
  if (png_image_finish_read(&header, nullptr, image.rgba.data(), 0, nullptr) == 0 || image.isEmpty()) {
    return std::nullopt;
  }
  return image;
}

}  // namespace vorn::png
