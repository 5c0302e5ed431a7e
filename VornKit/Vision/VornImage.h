#pragma once
// A decoded bitmap: 8-bit RGBA pixels, rows top to bottom. Decoding reads the
// common still-image formats (PNG, JPEG, TIFF, GIF, WebP, BMP, PNM; thumbnails
// also HEIF); a damaged
// or unknown file gives nothing rather than an exception, and so does one
// too large to decode safely (a few bytes of header can declare gigapixels).
// Leptonica, which decodes and encodes the formats without a library of
// their own here, and libheif are opened by the first picture that needs
// them; without them such a picture gives nothing, as an unknown one does.
// A plain value, safe to share between threads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct VornImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes

  VornImage() = default;
  // A width × height image filled with one colour.
  VornImage(int width, int height, uint32_t rgbaColour = 0x000000FF);

  bool isEmpty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }

  // Larger images and files are refused: more than the largest camera
  // photos, and decoding one costs gigabytes.
  static constexpr int64_t maximumPixelCount = 100'000'000;
  static constexpr size_t maximumFileBytes = 256 * 1024 * 1024;

  static std::optional<VornImage> decode(std::string_view encoded);
  static std::optional<VornImage> load(const std::filesystem::path& file);

  // The first picture of a file as it is meant to be seen (its EXIF
  // orientation, or HEIF's own turns, applied), scaled down to fit
  // `maxPixelSize` on its longer side (a smaller picture keeps its size).
  // Reads JPEG, PNG, WebP and HEIF (".heic") with their own libraries and
  // the other formats as decode does. A JPEG is scaled while it is decoded
  // and never exists at full size. Nothing for a file that cannot be read or
  // decoded.
  static std::optional<VornImage> decodeThumbnail(std::string_view encoded, int maxPixelSize);
  static std::optional<VornImage> loadThumbnail(const std::filesystem::path& file, int maxPixelSize);

  // Encoded files; empty when the encoder fails. JPEG quality is 1...100.
  std::string encodedPng() const;
  std::string encodedJpeg(int quality) const;
  // Lossy WebP, and HEVC-coded HEIF as phones write it; quality is 1...100.
  std::string encodedWebp(int quality) const;
  std::string encodedHeic(int quality) const;

  // Each pixel of the result averages the source area it covers (a box
  // filter), so a downscale keeps what a look at the picture keeps. Sizes
  // below 1 count as 1.
  VornImage resized(int newWidth, int newHeight) const;
  // Scaled down, keeping the aspect ratio, so that the longer side is at most
  // `maxPixelSize`; a smaller image comes back unchanged.
  VornImage scaledToFit(int maxPixelSize) const;
  // The part from (x, y) of the given size, clipped to the image.
  VornImage cropped(int x, int y, int cropWidth, int cropHeight) const;

  friend bool operator==(const VornImage&, const VornImage&) = default;
};

}  // namespace vorn
