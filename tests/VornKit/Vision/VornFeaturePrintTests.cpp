/*
 * Feature prints are tested through the distances between them, since that is what decides whether
 * two pictures are joined. Copies of a photo must come out close, unrelated photos beyond the
 * finder's threshold, and pictures with little detail are held to a stricter bound for copies.
 * Most inputs are drawn from fixed seeds, so a failure can be repeated. Empty pictures and empty
 * prints must raise an error rather than give a distance.
 */
#include "VornKit/Vision/VornVisionServices.h"
#include "VornKit/Vision/VornVisionError.h"

#include "SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

using testing::syntheticPhoto;

// The similar-photo finder joins two photos at this distance or below.
constexpr float finderThreshold = 0.55f;

// A failed decode gives an empty image, whose print throws, so a broken JPEG step fails the test
// instead of slipping through.
VornImage recompressed(const VornImage& image, int quality) {
  const auto decoded = VornImage::decode(image.encodedJpeg(quality));
  return decoded ? *decoded : VornImage();
}

TEST(VornFeaturePrintTest, IdenticalPicturesAreAtDistanceZeroAndPrintsHaveUnitLength) {
  const VornImage photo = syntheticPhoto(320, 240, 1);
  const VornFeaturePrint print = VornVisionServices::featurePrint(photo);
  double squared = 0;
  for (const float value : print.values()) {
    squared += static_cast<double>(value) * value;
  }
  // The squares are summed in double so that rounding over many float values stays well below the
  // tolerance.
  EXPECT_NEAR(squared, 1.0, 1e-5);
  // The second print is computed afresh, and the distance must be exactly zero, so the computation
  // has to be repeatable to the last bit.
  EXPECT_EQ(print.distance(VornVisionServices::featurePrint(photo)), 0.0f);
}

TEST(VornFeaturePrintTest, AVeryTallNarrowPictureHasThePrintOfItsShortCopy) {
  // Two million rows of one pixel, well inside the size any picture may have.
  const auto stripes = [](int height) {
    VornImage image(1, height, 0x336699FF);
    for (int y = 0; y < height; y += 2) {
      // Only red changes, on even rows: 250 against 0x33 on the odd ones. The same alternation
      // fills both heights, so the two prints can be compared for full equality.
      image.pixel(0, y)[0] = 250;
    }
    return image;
  };
  const VornFeaturePrint print = VornVisionServices::featurePrint(stripes(2'000'000));
  EXPECT_EQ(print, VornVisionServices::featurePrint(stripes(64)));
}

struct CopyCase {
  std::string name;
  VornImage (*make)(const VornImage&);
  // The distance must stay strictly below this. It is set per kind of copy, as stronger changes
  // move the print further.
  float ceiling;
};

class FeaturePrintCopyTest : public ::testing::TestWithParam<CopyCase> {};

// Copies of one photo stay well inside the finder's threshold.
TEST_P(FeaturePrintCopyTest, CopyIsClose) {
  for (const uint32_t seed : {11u, 12u, 13u, 14u}) {
    const VornImage photo = syntheticPhoto(512, 384, seed);
    const float distance = VornVisionServices::featurePrint(photo).distance(
        VornVisionServices::featurePrint(GetParam().make(photo)));
    EXPECT_LT(distance, GetParam().ceiling) << "seed " << seed;
  }
}

