#include "VornKit/Vision/HeifCodec.h"

#include "VornKit/Vision/HeifLibrary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace vorn::heif {
namespace {

// Deleters reach libheif only for what it made: it is loaded by then.
struct ContextDeleter {
  void operator()(heif_context* context) const { heifLibrary().functions()->heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heifLibrary().functions()->heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heifLibrary().functions()->heif_image_release(image); }
};
struct EncoderDeleter {
  void operator()(heif_encoder* encoder) const { heifLibrary().functions()->heif_encoder_release(encoder); }
};

heif_error appendToString(heif_context*, const void* data, size_t size, void* userdata) {
  static_cast<std::string*>(userdata)->append(static_cast<const char*>(data), size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

bool looksLikeHeif(std::string_view data) {
  if (data.size() < 16 || data.substr(4, 4) != "ftyp") {
    return false;
  }
  constexpr std::array<std::string_view, 6> brands{"heic", "heix", "heim", "heis", "mif1", "msf1"};
  const size_t boxSize = std::min<size_t>(
      data.size(), uint32_t{static_cast<uint8_t>(data[0])} << 24 | uint32_t{static_cast<uint8_t>(data[1])} << 16 |
                       uint32_t{static_cast<uint8_t>(data[2])} << 8 | static_cast<uint8_t>(data[3]));
  // The major brand at 8, the minor version at 12, compatible brands from 16.
  for (size_t offset = 8; offset + 4 <= boxSize; offset += offset == 8 ? 8 : 4) {
    if (std::find(brands.begin(), brands.end(), data.substr(offset, 4)) != brands.end()) {
      return true;
    }
  }
  return false;
}

std::optional<VornImage> decode(std::string_view heif) {
  const HeifFunctions* library = heifLibrary().functions();
  if (library == nullptr) {
    return std::nullopt;
  }
  try {
    std::unique_ptr<heif_context, ContextDeleter> context(library->heif_context_alloc());
    if (!context) {
      return std::nullopt;
    }
    // The caller decodes several photos at once: one thread per picture.
    library->heif_context_set_max_decoding_threads(context.get(), 1);
    if (library->heif_context_read_from_memory_without_copy(context.get(), heif.data(), heif.size(), nullptr).code !=
        heif_error_Ok) {
      return std::nullopt;
    }
    heif_image_handle* rawHandle = nullptr;
    if (library->heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
      return std::nullopt;
    }
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    const int64_t declared = int64_t{library->heif_image_handle_get_width(handle.get())} *
                             library->heif_image_handle_get_height(handle.get());
    if (declared <= 0 || declared > VornImage::maximumPixelCount) {
      return std::nullopt;
    }
    const bool alpha = library->heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    const heif_error decoding =
        library->heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                   alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (decoding.code != heif_error_Ok) {
      return std::nullopt;
    }
    std::unique_ptr<heif_image, ImageDeleter> decoded(rawImage);
    int stride = 0;
    const uint8_t* plane = library->heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = library->heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = library->heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (plane == nullptr || width <= 0 || height <= 0) {
      return std::nullopt;
    }
    VornImage image(width, height, 0x000000FF);
    const int samples = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
      const uint8_t* source = plane + static_cast<size_t>(y) * stride;
      uint8_t* target = image.pixel(0, y);
      if (alpha) {
        std::memcpy(target, source, static_cast<size_t>(width) * 4);
        continue;
      }
      for (int x = 0; x < width; ++x, source += samples, target += 4) {
        std::copy_n(source, 3, target);
      }
    }
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::string encode(const VornImage& image, int quality) {
  const HeifFunctions* library = heifLibrary().functions();
  if (image.isEmpty() || library == nullptr) {
    return {};
  }
  std::unique_ptr<heif_context, ContextDeleter> context(library->heif_context_alloc());
  heif_encoder* rawEncoder = nullptr;
  if (!context ||
      library->heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
          heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_encoder, EncoderDeleter> encoder(rawEncoder);
  library->heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 1, 100));
  library->heif_encoder_set_logging_level(encoder.get(), 0);
  heif_image* rawImage = nullptr;
  if (library->heif_image_create(image.width, image.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage)
          .code != heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_image, ImageDeleter> picture(rawImage);
  if (library->heif_image_add_plane(picture.get(), heif_channel_interleaved, image.width, image.height, 8).code !=
      heif_error_Ok) {
    return {};
  }
  int stride = 0;
  uint8_t* plane = library->heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* target = plane + static_cast<size_t>(y) * stride;
    const uint8_t* source = image.pixel(0, y);
    for (int x = 0; x < image.width; ++x, source += 4, target += 3) {
      std::copy_n(source, 3, target);
    }
  }
  if (library->heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, nullptr).code !=
      heif_error_Ok) {
    return {};
  }
  std::string encoded;
  heif_writer writer{};
  writer.writer_api_version = 1;
  writer.write = appendToString;
  if (library->heif_context_write(context.get(), &writer, &encoded).code != heif_error_Ok) {
    return {};
  }
  return encoded;
}

}  // namespace vorn::heif
