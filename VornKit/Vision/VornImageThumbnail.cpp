// VornImage's thumbnails and its WebP and HEIF encoders: each format goes to
// the library that knows it best, chosen by the file's first bytes rather
// than its name, and every decode takes its share of the process's decoding
// allowance first.

#include "VornKit/Vision/BoxScaler.h"
#include "VornKit/Vision/DecodingAllowance.h"
#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/HeifCodec.h"
#include "VornKit/Vision/ImageSource.h"
#include "VornKit/Vision/JpegScaledDecoder.h"
#include "VornKit/Vision/LeptonicaImage.h"
#include "VornKit/Vision/PngDecoder.h"
#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/WebpCodec.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace vorn {
namespace {

using Read = VornImage::ThumbnailRead;
using Outcome = Read::Outcome;

// The test uses the first bytes alone, since a file's name may lie about its format.
bool isJpeg(std::string_view data) { return data.starts_with("\xFF\xD8\xFF"); }
// The length is given so that exactly these eight bytes are compared.
bool isPng(std::string_view data) { return data.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }
// Other kinds of file also begin with RIFF, so bytes 8 to 11 must name WEBP. The size test comes
// first because substr throws when its offset lies past the end.
bool isWebp(std::string_view data) { return data.size() >= 12 && data.starts_with("RIFF") && data.substr(8, 4) == "WEBP"; }
bool isGifHeader(std::string_view data) { return data.starts_with("GIF87a") || data.starts_with("GIF89a"); }

// Builds an unsigned number from up to 8 bytes: the bytes 01 02 give 513 when little is true and
// 258 when it is false. The view is indexed unchecked, so the caller must make sure that offset +
// bytes lies within it. The cast to uint8_t keeps a byte above 127 from being sign-extended.
uint64_t numberAt(std::string_view data, size_t offset, size_t bytes, bool little) {
  uint64_t value = 0;
  for (size_t index = 0; index < bytes; ++index) {
    const uint64_t byte = static_cast<uint8_t>(data[offset + index]);
    value |= little ? byte << (8 * index) : byte << (8 * (bytes - 1 - index));
  }
  return value;
}

// Sides are 64-bit because a TIFF field can hold any unsigned 32-bit value.
struct Size {
  int64_t width = 0;
  int64_t height = 0;
};

// A TIFF's first picture (classic or BigTIFF), from its first directory.
std::optional<Size> tiffSize(ImageSource& source) {
  const std::string_view head = source.head();
  // Sixteen bytes cover the longest header read here: BigTIFF keeps its 8-byte directory offset at
  // bytes 8 to 15.
  if (head.size() < 16) {
    return std::nullopt;
  }
  const bool little = head.starts_with("II");
  const bool big = numberAt(head, 2, 2, little) == 43;
  const uint64_t directory = big ? numberAt(head, 8, 8, little) : numberAt(head, 4, 4, little);
  // A classic entry is tag 2, type 2, count 4 and value 4 bytes, 12 in all; BigTIFF widens the
  // last two to 8 each, which makes 20 and moves the value from byte 8 to byte 12.
  const size_t countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
  std::string count(countBytes, '\0');
  // The offset comes from the file and may use all 64 bits; capping it keeps the cast from turning
  // it into a negative position.
  if (!source.seek(static_cast<int64_t>(std::min<uint64_t>(directory, INT64_MAX))) ||
      source.read(count.data(), countBytes) != countBytes) {
    return std::nullopt;
  }
  // The count is the file's own claim, so the cap holds the table to 4096 × 20 = 81,920 bytes.
  const uint64_t entries = std::min<uint64_t>(numberAt(count, 0, countBytes, little), 4096);
  std::string table(entries * entryBytes, '\0');
  // A table cut short by the end of the file is shrunk to what was read, and the loop then visits
  // whole entries only.
  table.resize(source.read(table.data(), table.size()));
  Size size;
  for (size_t entry = 0; entry + entryBytes <= table.size(); entry += entryBytes) {
    const uint64_t tag = numberAt(table, entry, 2, little);
    const uint64_t type = numberAt(table, entry + 2, 2, little);
    const size_t valueAt = entry + (big ? 12 : 8);
    constexpr uint64_t shortType = 3;
    // A 16-bit value fills the first two bytes of its field. Read as four bytes in a big-endian
    // file, a width of 640 (02 80 00 00) would come out as 41,943,040.
    const uint64_t value = type == shortType ? numberAt(table, valueAt, 2, little) : numberAt(table, valueAt, 4, little);
    if (tag == 256) {
      size.width = static_cast<int64_t>(value);
    } else if (tag == 257) {
      size.height = static_cast<int64_t>(value);
    }
  }
  if (size.width <= 0 || size.height <= 0) {
    return std::nullopt;
  }
  return size;
}

// A Windows bitmap's size from its header (a negative height is a picture
// stored top down).
std::optional<Size> bmpSize(std::string_view head) {
  // The furthest field read below, the 32-bit height, ends at byte 26.
  if (head.size() < 26 || !head.starts_with("BM")) {
    return std::nullopt;
  }
  const uint64_t header = numberAt(head, 14, 4, true);
  // The 12-byte header stores its sides as unsigned 16-bit numbers, the longer ones as signed
  // 32-bit numbers.
  if (header == 12) {
    return Size{static_cast<int64_t>(numberAt(head, 18, 2, true)), static_cast<int64_t>(numberAt(head, 20, 2, true))};
  }
  if (header < 40) {
    return std::nullopt;
  }
  const auto width = static_cast<int32_t>(numberAt(head, 18, 4, true));
  const auto height = static_cast<int32_t>(numberAt(head, 22, 4, true));
  // Widened before abs, because the lowest int32_t has no positive counterpart in 32 bits. A
  // stored height of -200 gives 200.
  return Size{std::abs(int64_t{width}), std::abs(int64_t{height})};
}

// "P1" ... "P6": the width and height after the magic, white space and
// comments between them.
std::optional<Size> pnmSize(ImageSource& source) {
  const std::string_view head = source.head();
  if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '6') {
    return std::nullopt;
  }
  // The sizes must lie in the first 1024 bytes; a longer leading comment leaves no size and so no
  // picture.
  std::string text(1024, '\0');
  source.seek(0);
  text.resize(source.read(text.data(), text.size()));
  size_t at = 2;
  int64_t numbers[2] = {0, 0};
  for (int64_t& number : numbers) {
    while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == '#')) {
      if (text[at] == '#') {
        // Jumps to the comment's line end, which the ++at below steps over. In "P5\n# x\n640 480"
        // this leads from the magic to 640.
        at = text.find('\n', at);
        if (at == std::string::npos) {
          return std::nullopt;
        }
      }
      ++at;
    }
    const size_t start = at;
    // Ten digits at most keep the number below 10,000,000,000, well inside int64_t.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 10) {
      number = number * 10 + (text[at] - '0');
      ++at;
    }
    if (at == start) {
      return std::nullopt;
    }
  }
  if (numbers[0] <= 0 || numbers[1] <= 0) {
    return std::nullopt;
  }
  return Size{numbers[0], numbers[1]};
}

