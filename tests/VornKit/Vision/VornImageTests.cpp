/*
 * Checks decoding, encoding, cropping and resizing of pictures against results that can be worked
 * out by hand. Input comes from encoder round trips, from damaged strings, and from bitmaps and
 * GIFs assembled byte by byte. The GIF tests string together a header, frame blocks and a trailer,
 * then cut, swap or leave out parts to make the odd cases. Under AddressSanitizer an allocation
 * hook also records the largest single block requested during one resize, through two atomics it
 * shares with that test.
 */
#include "VornKit/Vision/VornImage.h"

#include "SyntheticImages.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand to match the function in the AddressSanitizer runtime; without the guard, other
// builds would have no such symbol to link.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;
using testing::syntheticPhoto;

TEST(VornImageTest, PngRoundTripIsExactIncludingAlpha) {
  VornImage image = syntheticPhoto(37, 23, 3);
  // If colours were multiplied by an alpha of 17, only 18 levels per channel would be left, too
  // few to restore most colours exactly.
  image.pixel(5, 5)[3] = 17;
  const auto decoded = VornImage::decode(image.encodedPng());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);
}

TEST(VornImageTest, JpegRoundTripIsCloseAndOpaque) {
  const VornImage image = syntheticPhoto(64, 48, 4);
  TemporaryFolder folder;
  const auto file = folder.writeFile("photo.jpg", image.encodedJpeg(90));
  const auto decoded = VornImage::load(file);
  ASSERT_TRUE(decoded.has_value());
  // The sizes must match before the loop below, which indexes both buffers by the source's length.
  ASSERT_EQ(decoded->width, 64);
  ASSERT_EQ(decoded->height, 48);
  double error = 0;
  for (size_t offset = 0; offset < image.rgba.size(); ++offset) {
    // Both bytes are promoted to int before the subtraction, so a brighter result gives a negative
    // difference and not a wrapped one.
    error += std::abs(image.rgba[offset] - decoded->rgba[offset]);
  }
  EXPECT_LT(error / image.rgba.size(), 6.0);
  EXPECT_EQ(decoded->pixel(10, 10)[3], 255);
}

TEST(VornImageTest, DamagedOrMissingFilesGiveNothing) {
  const std::string png = syntheticPhoto(16, 16, 5).encodedPng();
  EXPECT_FALSE(VornImage::decode("").has_value());
  EXPECT_FALSE(VornImage::decode("not an image at all").has_value());
  // Half a file still starts with the PNG signature, so it has to be refused for its missing rest
  // and not as an unknown format.
  EXPECT_FALSE(VornImage::decode(std::string_view(png).substr(0, png.size() / 2)).has_value());
  EXPECT_FALSE(VornImage::load("/nonexistent/photo.png").has_value());
}

// A bitmap in the 1-bit PNM format: 13 MB of file declare 10240 × 10240
// pixels, which would decode to 400 MB twice over.
std::string blankBitmap(int side) {
  // Eight pixels share a byte and each row is padded to a whole one: a side of 64 takes 8 bytes ×
  // 64 rows = 512. The cast makes the product a size_t.
  return "P4\n" + std::to_string(side) + " " + std::to_string(side) + "\n" +
         std::string(static_cast<size_t>((side + 7) / 8) * side, '\0');
}

TEST(VornImageTest, ImagesTooLargeToDecodeGiveNothing) {
  // The small bitmap shows that the format itself can be decoded, so the refusal below is due to
  // size alone.
  const auto small = VornImage::decode(blankBitmap(64));
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->width, 64);
  ASSERT_GT(int64_t{10240} * 10240, VornImage::maximumPixelCount);
  EXPECT_FALSE(VornImage::decode(blankBitmap(10240)).has_value());
}

// GIFs written by hand: four colours, and every pixel its own LZW run after a
// clear code, so the codes stay 3 bits wide.
struct GifFrame {
  int width, height;
  std::vector<uint8_t> indices;  // into black, red, green, blue
};

