#include "VornKit/Vision/VornImage.h"

#include "SyntheticImages.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;
using testing::syntheticPhoto;

TEST(VornImageTest, PngRoundTripIsExactIncludingAlpha) {
  VornImage image = syntheticPhoto(37, 23, 3);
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
  ASSERT_EQ(decoded->width, 64);
  ASSERT_EQ(decoded->height, 48);
  double error = 0;
  for (size_t offset = 0; offset < image.rgba.size(); ++offset) {
    error += std::abs(image.rgba[offset] - decoded->rgba[offset]);
  }
  EXPECT_LT(error / image.rgba.size(), 6.0);
  EXPECT_EQ(decoded->pixel(10, 10)[3], 255);
}

TEST(VornImageTest, DamagedOrMissingFilesGiveNothing) {
  const std::string png = syntheticPhoto(16, 16, 5).encodedPng();
  EXPECT_FALSE(VornImage::decode("").has_value());
  EXPECT_FALSE(VornImage::decode("not an image at all").has_value());
  EXPECT_FALSE(VornImage::decode(std::string_view(png).substr(0, png.size() / 2)).has_value());
  EXPECT_FALSE(VornImage::load("/nonexistent/photo.png").has_value());
}

// A bitmap in the 1-bit PNM format: 13 MB of file declare 10240 × 10240
// pixels, which would decode to 400 MB twice over.
std::string blankBitmap(int side) {
  return "P4\n" + std::to_string(side) + " " + std::to_string(side) + "\n" +
         std::string(static_cast<size_t>((side + 7) / 8) * side, '\0');
}

TEST(VornImageTest, ImagesTooLargeToDecodeGiveNothing) {
  const auto small = VornImage::decode(blankBitmap(64));
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->width, 64);
  ASSERT_GT(int64_t{10240} * 10240, VornImage::maximumPixelCount);
  EXPECT_FALSE(VornImage::decode(blankBitmap(10240)).has_value());
}

TEST(VornImageTest, CroppingClipsToTheImage) {
  const VornImage image(40, 30);
  struct Case {
    int x, y, width, height, expectedWidth, expectedHeight;
  };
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
}

TEST(VornImageTest, ScalingToFitKeepsTheAspectRatio) {
  const VornImage wide = syntheticPhoto(800, 200, 6);
  const VornImage fitted = wide.scaledToFit(512);
  EXPECT_EQ(fitted.width, 512);
  EXPECT_EQ(fitted.height, 128);
  EXPECT_EQ(wide.scaledToFit(1000), wide);
  const VornImage part = wide.cropped(790, 190, 50, 50);
  EXPECT_EQ(part.width, 10);
  EXPECT_EQ(part.height, 10);
  EXPECT_EQ(part.pixel(0, 0)[0], wide.pixel(790, 190)[0]);
}

}  // namespace
}  // namespace vorn