// The formats Leptonica decodes for the kit, by their first bytes, with
// their declared size.
std::optional<Size> leptonicaPictureSize(ImageSource& source) {
  const std::string_view head = source.head();
  // These magics contain a zero byte, so each needs its length: as a plain literal "MM\0*" would
  // end after "MM" and match far too much.
  if (head.starts_with(std::string_view("II*\0", 4)) || head.starts_with(std::string_view("MM\0*", 4)) ||
      head.starts_with(std::string_view("II+\0", 4)) || head.starts_with(std::string_view("MM\0+", 4))) {
    return tiffSize(source);
  }
  if (isGifHeader(head) && head.size() >= 10) {
    return Size{static_cast<int64_t>(numberAt(head, 6, 2, true)), static_cast<int64_t>(numberAt(head, 8, 2, true))};
  }
  if (head.starts_with("BM")) {
    return bmpSize(head);
  }
  return pnmSize(source);
}

// TIFF, GIF, BMP and PNM: read and decoded whole, then scaled.
Read leptonicaThumbnail(ImageSource& source, Size declared, int maxPixelSize, DecodingAllowance& allowance) {
  // Starts as damaged, so the return after a failed decode needs no outcome of its own; the other
  // exits set theirs.
  Read read;
  read.outcome = Outcome::damaged;
  read.pictureWidth = declared.width;
  read.pictureHeight = declared.height;
  const int64_t pixels = declared.width * declared.height;
  if (pixels > VornImage::maximumPixelCount) {
    read.outcome = Outcome::tooLarge;
    return read;
  }
  // The target size is worked out before any decoding, because the scaler's memory depends on it
  // and must be part of the request.
  const auto [width, height] = BoxScaler::fittedSize(declared.width, declared.height, maxPixelSize);
  // The file; Leptonica's picture (up to 32 bits a pixel) and its copy at 32
  // bits; a TIFF's own strip buffers; the scaler.
  const size_t needed = static_cast<size_t>(source.size()) + static_cast<size_t>(pixels) * 8 +
                        BoxScaler::workingBytes(declared.width, width, height, true) + 1024 * 1024;
  // At 8 bytes a pixel, 4000 × 3000 asks for 96,000,000 bytes plus the file and the scaler, while
  // 5000 × 4000 asks for 160,000,000, above thumbnailDecodingBytes, far below maximumPixelCount.
  // The share is declared before the buffers, so it outlives them.
  const std::optional<DecodingAllowance::Share> share = allowance.take(needed);
  if (!share) {
    read.outcome = Outcome::tooLarge;
    read.neededBytes = needed;
    return read;
  }
  // Must live as long as bytes, which may point into it.
  std::string storage;
  const std::optional<std::string_view> bytes = source.whole(storage);
  if (!bytes) {
    read.outcome = Outcome::unreadable;
    read.error = source.error();
    return read;
  }
  std::optional<int> orientation;
  if (bytes->starts_with("II") || bytes->starts_with("MM")) {
    orientation = exifOrientation::inTiff(*bytes);
  }
  std::optional<VornImage> image = leptonica::decodeScaled(*bytes, maxPixelSize);
  if (!image) {
    return read;
  }
  if (orientation) {
    // Turned after scaling, when few pixels are left to move; a quarter turn swaps the sides but
    // leaves the longer one within maxPixelSize. The reported picture size stays as declared,
    // before the turn.
    image = exifOrientation::applied(*image, *orientation);
  }
  read.outcome = Outcome::decoded;
  read.image = std::move(image);
  return read;
}

