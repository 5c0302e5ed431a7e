/*
 * Turns HEIF bytes into pictures and pictures into HEIF through the function table from
 * heifLibrary(), with a failure result when that table is null. The full decode hands its bytes to
 * libheif in place and copies out one interleaved plane. The thumbnail path first walks the file's
 * boxes itself to learn the recorded turn, then rewinds, lets libheif pull the file through
 * callbacks, reserves memory, and feeds the decoded planes row by row to a BoxScaler. Objects from
 * libheif sit in unique_ptrs declared after the context they came from, so they are released
 * before it.
 */
#include "VornKit/Vision/HeifCodec.h"

#include "VornKit/Vision/BoxScaler.h"
#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/HeifLibrary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace vorn::heif {
namespace {

// Deleters reach libheif only for what it made: it is loaded by then.
struct ContextDeleter {
  void operator()(heif_context* context) const { heifLibrary().functions()->heif_context_free(context); }
};
// A unique_ptr calls its deleter only for a non-null pointer, so an owner that was never filled
// does not reach for the function table.
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heifLibrary().functions()->heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heifLibrary().functions()->heif_image_release(image); }
};
struct EncoderDeleter {
  void operator()(heif_encoder* encoder) const { heifLibrary().functions()->heif_encoder_release(encoder); }
};

