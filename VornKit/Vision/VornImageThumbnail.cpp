// VornImage's thumbnails and its WebP and HEIF encoders: each format goes to
// the library that knows it best, chosen by the file's first bytes rather
// than its name.

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/HeifCodec.h"
#include "VornKit/Vision/JpegScaledDecoder.h"
#include "VornKit/Vision/PngDecoder.h"
#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/WebpCodec.h"

#include <algorithm>
#include <new>

namespace vorn {
namespace {

bool isJpeg(std::string_view data) { return data.starts_with("\xFF\xD8\xFF"); }
bool isPng(std::string_view data) { return data.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }
bool isWebp(std::string_view data) { return data.size() >= 12 && data.starts_with("RIFF") && data.substr(8, 4) == "WEBP"; }
bool isTiff(std::string_view data) {
  return data.starts_with(std::string_view("II*\0", 4)) || data.starts_with(std::string_view("MM\0*", 4));
}

// A turn of the stored picture applies after scaling: the same result for
// less work, as turning and box-averaging commute.
std::optional<VornImage> upright(std::optional<VornImage> stored, std::optional<int> orientation,
                                 int maxPixelSize) {
  if (!stored) {
    return std::nullopt;
  }
  VornImage scaled = stored->scaledToFit(maxPixelSize);
  if (orientation) {
    return exifOrientation::applied(scaled, *orientation);
  }
  return scaled;
}

}  // namespace

std::optional<VornImage> VornImage::decodeThumbnail(std::string_view encoded, int maxPixelSize) {
  try {
    if (isJpeg(encoded)) {
      return upright(jpeg::decodeScaled(encoded, maxPixelSize), exifOrientation::inJpeg(encoded), maxPixelSize);
    }
    if (isPng(encoded)) {
      return upright(png::decode(encoded), exifOrientation::inPng(encoded), maxPixelSize);
    }
    if (isWebp(encoded)) {
      return upright(webp::decode(encoded, maxPixelSize), exifOrientation::inWebp(encoded), maxPixelSize);
    }
    if (heif::looksLikeHeif(encoded)) {
      return upright(heif::decode(encoded), std::nullopt, maxPixelSize);
    }
    const std::optional<int> orientation = isTiff(encoded) ? exifOrientation::inTiff(encoded) : std::nullopt;
    return upright(decode(encoded), orientation, maxPixelSize);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<VornImage> VornImage::loadThumbnail(const std::filesystem::path& file, int maxPixelSize) {
  std::error_code error;
  const auto bytes = readWholeFile(file, error, maximumFileBytes);
  if (!bytes) {
    return std::nullopt;
  }
  return decodeThumbnail(*bytes, maxPixelSize);
}

std::string VornImage::encodedWebp(int quality) const { return webp::encode(*this, quality); }

std::string VornImage::encodedHeic(int quality) const { return heif::encode(*this, quality); }

}  // namespace vorn