// Gives two bytes, low one first, as GIF stores its sizes: 300 (0x012C) becomes 0x2C 0x01.
std::string littleEndian(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string gifFrameBlocks(const GifFrame& frame) {
  std::string data;
  uint32_t bits = 0;
  int bitCount = 0;
  // Packs 3-bit codes from the lowest bit up and emits each full byte. Codes 4, 1, 4 give 4 | 1 <<
  // 3 | 4 << 6 = 268: byte 0x0C goes out and one bit, a 1, is carried over.
  const auto put = [&](uint32_t code) {
    bits |= code << bitCount;
    for (bitCount += 3; bitCount >= 8; bitCount -= 8, bits >>= 8) {
      data.push_back(static_cast<char>(bits & 0xFF));
    }
  };
  for (const uint8_t index : frame.indices) {
    put(4);  // clear
    put(index);
  }
  put(5);  // end of information
  // Flushes the last partial byte, its unused high bits zero. Six pixels make 13 codes, 39 bits,
  // so four full bytes and this fifth one.
  if (bitCount > 0) {
    data.push_back(static_cast<char>(bits & 0xFF));
  }
  // The image descriptor: separator, left, top, width, height and a flags byte of 0 (no local
  // colour table, not interlaced). The 2 after it is the LZW minimum code size, which makes 4 the
  // clear code and 5 the end code. Together they take 11 bytes.
  std::string blocks = "\x2C" + littleEndian(0) + littleEndian(0) + littleEndian(frame.width) +
                       littleEndian(frame.height) + std::string(1, '\0') + "\x02";
  // Data travels in sub-blocks led by a one-byte length, hence at most 255 bytes each; a zero
  // length ends the frame.
  for (size_t offset = 0; offset < data.size(); offset += 255) {
    const std::string part = data.substr(offset, 255);
    blocks += static_cast<char>(part.size()) + part;
  }
  return blocks + std::string(1, '\0');
}

// 0x81 announces a global colour table of 2^(1+1) = 4 entries. The table's length is given
// explicitly because its first zero byte would otherwise end the string. The header is 25 bytes
// long.
std::string gifHeader(int screenWidth, int screenHeight) {
  return "GIF89a" + littleEndian(screenWidth) + littleEndian(screenHeight) + "\x81" + std::string(2, '\0') +
         std::string("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12);
}

const GifFrame redGreen{3, 2, {1, 2, 1, 2, 1, 2}};

TEST(VornImageTest, GifGivesItsFirstFrameEvenWhenLaterFramesCannotBeDecoded) {
  // A later frame declaring 20000 × 20000 pixels with no data behind it, or
  // one cut short, makes a decoder of every frame fail (after allocating the
  // large one): only the first frame may be read.
  const std::string header = gifHeader(3, 2) + gifFrameBlocks(redGreen);
  const GifFrame blue{3, 2, std::vector<uint8_t>(6, 3)};
  const std::string blueBlocks = gifFrameBlocks(blue);
  const std::string hugeFrame = gifFrameBlocks(GifFrame{20000, 20000, {0}});
  // Dropping 3 bytes of the blue frame removes the terminator and two of its five data bytes. The
  // first 11 bytes of the huge frame are its descriptor and code size, here followed by a 16-byte
  // sub-block of zeros.
  for (const std::string& gif : {header + ";", header + blueBlocks + ";",
                                 header + blueBlocks.substr(0, blueBlocks.size() - 3),
                                 header + hugeFrame.substr(0, 11) + "\x10" + std::string(16, '\0') + ";"}) {
    const auto decoded = VornImage::decode(gif);
    // The length tells which variant failed: 44, 62, 58 or 72 bytes.
    ASSERT_TRUE(decoded.has_value()) << gif.size();
    ASSERT_EQ(decoded->width, 3);
    ASSERT_EQ(decoded->height, 2);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(decoded->pixel(x, 0)[0], x % 2 == 0 ? 255 : 0) << x;
      EXPECT_EQ(decoded->pixel(x, 0)[1], x % 2 == 0 ? 0 : 255) << x;
      // Any blue here would mean that the second frame was drawn over the first.
      EXPECT_EQ(decoded->pixel(x, 1)[2], 0) << x;
      EXPECT_EQ(decoded->pixel(x, 1)[3], 255) << x;
    }
  }
}

TEST(VornImageTest, GifsTooLargeOrWithoutAFollowableFrameGiveNothing) {
  const std::string frame = gifFrameBlocks(redGreen);
  struct Case {
    const char* name;
    std::string gif;
  };
  // The huge first frame sits on a 3 × 2 screen, so checking the screen size alone would let it
  // through. The header cut at 9 bytes ends in the middle of the screen height.
  for (const Case& bad : {
           // A few hundred bytes declaring 144 million pixels of screen.
           Case{"huge screen", gifHeader(12000, 12000) + frame + ";"},
           Case{"huge first frame", gifHeader(3, 2) + gifFrameBlocks(GifFrame{20000, 20000, {0}}) + ";"},
           Case{"trailer before any frame", gifHeader(3, 2) + ";"},
           Case{"unknown block", gifHeader(3, 2) + "\x07" + frame + ";"},
           Case{"frame cut short", gifHeader(3, 2) + frame.substr(0, frame.size() - 3)},
           Case{"header cut short", gifHeader(3, 2).substr(0, 9)},
       }) {
    EXPECT_FALSE(VornImage::decode(bad.gif).has_value()) << bad.name;
  }
}

TEST(VornImageTest, CroppingClipsToTheImage) {
  const VornImage image(40, 30);
  struct Case {
    int x, y, width, height, expectedWidth, expectedHeight;
  };
  // Each side is clipped on its own: a start of -5 with length 20 leaves 15, and a crop beyond the
  // right edge keeps its height of 5. With the largest int as length, x + width does not fit an
  // int.
  for (const Case& crop : {Case{10, 5, 20, 10, 20, 10}, Case{-5, -5, 20, 20, 15, 15},
                           Case{35, 25, 100, 100, 5, 5}, Case{10, 10, 0, -3, 0, 0},
                           Case{10, 10, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 30, 20},
                           Case{std::numeric_limits<int>::max(), 0, 5, 5, 0, 5}}) {
    const VornImage part = image.cropped(crop.x, crop.y, crop.width, crop.height);
    EXPECT_EQ(part.width, crop.expectedWidth) << crop.x << "," << crop.y;
    EXPECT_EQ(part.height, crop.expectedHeight) << crop.x << "," << crop.y;
  }
}

TEST(VornImageTest, ResizingAveragesTheCoveredArea) {
  VornImage checker(2, 2);
  checker.pixel(0, 0)[0] = 200;
  checker.pixel(1, 1)[0] = 100;
  const VornImage one = checker.resized(1, 1);
  EXPECT_EQ(one.pixel(0, 0)[0], 75);  // (200 + 0 + 0 + 100) / 4

  // Three columns into two: the middle column is shared half and half.
  VornImage row(3, 1);
  row.pixel(0, 0)[1] = 90;
  row.pixel(1, 0)[1] = 30;
  row.pixel(2, 0)[1] = 0;
  const VornImage two = row.resized(2, 1);
  EXPECT_EQ(two.pixel(0, 0)[1], 70);  // (90 + 30 / 2) / 1.5
  EXPECT_EQ(two.pixel(1, 0)[1], 10);  // (30 / 2 + 0) / 1.5
  // The same numbers down a column check the vertical direction too.
  VornImage column(1, 3);
  column.pixel(0, 0)[1] = 90;
  column.pixel(0, 1)[1] = 30;
  column.pixel(0, 2)[1] = 0;
  const VornImage shorter = column.resized(1, 2);
  EXPECT_EQ(shorter.pixel(0, 0)[1], 70);
  EXPECT_EQ(shorter.pixel(0, 1)[1], 10);
}

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> watchingAllocations{false};
std::atomic<size_t> largestAllocation{0};

// Runs inside the allocator, so it must not allocate itself. A failed exchange reloads the largest
// value, and the loop ends once a size at least as large is recorded.
void noteAllocation(const volatile void*, size_t size) {
  if (watchingAllocations.load(std::memory_order_relaxed)) {
    size_t largest = largestAllocation.load(std::memory_order_relaxed);
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
  }
}

void noteFree(const volatile void*) {}
#endif

TEST(VornImageTest, AVeryTallNarrowPictureResizesThroughASmallBuffer) {
  // 8 MB of pixels; resizing rows first would pass through 1 GB of floats.
  constexpr int height = 2'000'000;
  VornImage tall(1, height, 0x336699FF);
  VornImage shortOne(1, 64, 0x336699FF);
  for (int y = 0; y < height; y += 2) {
    tall.pixel(0, y)[0] = 250;
    if (y < 64) {
      shortOne.pixel(0, y)[0] = 250;
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  // Static, so that repeating the test in one process installs the hooks once.
  static const int installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
  ASSERT_NE(installed, 0);
  largestAllocation = 0;
  // Switched on only after the pictures exist, since the 8 MB source alone would break the 1 MiB
  // limit.
  watchingAllocations = true;
#endif
  const VornImage thumbnail = tall.resized(32, 32);
#if defined(__SANITIZE_ADDRESS__)
  watchingAllocations = false;
  EXPECT_LT(largestAllocation.load(), size_t{1} << 20);
#endif
  // Every thumbnail row averages an even run of alternating rows.
  EXPECT_EQ(thumbnail, shortOne.resized(32, 32));
  // Each thumbnail row covers 62,500 source rows, half with red 250 and half with 0x33 = 51: the
  // mean of 150.5 rounds to 151.
  EXPECT_EQ(thumbnail.pixel(31, 31)[0], 151);
}

TEST(VornImageTest, ScalingToFitKeepsTheAspectRatio) {
  const VornImage wide = syntheticPhoto(800, 200, 6);
  const VornImage fitted = wide.scaledToFit(512);
  EXPECT_EQ(fitted.width, 512);
  EXPECT_EQ(fitted.height, 128);
  // A limit above the longer side leaves the picture as it is; nothing is enlarged.
  EXPECT_EQ(wide.scaledToFit(1000), wide);
  const VornImage part = wide.cropped(790, 190, 50, 50);
  EXPECT_EQ(part.width, 10);
  EXPECT_EQ(part.height, 10);
  EXPECT_EQ(part.pixel(0, 0)[0], wide.pixel(790, 190)[0]);
}

}  // namespace
}  // namespace vorn
