#include "VornKit/Vision/JpegScaledDecoder.h"

#include "VornKit/Vision/BoxScaler.h"
#include "VornKit/Vision/ExifOrientation.h"

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <functional>
#include <new>
#include <vector>

namespace vorn::jpeg {
namespace {

using Outcome = VornImage::ThumbnailRead::Outcome;

// libjpeg reports a fatal error by calling error_exit, which must not return;
// a C++ exception must not cross the library's C frames, so the decoder jumps
// back to the setjmp of the step that called the library instead.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void leaveOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// Feeds the decoder from an ImageSource through a buffer of its own, so a
// file is read a piece at a time.
struct SourceManager {
  jpeg_source_mgr base;
  ImageSource* source;
  JOCTET* buffer;
  size_t capacity;
};

SourceManager& sourceOf(j_decompress_ptr info) { return *reinterpret_cast<SourceManager*>(info->src); }

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr info) {
  SourceManager& manager = sourceOf(info);
  size_t count = manager.source->read(manager.buffer, manager.capacity);
  if (count == 0) {
    // The end came early (or a read failed): an end-of-image marker lets
    // libjpeg finish with what it has, the rest grey, as its own readers do.
    WARNMS(info, JWRN_JPEG_EOF);
    manager.buffer[0] = 0xFF;
    manager.buffer[1] = JPEG_EOI;
    count = 2;
  }
  manager.base.next_input_byte = manager.buffer;
  manager.base.bytes_in_buffer = count;
  return TRUE;
}

void skipData(j_decompress_ptr info, long count) {
  SourceManager& manager = sourceOf(info);
  if (count <= 0) {
    return;
  }
  const auto wanted = static_cast<size_t>(count);
  if (wanted <= manager.base.bytes_in_buffer) {
    manager.base.next_input_byte += wanted;
    manager.base.bytes_in_buffer -= wanted;
    return;
  }
  const int64_t beyond = static_cast<int64_t>(wanted - manager.base.bytes_in_buffer);
  manager.base.bytes_in_buffer = 0;
  if (!manager.source->seek(manager.source->position() + beyond)) {
    manager.source->seek(manager.source->size());  // past the end: the next fill ends the picture
  }
}

// Adobe's CMYK JPEGs store the inks inverted; no colour management here, just
// the plain conversion, which is all a print of the picture needs.
void cmykRowToRgba(const JSAMPLE* cmyk, uint8_t* rgba, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
    const int black = cmyk[3];
    for (int channel = 0; channel < 3; ++channel) {
      rgba[channel] = static_cast<uint8_t>(cmyk[channel] * black / 255);
    }
    rgba[3] = 0xFF;
  }
}

// One decode's state, made before the library is called, so that no object
// with a destructor lies between a setjmp and the library's longjmp.
struct Decoding {
  jpeg_decompress_struct info{};  // zeroed: destroying it is safe even if creating it failed
  ErrorManager errors{};
  SourceManager manager{};
  std::vector<JOCTET> buffer;
  std::vector<JSAMPLE> cmykRow;
  std::vector<uint8_t> row;

  explicit Decoding(ImageSource& source) : buffer(64 * 1024) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.output_message = ignoreMessage;
    manager.base.init_source = startSource;
    manager.base.fill_input_buffer = fillBuffer;
    manager.base.skip_input_data = skipData;
    manager.base.resync_to_restart = jpeg_resync_to_restart;
    manager.base.term_source = endSource;
    manager.source = &source;
    manager.buffer = buffer.data();
    manager.capacity = buffer.size();
  }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;
  ~Decoding() { jpeg_destroy_decompress(&info); }
};

// Reads the markers up to the first scan, keeping the APP1 segments (EXIF).
// False when the decoder gave up.
bool readHeader(Decoding& decoding) {
  jpeg_decompress_struct& info = decoding.info;
  if (setjmp(decoding.errors.jump) != 0) {
    return false;
  }
  jpeg_create_decompress(&info);
  info.src = &decoding.manager.base;
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

// Sets the scale for `minimumLongerSide` and works out the size the decoder
// will give. False when the decoder gave up.
bool chooseScale(Decoding& decoding, int minimumLongerSide) {
  jpeg_decompress_struct& info = decoding.info;
  if (setjmp(decoding.errors.jump) != 0) {
    return false;
  }
  info.scale_num = static_cast<unsigned>(
      scaleEighths(static_cast<int>(info.image_width), static_cast<int>(info.image_height), minimumLongerSide));
  info.scale_denom = 8;
  // The print averages the picture down further: the fast transform and
  // plain chroma upsampling lose nothing it could see.
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_calc_output_dimensions(&info);
  return true;
}

// Decodes every row into `row` and hands it to `take`. False when the
// decoder gave up.
bool decodeRows(Decoding& decoding, const std::function<void(int y, const uint8_t* rgba)>& take) {
  jpeg_decompress_struct& info = decoding.info;
  if (setjmp(decoding.errors.jump) != 0) {
    return false;
  }
  jpeg_start_decompress(&info);
  const bool cmyk = info.out_color_space == JCS_CMYK;
  decoding.row.resize(static_cast<size_t>(info.output_width) * 4);
  if (cmyk) {
    decoding.cmykRow.resize(static_cast<size_t>(info.output_width) * 4);
  }
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = cmyk ? decoding.cmykRow.data() : decoding.row.data();
    if (jpeg_read_scanlines(&info, &row, 1) != 1) {
      return false;
    }
    if (cmyk) {
      cmykRowToRgba(decoding.cmykRow.data(), decoding.row.data(), info.output_width);
    }
    take(y, decoding.row.data());
  }
  jpeg_finish_decompress(&info);
  return true;
}

