#include "VornKit/Vision/PngDecoder.h"

#include "VornKit/Vision/BoxScaler.h"
#include "VornKit/Vision/ExifOrientation.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

namespace vorn::png {
namespace {

using Outcome = VornImage::ThumbnailRead::Outcome;

// libpng's errors leave through the jump of the step that called it; its
// warnings are not shown.
[[noreturn]] void leaveOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void readFromSource(png_structp png, png_bytep into, size_t count) {
  auto* source = static_cast<ImageSource*>(png_get_io_ptr(png));
  if (source->read(into, count) != count) {
    png_error(png, "the file ends early");
  }
}

// libpng's two structures, destroyed together.
struct Reading {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Reading() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning);
    if (png != nullptr) {
      info = png_create_info_struct(png);
    }
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  ~Reading() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool interlaced = false;
  std::optional<int> orientation;
};

// The chunks up to the pixel data, and the transforms that make every row
// 8-bit RGBA. False when libpng gave up.
bool readHeader(Reading& reading, ImageSource& source, Header& header) {
  png_structp png = reading.png;
  png_infop info = reading.info;
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_read_fn(png, &source, readFromSource);
  png_read_info(png, info);
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &header.width, &header.height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  header.interlaced = interlace != PNG_INTERLACE_NONE;
  png_uint_32 exifLength = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0 && exif != nullptr) {
    header.orientation =
        exifOrientation::inExifBlock(std::string_view(reinterpret_cast<const char*>(exif), exifLength));
  }
  png_set_expand(png);  // palettes, grey below 8 bits, a transparent colour
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(header.width) * 4;
}

// Every row of every pass into `scaler`. False when libpng gave up.
bool readRows(Reading& reading, const Header& header, std::vector<png_byte>& row, BoxScaler& scaler) {
  png_structp png = reading.png;
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  if (!header.interlaced) {
    for (png_uint_32 y = 0; y < header.height; ++y) {
      png_read_row(png, row.data(), nullptr);
      scaler.addRow(static_cast<int>(y), row.data());
    }
    return true;
  }
  // Without libpng's interlace handling each pass comes as the small
  // picture of its own pixels; libpng skips a pass that has none.
  for (int pass = 0; pass < 7; ++pass) {
    const png_uint_32 rows = PNG_PASS_ROWS(header.height, pass);
    const png_uint_32 columns = PNG_PASS_COLS(header.width, pass);
    if (rows == 0 || columns == 0) {
      continue;
    }
    for (png_uint_32 index = 0; index < rows; ++index) {
      png_read_row(png, row.data(), nullptr);
      scaler.addPixels(static_cast<int>(PNG_ROW_FROM_PASS_ROW(index, pass)), row.data(),
                       static_cast<int>(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass),
                       static_cast<int>(columns));
    }
  }
  return true;
}

}  // namespace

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

VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance) {
  VornImage::ThumbnailRead read;
  read.outcome = Outcome::damaged;
  try {
    Reading reading;
    Header header;
    if (reading.info == nullptr || !readHeader(reading, source, header)) {
      return read;
    }
    read.pictureWidth = header.width;
    read.pictureHeight = header.height;
    if (read.pictureWidth * read.pictureHeight > VornImage::maximumPixelCount) {
      read.outcome = Outcome::tooLarge;
      return read;
    }
    const auto [width, height] = BoxScaler::fittedSize(header.width, header.height, maxPixelSize);
    // The row given to the scaler, the scaler, and libpng's own two rows
    // (of up to 16-bit RGBA) and its inflater.
    const size_t needed = BoxScaler::workingBytes(header.width, width, height, !header.interlaced) +
                          static_cast<size_t>(header.width) * (4 + 2 * 8) + 512 * 1024;
    const std::optional<DecodingAllowance::Share> share = allowance.take(needed);
    if (!share) {
      read.outcome = Outcome::tooLarge;
      read.neededBytes = needed;
      return read;
    }
    std::vector<png_byte> row(static_cast<size_t>(header.width) * 4);
    BoxScaler scaler(static_cast<int>(header.width), static_cast<int>(header.height), width, height,
                     !header.interlaced);
    if (!readRows(reading, header, row, scaler)) {
      return read;
    }
    VornImage image = scaler.finish();
    if (header.orientation) {
      image = exifOrientation::applied(image, *header.orientation);
    }
    read.outcome = Outcome::decoded;
    read.image = std::move(image);
    return read;
  } catch (const std::bad_alloc&) {
    return read;
  }
}

}  // namespace vorn::png
