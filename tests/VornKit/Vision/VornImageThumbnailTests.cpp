#include "VornKit/Vision/BoxScaler.h"
#include "VornKit/Vision/DecodingAllowance.h"
#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/JpegScaledDecoder.h"
#include "VornKit/Vision/VornImage.h"

#include "SyntheticImages.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace vorn {
namespace {

using testing::syntheticPhoto;
namespace exif = exifOrientation;

// Mean absolute difference per channel of two pictures of one size.
double meanDifference(const VornImage& left, const VornImage& right) {
  if (left.width != right.width || left.height != right.height) {
    return 255;
  }
  double sum = 0;
  for (size_t offset = 0; offset < left.rgba.size(); offset += 4) {
    for (int channel = 0; channel < 3; ++channel) {
      sum += std::abs(left.rgba[offset + channel] - right.rgba[offset + channel]);
    }
  }
  return sum / (left.rgba.size() / 4 * 3);
}

struct FormatCase {
  std::string name;
  std::string (*encode)(const VornImage&);
};

class ThumbnailFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Every format comes back at the thumbnail's size and looks like the picture.
TEST_P(ThumbnailFormatTest, DecodesScaledToFit) {
  const VornImage photo = syntheticPhoto(192, 128, 21);
  const std::string encoded = GetParam().encode(photo);
  ASSERT_FALSE(encoded.empty());
  const auto thumbnail = VornImage::decodeThumbnail(encoded, 96);
  ASSERT_TRUE(thumbnail.has_value());
  EXPECT_EQ(thumbnail->width, 96);
  EXPECT_EQ(thumbnail->height, 64);
  EXPECT_LT(meanDifference(*thumbnail, photo.scaledToFit(96)), 8.0);
  // Damaged: the first half of the file.
  EXPECT_FALSE(VornImage::decodeThumbnail(std::string_view(encoded).substr(0, 40), 96).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ThumbnailFormatTest,
    ::testing::Values(FormatCase{"Jpeg", [](const VornImage& image) { return image.encodedJpeg(92); }},
                      FormatCase{"Png", [](const VornImage& image) { return image.encodedPng(); }},
                      FormatCase{"Webp", [](const VornImage& image) { return image.encodedWebp(90); }},
                      FormatCase{"Heic", [](const VornImage& image) { return image.encodedHeic(90); }}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(VornImageThumbnailTest, SmallPicturesKeepTheirSizeAndGarbageGivesNothing) {
  const auto small = VornImage::decodeThumbnail(syntheticPhoto(40, 30, 2).encodedPng(), 512);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->width, 40);
  EXPECT_EQ(small->height, 30);
  EXPECT_FALSE(VornImage::decodeThumbnail("", 512).has_value());
  EXPECT_FALSE(VornImage::decodeThumbnail("\xFF\xD8\xFF not really a JPEG", 512).has_value());
  EXPECT_FALSE(VornImage::loadThumbnail("/nonexistent/photo.heic", 512).has_value());
}

struct ScaleCase {
  int width, height, wanted, eighths;
};

TEST(JpegScaledDecoderTest, KeepsTheFewestEighthsThatStillCoverTheWantedSize) {
  const ScaleCase cases[] = {
      {6000, 4000, 512, 1},  // 24 megapixels: 750 × 500
      {4000, 6000, 512, 1},  // the same, held upright
      {4032, 3024, 512, 2},  // a phone's 12 megapixels: 504 would be too small
      {2048, 1536, 512, 2},  {2040, 1536, 512, 4}, {1024, 768, 512, 4},
      {1000, 800, 512, 8},   {100, 100, 512, 8},
  };
  for (const ScaleCase& scale : cases) {
    EXPECT_EQ(jpeg::scaleEighths(scale.width, scale.height, scale.wanted), scale.eighths)
        << scale.width << " x " << scale.height;
  }
}

TEST(JpegScaledDecoderTest, ALargeJpegIsDecodedAtAnEighth) {
  const std::string jpeg = syntheticPhoto(1600, 1200, 3).encodedJpeg(85);
  const auto scaled = jpeg::decodeScaled(jpeg, 200);
  ASSERT_TRUE(scaled.has_value());
  EXPECT_EQ(scaled->width, 200);
  EXPECT_EQ(scaled->height, 150);
  const auto full = VornImage::decode(jpeg);
  ASSERT_TRUE(full.has_value());
  EXPECT_LT(meanDifference(*scaled, full->resized(200, 150)), 6.0);
}

// The scaler gives what VornImage::resized gives, whether the rows come in
// order or an interlaced picture's pixels come pass by pass.
TEST(BoxScalerTest, ScalesRowsAsTheyComeAsResizedDoes) {
  const struct {
    int width, height, targetWidth, targetHeight;
  } sizes[] = {{640, 480, 96, 72}, {333, 101, 100, 31}, {50, 50, 50, 50}, {7, 300, 2, 97}, {1000, 1, 512, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const VornImage photo = syntheticPhoto(size.width, size.height, 5);
    const VornImage expected = photo.resized(size.targetWidth, size.targetHeight);
    BoxScaler inOrder(size.width, size.height, size.targetWidth, size.targetHeight, true);
    for (int y = 0; y < size.height; ++y) {
      inOrder.addRow(y, photo.pixel(0, y));
    }
    EXPECT_LT(meanDifference(inOrder.finish(), expected), 0.05);
    // Every other pixel first, then the rest, bottom rows first.
    BoxScaler anyOrder(size.width, size.height, size.targetWidth, size.targetHeight, false);
    std::vector<uint8_t> spaced;
    for (int first : {0, 1}) {
      for (int y = size.height - 1; y >= 0; --y) {
        spaced.clear();
        for (int x = first; x < size.width; x += 2) {
          spaced.insert(spaced.end(), photo.pixel(x, y), photo.pixel(x, y) + 4);
        }
        anyOrder.addPixels(y, spaced.data(), first, 2, static_cast<int>(spaced.size() / 4));
      }
    }
    EXPECT_LT(meanDifference(anyOrder.finish(), expected), 0.05);
  }
}

// An interlaced PNG (Adam7), which the kit's encoder does not write.
std::string interlacedPng(const VornImage& image) {
  std::string encoded;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &encoded,
      [](png_structp writer, png_bytep data, size_t length) {
        static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(const_cast<png_bytep>(image.pixel(0, y)));
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return encoded;
}

// A file is read as the decoder asks: a thumbnail read from the file is the
// thumbnail of its bytes, for every format, and an interlaced PNG's passes
// are scaled as they come.
TEST(VornImageThumbnailTest, AFileReadPieceByPieceGivesTheThumbnailOfItsBytes) {
  const VornImage photo = syntheticPhoto(640, 427, 8);
  const struct {
    const char* name;
    std::string encoded;
  } files[] = {{"photo.jpg", photo.encodedJpeg(90)}, {"photo.png", photo.encodedPng()},
               {"interlaced.png", interlacedPng(photo)}, {"photo.webp", photo.encodedWebp(90)},
               {"photo.heic", photo.encodedHeic(90)}};
  sorvik::testing::TemporaryFolder folder;
  for (const auto& [name, encoded] : files) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(encoded.empty());
    const std::string path = folder.writeFile(name, encoded).string();
    const VornImage::ThumbnailRead read = VornImage::readThumbnail(path, 200);
    ASSERT_EQ(read.outcome, VornImage::ThumbnailRead::Outcome::decoded);
    ASSERT_TRUE(read.image.has_value());
    EXPECT_EQ(read.pictureWidth, 640);
    EXPECT_EQ(read.pictureHeight, 427);
    EXPECT_EQ(read.image->width, 200);
    EXPECT_EQ(read.image->height, 133);
    EXPECT_EQ(read.image, VornImage::decodeThumbnail(encoded, 200));
    EXPECT_LT(meanDifference(*read.image, photo.scaledToFit(200)), 6.0);
    // An open file, whose offset is its caller's.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::lseek(descriptor, 17, SEEK_SET), 17);
    EXPECT_EQ(VornImage::readThumbnailOfOpenFile(descriptor, 200).image, read.image);
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 17);
    ::close(descriptor);
  }
  const VornImage::ThumbnailRead missing = VornImage::readThumbnail(folder / "missing.jpg", 200);
  EXPECT_EQ(missing.outcome, VornImage::ThumbnailRead::Outcome::unreadable);
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
  const VornImage::ThumbnailRead text = VornImage::readThumbnail(folder.writeFile("notes.jpg", "hello"), 200);
  EXPECT_EQ(text.outcome, VornImage::ThumbnailRead::Outcome::unknownFormat);
}

// The header of a JPEG with its frame's size and kind rewritten: a picture
// the decoder refuses or accepts before it decodes a pixel.
std::string jpegDeclaring(int width, int height, bool progressive) {
  std::string jpeg = syntheticPhoto(64, 48, 4).encodedJpeg(80);
  const size_t frame = jpeg.find("\xFF\xC0");
  if (frame == std::string::npos) {
    return {};
  }
  jpeg[frame + 1] = progressive ? '\xC2' : '\xC0';
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width);
  return jpeg;
}

// A decode takes what it needs of the process's allowance: a baseline JPEG
// or a PNG of any size up to the pixel limit streams in a few megabytes,
// while a progressive JPEG keeps the coefficients of its whole picture and
// is refused, with what it would need, when they are more than the
// allowance; above the pixel limit every picture is refused.
TEST(VornImageThumbnailTest, PicturesAreRefusedForWhatDecodingThemWouldTake) {
  using Outcome = VornImage::ThumbnailRead::Outcome;
  std::string hugePng = syntheticPhoto(8, 8, 1).encodedPng();
  // The header's size, and its checksum (CRC-32 of its type and data).
  const auto setPngSize = [&hugePng](uint32_t width, uint32_t height) {
    const auto putBigEndian = [&hugePng](size_t offset, uint32_t value) {
      for (int byte = 0; byte < 4; ++byte) {
        hugePng[offset + byte] = static_cast<char>(value >> (24 - 8 * byte));
      }
    };
    putBigEndian(16, width);
    putBigEndian(20, height);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t index = 12; index < 12 + 4 + 13; ++index) {
      crc ^= static_cast<uint8_t>(hugePng[index]);
      for (int bit = 0; bit < 8; ++bit) {
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      }
    }
    putBigEndian(12 + 4 + 13, ~crc);
  };
  setPngSize(10000, 10000);
  const std::string streamedPng = hugePng;
  setPngSize(10001, 10000);
  const std::string tooManyPngPixels = hugePng;
  // Decoded or not (the pixel data is another picture's), only whether
  // the picture was refused for its size tells here.
  const struct {
    const char* name;
    std::string encoded;
    int64_t height;
    bool refused;
    bool forMemory;
  } cases[] = {
      {"progressive 10000 x 10000", jpegDeclaring(10000, 10000, true), 10000, true, true},
      {"progressive 3000 x 2000", jpegDeclaring(3000, 2000, true), 2000, false, false},
      {"baseline 10000 x 10000", jpegDeclaring(10000, 10000, false), 10000, false, false},
      {"baseline 10001 x 10000", jpegDeclaring(10001, 10000, false), 10000, true, false},
      {"PNG 10000 x 10000", streamedPng, 10000, false, false},
      {"PNG 10001 x 10000", tooManyPngPixels, 10000, true, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const VornImage::ThumbnailRead read = VornImage::readThumbnailOfBytes(test.encoded, 512);
    EXPECT_EQ(read.outcome == Outcome::tooLarge, test.refused);
    EXPECT_EQ(read.pictureHeight, test.height);
    if (test.forMemory) {
      EXPECT_FALSE(read.image.has_value());
      EXPECT_GT(read.neededBytes, VornImage::thumbnailDecodingBytes);
    } else {
      EXPECT_EQ(read.neededBytes, 0u);
    }
  }
  EXPECT_EQ(DecodingAllowance::shared().held(), 0u);  // every share given back
}

// Shares are handed out first come, first served, and never beyond the
// whole: a share waits while the rest is held, a larger one than the whole
// is refused at once.
TEST(DecodingAllowanceTest, SharesWaitForRoomAndNeverExceedTheWhole) {
  DecodingAllowance allowance(100);
  EXPECT_FALSE(allowance.take(101).has_value());
  std::optional<DecodingAllowance::Share> large = allowance.take(80);
  ASSERT_TRUE(large.has_value());
  std::atomic<bool> taken{false};
  std::thread waiting([&] {
    const std::optional<DecodingAllowance::Share> share = allowance.take(30);
    taken = share.has_value();
    EXPECT_LE(allowance.held(), 100u);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken.load());  // 80 + 30 would be more than the whole
  EXPECT_EQ(allowance.held(), 80u);
  large.reset();
  waiting.join();
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(allowance.held(), 0u);
}

// A picture whose four quadrants differ, so that every turn and mirror
// shows.
VornImage quadrants() {
  VornImage image(64, 48, 0);
  const uint32_t colours[4] = {0xE02020FF, 0x20E020FF, 0x2020E0FF, 0xE0E020FF};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t colour = colours[(y >= image.height / 2 ? 2 : 0) + (x >= image.width / 2 ? 1 : 0)];
      uint8_t* pixel = image.pixel(x, y);
      pixel[0] = static_cast<uint8_t>(colour >> 24);
      pixel[1] = static_cast<uint8_t>(colour >> 16);
      pixel[2] = static_cast<uint8_t>(colour >> 8);
      pixel[3] = 0xFF;
    }
  }
  return image;
}

TEST(ExifOrientationTest, ATurnedJpegIsShownUprightForEveryOrientation) {
  const VornImage upright = quadrants();
  for (int orientation = exif::upright; orientation <= exif::turnAnticlockwise; ++orientation) {
    const VornImage stored = exif::applied(upright, exif::inverse(orientation));
    const std::string jpeg = exif::jpegWithOrientation(stored.encodedJpeg(95), orientation);
    EXPECT_EQ(exif::inJpeg(jpeg), orientation);
    const auto shown = VornImage::decodeThumbnail(jpeg, 512);
    ASSERT_TRUE(shown.has_value()) << orientation;
    EXPECT_LT(meanDifference(*shown, upright), 4.0) << "orientation " << orientation;
  }
}

TEST(ExifOrientationTest, TurningClockwisePutsTheLeftPixelOnTop) {
  VornImage pair(2, 1, 0x000000FF);
  pair.pixel(0, 0)[0] = 200;  // the left pixel is red
  const VornImage turned = exif::applied(pair, exif::turnClockwise);
  ASSERT_EQ(turned.width, 1);
  ASSERT_EQ(turned.height, 2);
  EXPECT_EQ(turned.pixel(0, 0)[0], 200);
  EXPECT_EQ(turned.pixel(0, 1)[0], 0);
  const VornImage back = exif::applied(turned, exif::turnAnticlockwise);
  EXPECT_EQ(back, pair);
}

std::string littleEndian32(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A little-endian TIFF structure with one orientation entry.
std::string littleEndianTiff(int orientation) {
  std::string tiff("II*\0", 4);
  tiff += littleEndian32(8);
  tiff += std::string("\x01\x00", 2);                        // one entry
  tiff += std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8);  // orientation, SHORT, one value
  tiff += static_cast<char>(orientation);
  tiff += std::string(3, '\0');
  tiff += littleEndian32(0);
  return tiff;
}

TEST(ExifOrientationTest, ReadsTheTagInEveryContainerAndNothingFromDamage) {
  const std::string tiff = littleEndianTiff(exif::turnClockwise);
  EXPECT_EQ(exif::inTiff(tiff), exif::turnClockwise);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  const std::string exifBlock = std::string("Exif\0\0", 6) + tiff;
  png += std::string("\0\0\0\x0DIHDR", 8) + std::string(13, '\0') + std::string(4, '\0');
  png += std::string(3, '\0') + static_cast<char>(exifBlock.size()) + "eXIf" + exifBlock + std::string(4, '\0');
  EXPECT_EQ(exif::inPng(png), exif::turnClockwise);

  std::string webp = "RIFF" + littleEndian32(0) + "WEBP";
  webp += "VP8X" + littleEndian32(10) + std::string(10, '\0');
  webp += "EXIF" + littleEndian32(static_cast<uint32_t>(tiff.size())) + tiff;
  EXPECT_EQ(exif::inWebp(webp), exif::turnClockwise);

  // Damage: no value out of 1...8, no read past the end.
  EXPECT_FALSE(exif::inTiff(littleEndianTiff(9)).has_value());
  EXPECT_FALSE(exif::inTiff(littleEndianTiff(0)).has_value());
  const size_t entryEnd = 8 + 2 + 12;  // header, entry count, the entry
  for (size_t length = 0; length < entryEnd; ++length) {
    EXPECT_FALSE(exif::inTiff(tiff.substr(0, length)).has_value()) << length;
  }
  std::string farDirectory = tiff;
  farDirectory.replace(4, 4, littleEndian32(0xFFFFFFF0u));
  EXPECT_FALSE(exif::inTiff(farDirectory).has_value());
  std::string manyEntries = tiff;  // 65,535 entries claimed, one there, and not the orientation
  manyEntries[8] = '\xFF';
  manyEntries[9] = '\xFF';
  manyEntries[10] = '\x00';
  EXPECT_FALSE(exif::inTiff(manyEntries).has_value());
  const std::string jpeg = exif::jpegWithOrientation(quadrants().encodedJpeg(80), exif::upsideDown);
  for (const size_t length : {size_t{2}, size_t{5}, size_t{12}, size_t{30}}) {
    EXPECT_FALSE(exif::inJpeg(jpeg.substr(0, length)).has_value()) << length;
  }
  EXPECT_FALSE(exif::inJpeg(quadrants().encodedJpeg(80)).has_value());
}

}  // namespace
}  // namespace vorn