// What the decoder keeps for a picture of several scans (a progressive one,
// or one with its components in separate scans): the coefficients of every
// block of the whole picture, as libjpeg lays them out.
size_t coefficientBytes(const jpeg_decompress_struct& info) {
  const bool multipleScans = info.progressive_mode || info.comps_in_scan < info.num_components;
  if (!multipleScans) {
    return 0;
  }
  size_t bytes = 0;
  for (int index = 0; index < info.num_components; ++index) {
    const jpeg_component_info& component = info.comp_info[index];
    const auto roundUp = [](size_t value, size_t step) { return step == 0 ? value : (value + step - 1) / step * step; };
    bytes += roundUp(component.width_in_blocks, static_cast<size_t>(component.h_samp_factor)) *
             roundUp(component.height_in_blocks, static_cast<size_t>(component.v_samp_factor)) * sizeof(JBLOCK);
  }
  return bytes;
}

std::optional<int> orientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    const std::string_view data(reinterpret_cast<const char*>(marker->data), marker->data_length);
    if (marker->marker == JPEG_APP0 + 1 && data.starts_with(std::string_view("Exif\0\0", 6))) {
      return exifOrientation::inExifBlock(data);
    }
  }
  return std::nullopt;
}

}  // namespace

int scaleEighths(int width, int height, int minimumLongerSide) {
  const int64_t longer = std::max(width, height);
  for (const int eighths : {1, 2, 4}) {
    // libjpeg rounds a scaled side up.
    if ((longer * eighths + 7) / 8 >= minimumLongerSide) {
      return eighths;
    }
  }
  return 8;
}

std::optional<VornImage> decodeScaled(std::string_view jpeg, int minimumLongerSide) {
  if (jpeg.empty()) {
    return std::nullopt;
  }
  try {
    ImageSource source(jpeg);
    Decoding decoding(source);
    if (!readHeader(decoding) ||
        static_cast<int64_t>(decoding.info.image_width) * decoding.info.image_height > VornImage::maximumPixelCount ||
        !chooseScale(decoding, minimumLongerSide)) {
      return std::nullopt;
    }
    VornImage image;
    image.width = static_cast<int>(decoding.info.output_width);
    image.height = static_cast<int>(decoding.info.output_height);
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    const bool decoded = decodeRows(decoding, [&image](int y, const uint8_t* rgba) {
      std::copy_n(rgba, static_cast<size_t>(image.width) * 4, image.pixel(0, y));
    });
    if (!decoded || image.isEmpty()) {
      return std::nullopt;
    }
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance) {
  VornImage::ThumbnailRead read;
  read.outcome = Outcome::damaged;
  try {
    Decoding decoding(source);
    if (!readHeader(decoding)) {
      return read;
    }
    jpeg_decompress_struct& info = decoding.info;
    read.pictureWidth = info.image_width;
    read.pictureHeight = info.image_height;
    if (read.pictureWidth * read.pictureHeight > VornImage::maximumPixelCount) {
      read.outcome = Outcome::tooLarge;
      return read;
    }
    // The saved segments go with the picture's memory when the decode ends.
    const std::optional<int> orientation = orientationOf(info);
    if (!chooseScale(decoding, maxPixelSize)) {
      return read;
    }
    // The size the picture itself scales to: the decoder's rounding up of a
    // scaled side does not stretch it.
    const auto [width, height] = BoxScaler::fittedSize(info.image_width, info.image_height, maxPixelSize);
    const size_t coefficients = coefficientBytes(info);
    // The scaled rows and the scaler, the library's row buffers (a few rows
    // of blocks at the scaled size), and the coefficients of a picture of
    // several scans.
    const size_t needed = BoxScaler::workingBytes(info.output_width, width, height, true) +
                          static_cast<size_t>(info.output_width) * 4 * 2 +
                          static_cast<size_t>(info.output_width) * info.num_components * 64 + decoding.buffer.size() +
                          coefficients + 256 * 1024;
    std::optional<DecodingAllowance::Share> share = allowance.take(needed);
    if (!share) {
      read.outcome = Outcome::tooLarge;
      read.neededBytes = needed;
      return read;
    }
    // What the coefficients were reckoned at is all libjpeg may take for
    // them: a picture that would need more fails rather than allocating it.
    info.mem->max_memory_to_use = static_cast<long>(coefficients + 1024 * 1024);
    BoxScaler scaler(static_cast<int>(info.output_width), static_cast<int>(info.output_height), width, height, true);
    if (!decodeRows(decoding, [&scaler](int y, const uint8_t* rgba) { scaler.addRow(y, rgba); })) {
      return read;
    }
    VornImage image = scaler.finish();
    if (orientation) {
      image = exifOrientation::applied(image, *orientation);
    }
    read.outcome = Outcome::decoded;
    read.image = std::move(image);
    return read;
  } catch (const std::bad_alloc&) {
    read.outcome = Outcome::damaged;
    return read;
  }
}

}  // namespace vorn::jpeg
