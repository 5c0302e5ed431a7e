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
#include <system_error>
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

  // The memory that the thumbnail decodes running at once in the process may
  // take together. A decode takes its share before it allocates (waiting
  // while others hold the rest) and a picture whose decode alone would take
  // more is refused: so no picture, however large, and no number of threads
  // decoding, makes decoding hold more than this.
  static constexpr size_t thumbnailDecodingBytes = 128 * 1024 * 1024;

  // What reading a thumbnail gave (below).
  struct ThumbnailRead;

  // The first picture of a file as it is meant to be seen (its EXIF
  // orientation, or HEIF's own turns, applied), scaled down to fit
  // `maxPixelSize` on its longer side (a smaller picture keeps its size).
  // Formats are told by their first bytes. JPEG and PNG are decoded as
  // they are read, a row at a time, and scaled as they come (a JPEG by its
  // decoder, a whole eighth at a time): neither the file nor the picture
  // is held whole, except a progressive JPEG's coefficients. WebP is read
  // whole and scaled by its decoder; HEIF is read as its decoder asks and
  // decoded without its colours converted at full size; TIFF, GIF, BMP and
  // PNM are read and decoded whole (Leptonica). Every decode takes its share
  // of thumbnailDecodingBytes. Nothing is read beyond the first bytes of a
  // file of another format. Never throws.
  static ThumbnailRead readThumbnail(const std::filesystem::path& file, int maxPixelSize);
  // The same from a file the caller has open (read from its start; its
  // offset is left alone, and it stays open).
  static ThumbnailRead readThumbnailOfOpenFile(int descriptor, int maxPixelSize);
  static ThumbnailRead readThumbnailOfBytes(std::string_view encoded, int maxPixelSize);
  // The image of readThumbnail…, or nothing.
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

// What reading a thumbnail gave.
struct VornImage::ThumbnailRead {
  enum class Outcome {
    decoded,
    unreadable,     // the file could not be opened or read (`error`)
    unknownFormat,  // no picture of a format the kit reads
    damaged,        // a picture of such a format that could not be decoded
    tooLarge,       // refused for its size (`neededBytes`, or its pixel count)
  };
  Outcome outcome = Outcome::unknownFormat;
  std::optional<VornImage> image;  // when decoded
  std::error_code error;
  // The picture's size as its header declares it, once that was read.
  int64_t pictureWidth = 0;
  int64_t pictureHeight = 0;
  // tooLarge: the memory decoding it would take (above
  // thumbnailDecodingBytes); 0 when it has more than maximumPixelCount
  // pixels.
  size_t neededBytes = 0;
};

}  // namespace vorn