// The crop takes 15 columns off the left and right and 11 rows off the top and bottom, leaving 482
// by 362, or about 3 percent off each edge. It alone is allowed up to the finder's threshold; the
// others have tighter ceilings.
INSTANTIATE_TEST_SUITE_P(
    Copies, FeaturePrintCopyTest,
    ::testing::Values(
        CopyCase{"HalfSize", [](const VornImage& image) { return image.resized(256, 192); }, 0.15f},
        CopyCase{"OddSize", [](const VornImage& image) { return image.resized(397, 298); }, 0.15f},
        CopyCase{"Thumbnail", [](const VornImage& image) { return image.scaledToFit(128); }, 0.2f},
        CopyCase{"JpegQuality80", [](const VornImage& image) { return recompressed(image, 80); }, 0.15f},
        CopyCase{"JpegQuality30", [](const VornImage& image) { return recompressed(image, 30); }, 0.25f},
        CopyCase{"CroppedThreePercent",
                 [](const VornImage& image) { return image.cropped(15, 11, 512 - 30, 384 - 22); },
                 finderThreshold}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST(VornFeaturePrintTest, UnrelatedPicturesAreFarApart) {
  std::vector<VornFeaturePrint> prints;
  for (uint32_t seed = 100; seed < 110; ++seed) {
    prints.push_back(VornVisionServices::featurePrint(syntheticPhoto(256, 192, seed)));
  }
  for (size_t first = 0; first < prints.size(); ++first) {
    // Starting past the first index skips self-comparison and repeats, leaving 45 pairs from ten
    // prints.
    for (size_t second = first + 1; second < prints.size(); ++second) {
      EXPECT_GT(prints[first].distance(prints[second]), finderThreshold) << first << " " << second;
    }
  }
}

TEST(VornFeaturePrintTest, DistancesStayWithinZeroToTwo) {
  VornImage photo = syntheticPhoto(128, 128, 7);
  VornImage negative = photo;
  // Steps over four bytes a pixel and inverts only the first three, so alpha stays opaque and the
  // negative differs in colour alone.
  for (size_t offset = 0; offset < negative.rgba.size(); offset += 4) {
    for (int channel = 0; channel < 3; ++channel) {
      negative.rgba[offset + channel] = static_cast<uint8_t>(255 - negative.rgba[offset + channel]);
    }
  }
  const std::vector<VornImage> images{photo, negative, VornImage(64, 64, 0x000000FF), VornImage(64, 64, 0xFFFFFFFF),
                                      VornImage(1, 1, 0xFF0000FF), syntheticPhoto(3, 500, 8)};
  // Both loops run over the whole list, so each picture also meets itself and each pair is tried
  // in both orders. Flat, single-pixel and very narrow pictures are included because they are
  // where a division by zero could yield NaN.
  for (const VornImage& first : images) {
    for (const VornImage& second : images) {
      const float distance =
          VornVisionServices::featurePrint(first).distance(VornVisionServices::featurePrint(second));
      EXPECT_GE(distance, 0.0f);
      EXPECT_LE(distance, 2.0f);
      EXPECT_FALSE(std::isnan(distance));
    }
  }
  EXPECT_GT(VornVisionServices::featurePrint(photo).distance(VornVisionServices::featurePrint(negative)), 1.0f);
}

// Pictures a photo's views cannot tell apart: flat ones, shapes on a
// transparent ground (an icon's shape may lie in its alpha alone), tiny ones.
// Different ones never lie within the finder's reach; a copy still does.
VornImage shape(int side, uint32_t colour, bool disc, uint32_t ground = 0x00000000, double radiusShare = 0.35) {
  VornImage image(side, side, ground);
  // The centre lies between pixels for an even side, which keeps the shape symmetric: with a side
  // of 64 it is 31.5, and the default radius is 22.4. For a square, the radius is half its width.
  const double centre = (side - 1) / 2.0, radius = side * radiusShare;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool inside = disc ? std::hypot(x - centre, y - centre) <= radius
                               : std::abs(x - centre) <= radius && std::abs(y - centre) <= radius;
      if (inside) {
        uint8_t* pixel = image.pixel(x, y);
        // Colours are packed as red, green, blue, alpha from the highest byte down, so 0x000000FF
        // is opaque black.
        pixel[0] = static_cast<uint8_t>(colour >> 24);
        pixel[1] = static_cast<uint8_t>(colour >> 16);
        pixel[2] = static_cast<uint8_t>(colour >> 8);
        pixel[3] = static_cast<uint8_t>(colour);
      }
    }
  }
  return image;
}

// The result of decoding is dereferenced unchecked, so the picture must survive a PNG round trip.
VornImage pngCopy(const VornImage& image) { return *VornImage::decode(image.encodedPng()); }