// The write callback of encode(): `userdata` is the string being built. It appends rather than
// assigns, so output handed over in several pieces stays whole. The message is a literal and
// outlives the call.
heif_error appendToString(heif_context*, const void* data, size_t size, void* userdata) {
  static_cast<std::string*>(userdata)->append(static_cast<const char*>(data), size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const {
    heifLibrary().functions()->heif_decoding_options_free(options);
  }
};

// libheif reads the file through these, as it needs it.
int64_t readerPosition(void* source) { return static_cast<ImageSource*>(source)->position(); }
// A short read counts as a failure, since libheif is told only success (0) or not and would
// otherwise use bytes that were never filled in.
int readerRead(void* into, size_t count, void* source) {
  return static_cast<ImageSource*>(source)->read(into, count) == count ? 0 : -1;
}
int readerSeek(int64_t position, void* source) { return static_cast<ImageSource*>(source)->seek(position) ? 0 : -1; }
// The whole file is already there, so there is nothing to wait for: a size is either within the
// file or beyond its end.
heif_reader_grow_status readerWait(int64_t size, void* source) {
  return size <= static_cast<ImageSource*>(source)->size() ? heif_reader_grow_status_size_reached
                                                           : heif_reader_grow_status_size_beyond_eof;
}
// The table libheif calls back through: interface version 1, then the functions in the order the
// struct declares them. Their `source` argument is the ImageSource that thumbnail() passes along
// with it.
const heif_reader sourceReader{1, readerPosition, readerRead, readerSeek, readerWait};

// Reads `bytes` bytes, at most 4 for the result to hold them, most significant first: 00 00 01 02
// gives 258. It checks no bounds; callers make sure that offset + bytes lies within `data`. The
// cast to uint8_t keeps bytes from 0x80 up from being sign-extended.
uint32_t bigEndian(std::string_view data, size_t offset, size_t bytes) {
  uint32_t value = 0;
  for (size_t index = 0; index < bytes; ++index) {
    value = value << 8 | static_cast<uint8_t>(data[offset + index]);
  }
  return value;
}

// The boxes inside `data`: type and content, in order; nothing more once a
// box does not fit.
std::vector<std::pair<std::string_view, std::string_view>> boxesIn(std::string_view data) {
  std::vector<std::pair<std::string_view, std::string_view>> boxes;
  size_t offset = 0;
  while (offset + 8 <= data.size()) {
    uint64_t size = bigEndian(data, offset, 4);
    size_t header = 8;
    // A 32-bit size of 1 means that the real size follows the type as 64 bits, which makes the
    // header 16 bytes. If those bytes are not there, size stays 1 and the check below ends the
    // walk.
    if (size == 1 && offset + 16 <= data.size()) {
      size = uint64_t{bigEndian(data, offset + 8, 4)} << 32 | bigEndian(data, offset + 12, 4);
      header = 16;
    } else if (size == 0) {
      // Size 0 means that the box runs to the end of its container.
      size = data.size() - offset;
    }
    // Compared with what remains rather than as offset + size, which a huge 64-bit size could wrap
    // around. Requiring at least the header also means that each round moves forward by 8 bytes or
    // more, so the walk ends.
    if (size < header || size > data.size() - offset) {
      break;
    }
    // Both are views into `data`, not copies, so the caller keeps those bytes alive while it uses
    // the list.
    boxes.emplace_back(data.substr(offset + 4, 4), data.substr(offset + header, size - header));
    offset += size;
  }
  return boxes;
}

// The turn the file records for its primary picture, when that is all it
// records of the kind: anticlockwise degrees (0 for none). Nothing when the
// picture is mirrored or cropped too, or the boxes cannot be followed: then
// libheif applies what there is.
std::optional<int> primaryTurn(ImageSource& source) {
  // The 'meta' box among the file's top-level boxes.
  std::string meta;
  int64_t offset = 0;
  // Reads only headers and seeks over the contents, so large coded data before 'meta' costs
  // nothing. The limit of 64 boxes bounds the work on a file made of tiny ones.
  for (int box = 0; box < 64 && offset + 8 <= source.size(); ++box) {
    char header[16];
    if (!source.seek(offset) || source.read(header, 8) != 8) {
      return std::nullopt;
    }
    const std::string_view head(header, 8);
    uint64_t size = bigEndian(head, 0, 4);
    int64_t headerBytes = 8;
    if (size == 1) {
      // Continues where the first 8 bytes ended; the 64-bit size directly follows the type.
      if (source.read(header + 8, 8) != 8) {
        return std::nullopt;
      }
      const std::string_view large(header + 8, 8);
      size = uint64_t{bigEndian(large, 0, 4)} << 32 | bigEndian(large, 4, 4);
      headerBytes = 16;
    } else if (size == 0) {
      size = static_cast<uint64_t>(source.size() - offset);
    }
    if (size < static_cast<uint64_t>(headerBytes) || size > static_cast<uint64_t>(source.size() - offset)) {
      return std::nullopt;
    }
    if (head.substr(4, 4) == "meta") {
      constexpr uint64_t largestMeta = 4 * 1024 * 1024;
      // The size comes from the file, so it is limited to 4 MiB before memory is set aside for it.
      // The subtraction cannot wrap, because size was checked against headerBytes above.
      if (size - headerBytes > largestMeta) {
        return std::nullopt;
      }
      meta.resize(size - static_cast<uint64_t>(headerBytes));
      // No seek is needed: the source stands right behind the header just read, whether that was 8
      // or 16 bytes.
      if (source.read(meta.data(), meta.size()) != meta.size()) {
        return std::nullopt;
      }
      break;
    }
    offset += static_cast<int64_t>(size);
  }
  // Reached with an empty `meta` too, when no such box was found. The 4 bytes are its version and
  // flags, skipped below.
  if (meta.size() < 4) {
    return std::nullopt;
  }
  std::optional<uint32_t> primary;
  // Holds two entries per property, its type and then its content, as views into `meta`. Property
  // 1 is at 0 and 1, property 2 at 2 and 3.
  std::vector<std::string_view> properties;              // 'ipco', in order (index 1 first)
  std::map<uint32_t, std::vector<uint32_t>> associated;  // item → property indices
  for (const auto& [type, content] : boxesIn(std::string_view(meta).substr(4))) {  // after version and flags
    if (type == "pitm" && content.size() >= 6) {
      // Version 0 stores the item number in 2 bytes, later versions in 4; both follow the 4 bytes
      // of version and flags.
      primary = content[0] == 0 ? bigEndian(content, 4, 2) : (content.size() >= 8 ? bigEndian(content, 4, 4) : 0);
    } else if (type == "iprp") {
      for (const auto& [inner, data] : boxesIn(content)) {
        if (inner == "ipco") {
          for (const auto& property : boxesIn(data)) {
            properties.push_back(property.first);
            properties.push_back(property.second);
          }
        } else if (inner == "ipma" && data.size() >= 8) {
          const uint8_t version = static_cast<uint8_t>(data[0]);
          // The lowest flag bit selects 2-byte property indices instead of 1-byte ones.
          const bool wideIndex = (bigEndian(data, 1, 3) & 1) != 0;
          const uint32_t entries = bigEndian(data, 4, 4);
          size_t at = 8;
          // `entries` comes from the file and may be huge, but each entry uses up at least 3 bytes
          // and is checked against the data first, so the loop cannot outrun the box.
          for (uint32_t entry = 0; entry < entries; ++entry) {
            const size_t idBytes = version < 1 ? 2 : 4;
            if (at + idBytes + 1 > data.size()) {
              return std::nullopt;
            }
            const uint32_t item = bigEndian(data, at, idBytes);
            const uint8_t count = static_cast<uint8_t>(data[at + idBytes]);
            at += idBytes + 1;
            const size_t indexBytes = wideIndex ? 2 : 1;
            if (at + count * indexBytes > data.size()) {
              return std::nullopt;
            }
            for (uint8_t association = 0; association < count; ++association, at += indexBytes) {
              const uint32_t value = bigEndian(data, at, indexBytes);
              // The top bit marks the property as essential and is not part of the index: 0x83
              // stands for property 3, as does 0x8003 in the wide form.
              associated[item].push_back(value & (wideIndex ? 0x7FFFu : 0x7Fu));
            }
          }
        }
      }
    }
  }
  if (!primary) {
    return std::nullopt;
  }
  int turn = 0;
  // A primary item without associations gets an empty list here and so a turn of 0. That is a
  // definite answer, unlike nullopt, and lets thumbnail() switch off libheif's transformations.
  for (const uint32_t index : associated[*primary]) {
    // Index 0 means no property. With three properties the list has 6 entries, so index 3 passes
    // (6 > 6 is false) and index 4 is skipped (8 > 6).
    if (index == 0 || index * 2 > properties.size()) {
      continue;  // no property
    }
    const std::string_view type = properties[(index - 1) * 2];
    const std::string_view content = properties[(index - 1) * 2 + 1];
    if (type == "irot" && !content.empty()) {
      // The low two bits count quarter turns anticlockwise: 1 gives 90, 3 gives 270.
      turn = (static_cast<uint8_t>(content[0]) & 3) * 90;
    } else if (type == "imir" || type == "clap") {
      // Order matters when a turn meets a mirror or a crop, so the whole set goes to libheif, even
      // if a turn was already found.
      return std::nullopt;
    }
  }
  return turn;
}

}  // namespace