// Picks one decoder by the first bytes and hands it the shared allowance. There is no second try:
// a file that passes a format's test gets that decoder's outcome, even a failure.
Read thumbnailFrom(ImageSource& source, int maxPixelSize) {
  DecodingAllowance& allowance = DecodingAllowance::shared();
  const std::string_view head = source.head();
  if (head.empty()) {
    return {};
  }
  if (isJpeg(head)) {
    return jpeg::thumbnail(source, maxPixelSize, allowance);
  }
  if (isPng(head)) {
    return png::thumbnail(source, maxPixelSize, allowance);
  }
  if (isWebp(head)) {
    return webp::thumbnail(source, maxPixelSize, allowance);
  }
  if (heif::looksLikeHeif(head)) {
    return heif::thumbnail(source, maxPixelSize, allowance);
  }
  // A file that bears one of these magics but yields no size ends as unknownFormat too.
  if (const std::optional<Size> size = leptonicaPictureSize(source)) {
    return leptonicaThumbnail(source, *size, maxPixelSize, allowance);
  }
  return {};  // no picture the kit reads: nothing more of it is read
}

Read unreadable(const std::error_code& error) {
  Read read;
  read.outcome = Outcome::unreadable;
  read.error = error;
  return read;
}

// A file's thumbnail, read from the source `openSource` gives. A file that
// cannot be opened, or whose reading failed on the way, is unreadable, not
// damaged: the error is the system's, not the picture's.
template <typename OpenSource>
Read thumbnailOfFile(const OpenSource& openSource, int maxPixelSize) {
  try {
    std::error_code error;
    std::optional<ImageSource> source = openSource(error);
    if (!source) {
      return unreadable(error);
    }
    Read read = thumbnailFrom(*source, maxPixelSize);
    // Covers unknownFormat as well: a failed first read can leave the head empty, which
    // thumbnailFrom reports as an unknown format. A picture that was decoded is kept whatever the
    // source reports.
    if (read.outcome != Outcome::decoded && source->error()) {
      return unreadable(source->error());
    }
    // Running out of memory below counts as damaged, and the sizes read so far are dropped with
    // the unfinished result.
    return read;
  } catch (const std::bad_alloc&) {
    Read read;
    read.outcome = Outcome::damaged;
    return read;
  }
}

}  // namespace

// Bytes in memory need no opening step, so this calls thumbnailFrom directly and handles a failed
// allocation itself.
VornImage::ThumbnailRead VornImage::readThumbnailOfBytes(std::string_view encoded, int maxPixelSize) {
  try {
    ImageSource source(encoded);
    return thumbnailFrom(source, maxPixelSize);
  } catch (const std::bad_alloc&) {
    Read read;
    read.outcome = Outcome::damaged;
    return read;
  }
}

VornImage::ThumbnailRead VornImage::readThumbnail(const std::filesystem::path& file, int maxPixelSize) {
  return thumbnailOfFile([&](std::error_code& error) { return ImageSource::open(file, error); }, maxPixelSize);
}

VornImage::ThumbnailRead VornImage::readThumbnailOfOpenFile(int descriptor, int maxPixelSize) {
  return thumbnailOfFile([&](std::error_code& error) { return ImageSource::borrow(descriptor, error); },
                         maxPixelSize);
}

// Refused, damaged and unknown pictures all look alike here; a caller who must tell them apart
// uses readThumbnailOfBytes.
std::optional<VornImage> VornImage::decodeThumbnail(std::string_view encoded, int maxPixelSize) {
  return readThumbnailOfBytes(encoded, maxPixelSize).image;
}

std::optional<VornImage> VornImage::loadThumbnail(const std::filesystem::path& file, int maxPixelSize) {
  return readThumbnail(file, maxPixelSize).image;
}

std::string VornImage::encodedWebp(int quality) const { return webp::encode(*this, quality); }

std::string VornImage::encodedHeic(int quality) const { return heif::encode(*this, quality); }

}  // namespace vorn
