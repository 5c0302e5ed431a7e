#include "VornKit/Vision/JpegScaledDecoder.h"

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>
#include <jpeglib.h>

#include <algorithm>
#include <new>

namespace vorn::jpeg {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return;
// a C++ exception must not cross the library's C frames, so the decoder jumps
// back to the setjmp in decodeInto instead.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void leaveOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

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

// Everything between setjmp and a possible longjmp lives in `info`, `errors`
// and `image`, all made by the caller: no object with a destructor is skipped
// by the jump. Returns false when the decoder gave up.
bool decodeInto(jpeg_decompress_struct& info, ErrorManager& errors, std::string_view jpeg,
                int minimumLongerSide, VornImage& image, std::vector<JSAMPLE>& cmykRow) {
  if (setjmp(errors.jump) != 0) {
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    return false;
  }
  if (static_cast<int64_t>(info.image_width) * info.image_height > VornImage::maximumPixelCount) {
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
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  if (cmyk) {
    cmykRow.resize(static_cast<size_t>(info.output_width) * 4);
  }
  while (info.output_scanline < info.output_height) {
    uint8_t* target = image.pixel(0, static_cast<int>(info.output_scanline));
    JSAMPROW row = cmyk ? cmykRow.data() : target;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) {
      return false;
    }
    if (cmyk) {
      cmykRowToRgba(cmykRow.data(), target, info.output_width);
    }
  }
  jpeg_finish_decompress(&info);
  return true;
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
  VornImage image;
  std::vector<JSAMPLE> cmykRow;
  jpeg_decompress_struct info{};  // zeroed: destroying it is safe even if creating it failed
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = leaveOnError;
  errors.base.output_message = ignoreMessage;
  bool decoded = false;
  try {
    decoded = decodeInto(info, errors, jpeg, minimumLongerSide, image, cmykRow);
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  jpeg_destroy_decompress(&info);
  if (!decoded || image.isEmpty()) {
    return std::nullopt;
  }
  return image;
}

}  // namespace vorn::jpeg