bool looksLikeHeif(std::string_view data) {
  if (data.size() < 16 || data.substr(4, 4) != "ftyp") {
    return false;
  }
  constexpr std::array<std::string_view, 6> brands{"heic", "heix", "heim", "heis", "mif1", "msf1"};
  // The declared box size, cut to the bytes at hand, so a prefix of a file is enough as long as a
  // known brand lies within it.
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
    // libheif keeps pointing into `heif` instead of copying it. That holds because the context is
    // gone before this function returns.
    if (library->heif_context_read_from_memory_without_copy(context.get(), heif.data(), heif.size(), nullptr).code !=
        heif_error_Ok) {
      return std::nullopt;
    }
    heif_image_handle* rawHandle = nullptr;
    if (library->heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
      return std::nullopt;
    }
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    // Widened to 64 bits before multiplying: 65536 × 65536 would not fit an int. Checking the
    // declared size here turns down an oversized picture before its pixels are decoded.
    const int64_t declared = int64_t{library->heif_image_handle_get_width(handle.get())} *
                             library->heif_image_handle_get_height(handle.get());
    if (declared <= 0 || declared > VornImage::maximumPixelCount) {
      return std::nullopt;
    }
    const bool alpha = library->heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    // Null options leave libheif's defaults in force, under which it applies the file's turns and
    // mirrors itself.
    const heif_error decoding =
        library->heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                   alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (decoding.code != heif_error_Ok) {
      return std::nullopt;
    }
    std::unique_ptr<heif_image, ImageDeleter> decoded(rawImage);
    int stride = 0;
    const uint8_t* plane = library->heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    // The size is taken from the decoded image, not from the handle, because the copy below must
    // match the plane that is really there.
    const int width = library->heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = library->heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (plane == nullptr || width <= 0 || height <= 0) {
      return std::nullopt;
    }
    // The fill's last byte, 0xFF, is the alpha. The RGB copy below writes only three bytes of each
    // pixel and so leaves it opaque.
    VornImage image(width, height, 0x000000FF);
    const int samples = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
      // Rows are `stride` bytes apart, which may be more than width × samples, so each row start
      // is computed afresh.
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

VornImage::ThumbnailRead thumbnail(ImageSource& source, int maxPixelSize, DecodingAllowance& allowance) {
  using Outcome = VornImage::ThumbnailRead::Outcome;
  VornImage::ThumbnailRead read;
  // Preset so that each early return, and the handler for exhausted memory, reports a damaged
  // picture unless another outcome was set on purpose.
  read.outcome = Outcome::damaged;
  const HeifFunctions* library = heifLibrary().functions();
  if (library == nullptr) {
    return read;
  }
  try {
    const std::optional<int> turn = primaryTurn(source);
    // primaryTurn() leaves the source wherever its walk stopped; libheif is to read from the
    // start.
    source.seek(0);
    std::unique_ptr<heif_context, ContextDeleter> context(library->heif_context_alloc());
    if (!context) {
      return read;
    }
    // The caller decodes several photos at once: one thread per picture.
    library->heif_context_set_max_decoding_threads(context.get(), 1);
    if (library->heif_context_read_from_reader(context.get(), &sourceReader, &source, nullptr).code !=
        heif_error_Ok) {
      return read;
    }
    heif_image_handle* rawHandle = nullptr;
    if (library->heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
      return read;
    }
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    read.pictureWidth = library->heif_image_handle_get_width(handle.get());
    read.pictureHeight = library->heif_image_handle_get_height(handle.get());
    const int64_t pixels = read.pictureWidth * read.pictureHeight;
    if (pixels <= 0) {
      return read;
    }
    if (pixels > VornImage::maximumPixelCount) {
      read.outcome = Outcome::tooLarge;
      return read;
    }
    // Serves only the memory estimate. The size really scaled to comes from the decoded planes,
    // whose sides may be swapped against these when the turn is left for later.
    const auto [width, height] = BoxScaler::fittedSize(read.pictureWidth, read.pictureHeight, maxPixelSize);
    const size_t sampleBytes = library->heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8 ? 2 : 1;
    const bool alpha = library->heif_image_handle_has_alpha_channel(handle.get()) != 0;
    // A coded picture (or tile) in luma and chroma, then in three planes of
    // colour, and the decoder's own frame while it is copied (5 bytes a
    // pixel as measured on 12- and 24-megapixel photos); libheif's own turn
    // would copy the planes once more. An alpha plane; the coded data; the
    // scaler.
    const size_t planes = static_cast<size_t>(pixels) * sampleBytes;
    // For 4000 × 3000 pixels at 8 bits, `planes` is 12,000,000 bytes: 60,000,000 for decoding,
    // 36,000,000 more if libheif does the transformations, and 12,000,000 for alpha. The longer
    // side goes to workingBytes() because rows may run along either side before the turn.
    const size_t needed = planes * 5 + (turn ? 0 : planes * 3) + (alpha ? planes : 0) +
                          static_cast<size_t>(source.size()) +
                          BoxScaler::workingBytes(std::max(read.pictureWidth, read.pictureHeight), width, height,
                                                  true) +
                          512 * 1024;
    // Taken before decoding and declared before the options and the image, so it is destroyed
    // after them: the memory is released before the share is. A refusal fills in neededBytes,
    // which the pixel limit above does not.
    const std::optional<DecodingAllowance::Share> share = allowance.take(needed);
    if (!share) {
      read.outcome = Outcome::tooLarge;
      read.neededBytes = needed;
      return read;
    }
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(library->heif_decoding_options_alloc());
    if (!options) {
      return read;
    }
    // Set also for a turn of 0. The turn must be done in exactly one place: here once the picture
    // is small, or in libheif when primaryTurn() gave nothing.
    options->ignore_transformations = turn ? 1 : 0;
    heif_image* rawImage = nullptr;
    // As decoded: planes of red, green and blue (or grey) at full size, no
    // further conversion.
    if (library->heif_decode_image(handle.get(), &rawImage, heif_colorspace_undefined, heif_chroma_undefined,
                                   options.get())
            .code != heif_error_Ok) {
      return read;
    }
    std::unique_ptr<heif_image, ImageDeleter> decoded(rawImage);
    const heif_colorspace colourspace = library->heif_image_get_colorspace(decoded.get());
    const heif_chroma chroma = library->heif_image_get_chroma_format(decoded.get());
    std::vector<heif_channel> channels;
    if (colourspace == heif_colorspace_RGB && chroma == heif_chroma_444) {
      channels = {heif_channel_R, heif_channel_G, heif_channel_B};
    } else if (colourspace == heif_colorspace_monochrome) {
      // Grey goes into red, green and blue alike by reading the one plane three times.
      channels = {heif_channel_Y, heif_channel_Y, heif_channel_Y};
    } else {
      return read;
    }
    if (library->heif_image_has_channel(decoded.get(), heif_channel_Alpha) != 0) {
      // Always fourth in the list, since its place there is also its byte offset within an RGBA
      // pixel.
      channels.push_back(heif_channel_Alpha);
    }
    struct Plane {
      const uint8_t* data;
      int stride;
      bool wide;  // 16-bit samples
      int shift;  // to 8 bits
    };
    std::vector<Plane> sources;
    const int planeWidth = library->heif_image_get_width(decoded.get(), channels[0]);
    const int planeHeight = library->heif_image_get_height(decoded.get(), channels[0]);
    if (planeWidth <= 0 || planeHeight <= 0) {
      return read;
    }
    for (const heif_channel channel : channels) {
      Plane plane{};
      plane.data = library->heif_image_get_plane_readonly(decoded.get(), channel, &plane.stride);
      const int storage = library->heif_image_get_bits_per_pixel(decoded.get(), channel);
      const int range = library->heif_image_get_bits_per_pixel_range(decoded.get(), channel);
      // The row loop walks every plane with the first one's width and height, so a plane of
      // another size would be read out of bounds.
      if (plane.data == nullptr || library->heif_image_get_width(decoded.get(), channel) != planeWidth ||
          library->heif_image_get_height(decoded.get(), channel) != planeHeight || range < 1 || range > 16) {
        return read;
      }
      plane.wide = storage > 8;
      // Drops the bits beyond 8: 10-bit samples shift by 2, so 1023 becomes 255; 12-bit ones shift
      // by 4.
      plane.shift = std::max(0, range - 8);
      sources.push_back(plane);
    }
    const auto [scaledWidth, scaledHeight] = BoxScaler::fittedSize(planeWidth, planeHeight, maxPixelSize);
    BoxScaler scaler(planeWidth, planeHeight, scaledWidth, scaledHeight, true);
    // Filled with 0xFF so that the alpha bytes stay opaque when there is no alpha plane; the
    // colour bytes are overwritten for each row.
    std::vector<uint8_t> row(static_cast<size_t>(planeWidth) * 4, 0xFF);
    for (int y = 0; y < planeHeight; ++y) {
      for (size_t channel = 0; channel < sources.size(); ++channel) {
        const Plane& plane = sources[channel];
        const uint8_t* line = plane.data + static_cast<size_t>(y) * plane.stride;
        // Each plane fills its own byte of every pixel: channel 0 writes bytes 0, 4, 8 and so on,
        // channel 1 writes 1, 5, 9.
        uint8_t* target = row.data() + channel;
        for (int x = 0; x < planeWidth; ++x, target += 4) {
          if (plane.wide) {
            uint16_t sample;
            // Copied bytewise, so the row need not be aligned for 16-bit access. The limit of 255
            // below catches samples above their stated range, which would otherwise wrap in the
            // cast.
            std::memcpy(&sample, line + static_cast<size_t>(x) * 2, 2);
            *target = static_cast<uint8_t>(std::min<int>(sample >> plane.shift, 255));
          } else {
            *target = line[x];
          }
        }
      }
      scaler.addRow(y, row.data());
    }
    // The pointers in `sources` dangle from here on; the scaler already has all the rows it needs.
    decoded.reset();  // the full-size planes go before anything else is made
    VornImage image = scaler.finish();
    if (turn && *turn != 0) {
      namespace exif = exifOrientation;
      // The turn is counted anticlockwise, so 270 is the same as 90 clockwise, which is the case
      // left over at the end.
      image = exif::applied(image, *turn == 90 ? exif::turnAnticlockwise
                                   : *turn == 180 ? exif::upsideDown
                                                  : exif::turnClockwise);
    }
    read.outcome = Outcome::decoded;
    read.image = std::move(image);
    return read;
  } catch (const std::bad_alloc&) {
    return read;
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
  // Values outside 1...100 are moved to the nearer end: 0 becomes 1, 150 becomes 100.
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
      // Takes red, green and blue and steps over the fourth byte: the file is written without
      // alpha.
      std::copy_n(source, 3, target);
    }
  }
  if (library->heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, nullptr).code !=
      heif_error_Ok) {
    return {};
  }
  // Filled by appendToString() through the pointer given to heif_context_write(). If writing
  // fails, an empty string is returned instead of the part already collected.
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