struct DegenerateCase {
  std::string name;
  VornImage first;
  VornImage second;
  // Chooses the bound: true means at most copyDistance, false means beyond the finder's threshold.
  bool copies;
};

TEST(VornFeaturePrintTest, PicturesWithoutDetailAreSimilarOnlyToTheirCopies) {
  // As symbolic icons are drawn: black, on transparent black.
  const VornImage icon = shape(64, 0x000000FF, true);
  const VornImage tiny = syntheticPhoto(12, 12, 3);
  const std::vector<DegenerateCase> cases{
      {"flat colours of one brightness", VornImage(64, 64, 0xC02020FF), VornImage(64, 64, 0x20A040FF), false},
      {"flat red and dark red", VornImage(64, 64, 0xE01010FF), VornImage(64, 64, 0x700808FF), false},
      {"flat greys", VornImage(64, 64, 0x3C3C3CFF), VornImage(64, 64, 0xC8C8C8FF), false},
      {"a black disc and a black square on nothing", icon, shape(64, 0x000000FF, false), false},
      {"a black disc and a small one on nothing", icon, shape(64, 0x000000FF, true, 0x00000000, 0.25), false},
      {"a black disc and a light one on nothing", icon, shape(64, 0xF0F0F0FF, true), false},
      {"a disc on nothing and on white", icon, shape(64, 0x000000FF, true, 0xFFFFFFFF), false},
      {"two tiny photos", tiny, syntheticPhoto(12, 12, 4), false},
      {"a flat colour and its JPEG", VornImage(64, 64, 0xE01010FF),
       *VornImage::decode(VornImage(64, 64, 0xE01010FF).encodedJpeg(80)), true},
      {"an icon and its PNG copy", icon, pngCopy(icon), true},
      {"an icon at 64 and at 32 pixels", icon, icon.resized(32, 32), true},
      {"a tiny photo and itself", tiny, tiny, true},
  };
  for (const DegenerateCase& test : cases) {
    const VornFeaturePrint first = VornVisionServices::featurePrint(test.first);
    const VornFeaturePrint second = VornVisionServices::featurePrint(test.second);
    // One print lacking detail is enough here, since a case may pair a plain picture with a richer
    // one.
    EXPECT_TRUE(first.lacksDetail() || second.lacksDetail()) << test.name;
    const float distance = first.distance(second);
    // Compared exactly: swapping the two prints may not change the distance, even in its last bit.
    EXPECT_EQ(distance, second.distance(first)) << test.name;
    if (test.copies) {
      EXPECT_LE(distance, VornFeaturePrint::copyDistance) << test.name;
    } else {
      EXPECT_GT(distance, finderThreshold) << test.name;
    }
  }
  // A photo is judged by its views alone, and is never a copy of an icon.
  const VornFeaturePrint photo = VornVisionServices::featurePrint(syntheticPhoto(256, 192, 5));
  EXPECT_FALSE(photo.lacksDetail());
  // With detail on one side only, the result is the fixed unrelatedDistance rather than a measured
  // value.
  EXPECT_EQ(photo.distance(VornVisionServices::featurePrint(icon)), VornFeaturePrint::unrelatedDistance);
}

TEST(VornFeaturePrintTest, EmptyImageHasNoPrint) {
  try {
    VornVisionServices::featurePrint(VornImage());
    // Reached only if nothing was thrown. An exception of another type isn't caught below and also
    // fails the test.
    FAIL() << "an empty image has no feature print";
  } catch (const VornVisionError& error) {
    EXPECT_EQ(error.domain(), "VornVisionServices");
    EXPECT_EQ(error.code(), 1);
    EXPECT_STREQ(error.what(), "Could not compute image feature print.");
  }
  // A default-made print can't be compared, even when the other side comes from a valid picture.
  EXPECT_THROW(VornFeaturePrint().distance(VornVisionServices::featurePrint(VornImage(4, 4))), VornVisionError);
}

}  // namespace
}  // namespace vorn
