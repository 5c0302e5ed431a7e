/*
 * Decodes still WebP pictures into RGBA, makes thumbnails from a source under a memory allowance,
 * and encodes RGBA back to lossy WebP. A thumbnail goes in stages: the header is read from the
 * first bytes, the memory for the whole job is estimated and reserved, and only then is the source
 * read in full and passed to the plain decoder. That order keeps a refused picture from costing
 * more than its header. Failures come back as an empty result or an outcome, and running out of
 * memory while decoding is treated the same way.
 */
#include "VornKit/Vision/WebpCodec.h"

#include "VornKit/Vision/BoxScaler.h"
#include "VornKit/Vision/ExifOrientation.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace vorn::webp {

std::optional<VornImage> decode(std::string_view webp, int maxPixelSize) {
  WebPDecoderConfig config;
  // Zero means the libwebp headers and the loaded library disagree on their ABI version.
  if (WebPInitDecoderConfig(&config) == 0) {
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(webp.data());
  if (WebPGetFeatures(data, webp.size(), &config.input) != VP8_STATUS_OK || config.input.has_animation) {
    return std::nullopt;
  }
  const int width = config.input.width, height = config.input.height;
  // The product is taken in 64 bits, since two sides that each fit an int can overflow one when
  // multiplied.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > VornImage::maximumPixelCount) {
    return std::nullopt;
  }
  VornImage image;
  image.width = width;
  image.height = height;
  const int longer = std::max(width, height);
  if (maxPixelSize > 0 && longer > maxPixelSize) {
    // With a limit of 1000, 4000 x 3000 gives a scale of 0.25 and so 1000 x 750. A very thin
    // picture could round to 0 on its shorter side, so both sides are held at 1 or more.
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
  // libwebp writes straight into the vector, so it must already have its final size, with rows
  // packed at four bytes a pixel and no padding.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.rgba.data();
  config.output.u.RGBA.stride = image.width * 4;
  config.output.u.RGBA.size = image.rgba.size();
  const VP8StatusCode status = WebPDecode(data, webp.size(), &config);
  // Needed on failure too; it leaves the pixels alone because they are marked as external memory.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    return std::nullopt;
  }
  return image;
}

VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance) {
  using Outcome = VornImage::ThumbnailRead::Outcome;
  VornImage::ThumbnailRead read;
  // Preset, so that the early returns that set no other outcome, and the bad_alloc handler, report
  // damage.
  read.outcome = Outcome::damaged;
  try {
    // The headers that tell the size lie in the first few dozen bytes.
    std::string start(4096, '\0');
    source.seek(0);
    // Cut to the bytes really read, so a short file is not parsed with zero padding behind it.
    start.resize(source.read(start.data(), start.size()));
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(start.data()), start.size(), &features) != VP8_STATUS_OK ||
        features.has_animation || features.width <= 0 || features.height <= 0) {
      return read;
    }
    read.pictureWidth = features.width;
    read.pictureHeight = features.height;
    const int64_t pixels = read.pictureWidth * read.pictureHeight;
    if (pixels > VornImage::maximumPixelCount) {
      read.outcome = Outcome::tooLarge;
      return read;
    }
    const auto [width, height] = BoxScaler::fittedSize(features.width, features.height, maxPixelSize);
    constexpr int losslessFormat = 2;
    // The file, the result and the decoder's scaler, its rows of
    // macroblocks, and what it holds whole: a lossless picture's pixels
    // (with its transforms' data), a lossy one's alpha plane.
    const size_t needed = static_cast<size_t>(source.size()) + static_cast<size_t>(width) * height * 4 * 2 +
                          static_cast<size_t>(features.width) * 64 +
                          (features.format == losslessFormat ? static_cast<size_t>(pixels) * 33 / 8 : 0) +
                          (features.has_alpha ? static_cast<size_t>(pixels) : 0) + 256 * 1024;
    // The share is held until the function returns, so it covers both the read and the decode.
    const std::optional<DecodingAllowance::Share> share = allowance.take(needed);
    if (!share) {
      read.outcome = Outcome::tooLarge;
      read.neededBytes = needed;
      return read;
    }
    // Declared outside the call because the view may point into it, and the bytes are used again
    // for the orientation after decoding.
    std::string storage;
    const std::optional<std::string_view> bytes = source.whole(storage);
    if (!bytes) {
      read.outcome = Outcome::unreadable;
      read.error = source.error();
      return read;
    }
    std::optional<VornImage> image = decode(*bytes, maxPixelSize);
    if (!image) {
      return read;
    }
    // Turning comes after scaling, so only the small picture is turned. The reported picture size
    // stays as the header stores it, unturned.
    if (const std::optional<int> orientation = exifOrientation::inWebp(*bytes)) {
      image = exifOrientation::applied(*image, *orientation);
    }
    read.outcome = Outcome::decoded;
    read.image = std::move(image);
    return read;
  } catch (const std::bad_alloc&) {
    return read;
  }
}

std::string encode(const VornImage& image, int quality) {
  if (image.isEmpty()) {
    return {};
  }
  uint8_t* output = nullptr;
  // Quality is clamped first: 0 becomes 1 and 150 becomes 100. libwebp allocates the output
  // itself, so it is copied into the string and then released with WebPFree, which accepts null
  // after a failure.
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
