/*
 * Finds the orientation a JPEG, PNG or WebP file carries, turns or mirrors pixels to match, and
 * writes an orientation into a JPEG. The container readers walk segments or chunks until the Exif
 * one and pass it through inExifBlock to inTiff, which looks in the first directory. Lengths read
 * from the data are checked against the buffer before use, and malformed input or a file without
 * an orientation gives nullopt. The range checks rely on the orientation constants keeping their
 * numeric order.
 */
#include "VornKit/Vision/ExifOrientation.h"

#include <algorithm>
#include <cstdint>

namespace vorn::exifOrientation {
namespace {

constexpr uint16_t orientationTag = 0x0112;
// The explicit length keeps the two zero bytes, at which a plain C string would end.
constexpr std::string_view exifHeader("Exif\0\0", 6);

// Does no bounds check, so callers compare the offset with the size first. The cast keeps bytes
// from 0x80 up from turning negative where char is signed.
uint8_t byteAt(std::string_view data, size_t offset) { return static_cast<uint8_t>(data[offset]); }

uint32_t bigEndian32(std::string_view data, size_t offset) {
  return uint32_t{byteAt(data, offset)} << 24 | uint32_t{byteAt(data, offset + 1)} << 16 |
         uint32_t{byteAt(data, offset + 2)} << 8 | byteAt(data, offset + 3);
}

uint32_t littleEndian32(std::string_view data, size_t offset) {
  return uint32_t{byteAt(data, offset + 3)} << 24 | uint32_t{byteAt(data, offset + 2)} << 16 |
         uint32_t{byteAt(data, offset + 1)} << 8 | byteAt(data, offset);
}

std::optional<int> validOrientation(uint32_t value) {
  if (value >= upright && value <= turnAnticlockwise) {
    return static_cast<int>(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> inExifBlock(std::string_view block) {
  // inJpeg passes its segment on with this header still in front; a block that starts directly
  // with the TIFF structure is read as it is.
  if (block.starts_with(exifHeader)) {
    block.remove_prefix(exifHeader.size());
  }
  return inTiff(block);
}

std::optional<int> inTiff(std::string_view tiff) {
  if (tiff.size() < 8) {
    return std::nullopt;
  }
  bool little;
  if (tiff.starts_with(std::string_view("II*\0", 4))) {
    little = true;
  } else if (tiff.starts_with(std::string_view("MM\0*", 4))) {
    little = false;
  } else {
    return std::nullopt;
  }
  const auto read16 = [&](size_t offset) -> uint32_t {
    return little ? (uint32_t{byteAt(tiff, offset + 1)} << 8 | byteAt(tiff, offset))
                  : (uint32_t{byteAt(tiff, offset)} << 8 | byteAt(tiff, offset + 1));
  };
  // Held in 64 bits so that adding 2 to an offset near the 32-bit limit cannot wrap round and pass
  // the check.
  const uint64_t directory = little ? littleEndian32(tiff, 4) : bigEndian32(tiff, 4);
  if (directory + 2 > tiff.size()) {
    return std::nullopt;
  }
  const uint32_t entries = read16(directory);
  constexpr uint16_t shortType = 3;
  for (uint32_t index = 0; index < entries; ++index) {
    // Entries take 12 bytes each after the 2-byte count: with the directory at 8, entry 1 starts
    // at 22.
    const uint64_t entry = directory + 2 + uint64_t{index} * 12;
    if (entry + 12 > tiff.size()) {
      return std::nullopt;
    }
    if (read16(entry) == orientationTag) {
      // One SHORT, held in the first two bytes of the value field.
      if (read16(entry + 2) != shortType) {
        return std::nullopt;
      }
      return validOrientation(read16(entry + 8));
    }
  }
  return std::nullopt;
}

std::optional<int> inJpeg(std::string_view jpeg) {
  if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) {
    return std::nullopt;
  }
  size_t offset = 2;
  while (offset + 4 <= jpeg.size()) {
    if (byteAt(jpeg, offset) != 0xFF) {
      return std::nullopt;
    }
    const uint8_t marker = byteAt(jpeg, offset + 1);
    if (marker == 0xFF) {  // fill byte
      ++offset;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) {  // the pixel data, or the end: no more segments
      return std::nullopt;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      offset += 2;
      continue;
    }
    const size_t length = uint32_t{byteAt(jpeg, offset + 2)} << 8 | byteAt(jpeg, offset + 3);
    // The length counts its own two bytes, so 34 means 32 bytes of payload and the next marker 36
    // bytes on. Below 2, the subtraction for the payload would wrap round.
    if (length < 2 || offset + 2 + length > jpeg.size()) {
      return std::nullopt;
    }
    const std::string_view segment = jpeg.substr(offset + 4, length - 2);
    // Segments with this marker can hold other metadata, so one without the Exif header is stepped
    // over.
    if (marker == 0xE1 && segment.starts_with(exifHeader)) {
      return inExifBlock(segment);
    }
    offset += 2 + length;
  }
  return std::nullopt;
}

std::optional<int> inPng(std::string_view png) {
  constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
  if (!png.starts_with(signature)) {
    return std::nullopt;
  }
  size_t offset = signature.size();
  while (offset + 12 <= png.size()) {
    const uint64_t length = bigEndian32(png, offset);
    const std::string_view type = png.substr(offset + 4, 4);
    // The scan ends at the first IDAT, so an eXIf chunk is found only ahead of the pixel data.
    if (type == "IDAT" || type == "IEND" || offset + 12 + length > png.size()) {
      return std::nullopt;
    }
    if (type == "eXIf") {
      return inExifBlock(png.substr(offset + 8, length));
    }
    offset += 12 + length;  // length, type, data, checksum
  }
  return std::nullopt;
}

std::optional<int> inWebp(std::string_view webp) {
  if (webp.size() < 12 || !webp.starts_with("RIFF") || webp.substr(8, 4) != "WEBP") {
    return std::nullopt;
  }
  size_t offset = 12;
  while (offset + 8 <= webp.size()) {
    const std::string_view type = webp.substr(offset, 4);
    const uint64_t length = littleEndian32(webp, offset + 4);
    if (offset + 8 + length > webp.size()) {
      return std::nullopt;
    }
    if (type == "EXIF") {
      return inExifBlock(webp.substr(offset + 8, length));
    }
    // A chunk of length 5 advances the offset by 8 + 5 + 1 = 14.
    offset += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  return std::nullopt;
}

VornImage applied(const VornImage& stored, int orientation) {
  if (orientation <= upright || orientation > turnAnticlockwise || stored.isEmpty()) {
    return stored;
  }
  const int w = stored.width, h = stored.height;
  // Orientations from transposed on exchange rows and columns, so a 4 × 3 picture becomes 3 × 4.
  const bool swapsSides = orientation >= transposed;
  VornImage result(swapsSides ? h : w, swapsSides ? w : h, 0);
  for (int y = 0; y < result.height; ++y) {
    for (int x = 0; x < result.width; ++x) {
      // Working back from the result writes each of its pixels exactly once. With turnClockwise on
      // a 4 × 3 picture, result (0, 0) reads stored (0, 2), the bottom left corner.
      int sourceX = x, sourceY = y;
      switch (orientation) {
        case mirrored: sourceX = w - 1 - x; break;
        case upsideDown: sourceX = w - 1 - x; sourceY = h - 1 - y; break;
        case mirroredUpsideDown: sourceY = h - 1 - y; break;
        case transposed: sourceX = y; sourceY = x; break;
        case turnClockwise: sourceX = y; sourceY = h - 1 - x; break;
        case transverse: sourceX = w - 1 - y; sourceY = h - 1 - x; break;
        case turnAnticlockwise: sourceX = w - 1 - y; sourceY = x; break;
        default: break;
      }
      const uint8_t* source = stored.pixel(sourceX, sourceY);
      std::copy_n(source, 4, result.pixel(x, y));
    }
  }
  return result;
}

// Applying an orientation and then its inverse gives the stored picture back.
int inverse(int orientation) {
  switch (orientation) {
    case turnClockwise: return turnAnticlockwise;
    case turnAnticlockwise: return turnClockwise;
    default: return orientation;  // every other turn or mirror undoes itself
  }
}

std::string jpegWithOrientation(std::string_view jpeg, int orientation) {
  if (jpeg.size() < 2) {
    return std::string(jpeg);
  }
  // A big-endian TIFF structure with one directory of one entry.
  const std::string tiff{'M', 'M', 0, '*', 0, 0, 0, 8,                        // header, directory at 8
                         0, 1,                                                // one entry
                         0x01, 0x12, 0, 3, 0, 0, 0, 1,                        // orientation, SHORT, 1 value
                         0, static_cast<char>(orientation), 0, 0,             // the value
                         0, 0, 0, 0};                                         // no next directory
  // 2 + 6 + 26 = 34: the field counts itself but not the two marker bytes, and is written high
  // byte first as 0x00 0x22.
  const size_t length = 2 + exifHeader.size() + tiff.size();
  std::string segment{static_cast<char>(0xFF), static_cast<char>(0xE1), static_cast<char>(length >> 8),
                      static_cast<char>(length & 0xFF)};
  segment.append(exifHeader);
  segment.append(tiff);
  // The segment goes straight after the two-byte start marker, so inJpeg meets this orientation
  // before that of any Exif segment further on.
  std::string result(jpeg.substr(0, 2));
  result.append(segment);
  result.append(jpeg.substr(2));
  return result;
}

}  // namespace vorn::exifOrientation
