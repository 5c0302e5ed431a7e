#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/JpegScaledDecoder.h"
#include "VornKit/Vision/VornImage.h"

#include "SyntheticImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
