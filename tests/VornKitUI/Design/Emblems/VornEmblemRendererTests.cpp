/*
 * Checks the emblem renderer from the request to the finished bitmap: how points and scale become
 * a pixel count, how that count becomes a cache key, and which image a caller then gets back. The
 * cache is shared by the static calls, so the fixture empties it around each test; otherwise
 * comparisons of image pointers would depend on the order of the tests. Later tests leave the
 * cache aside and look at pixels, at the three artwork groups behind the renderer, and at PNG
 * output.
 */
#include "VornKit/Design/Emblems/VornEmblemRenderer.h"

#include "VornKit/Design/Emblems/VornEmblemArtworkMedia.h"
#include "VornKit/Design/Emblems/VornEmblemArtworkProductivity.h"
#include "VornKit/Design/Emblems/VornEmblemArtworkSystemNet.h"
#include "VornKit/Design/Emblems/VornEmblemCanvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using EmblemImage = std::shared_ptr<const VornEmblemImage>;

class VornEmblemRendererTest : public ::testing::Test {
 protected:
  // Emptied before the test as well as after it, so that an image cached by other code in the same
  // process cannot answer a first request.
  void SetUp() override { VornEmblemRenderer::clearCache(); }
  void TearDown() override { VornEmblemRenderer::clearCache(); }
};

TEST_F(VornEmblemRendererTest, PixelCountOfARequest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double points;
    double scale;
    int pixels;
  };
  // Points are raised to at least 10, the scale is held between 1 and 3, and their product is
  // rounded and held between 16 and the maximum. So 8 points at 2 give 10 * 2 = 20, and 12 at 1
  // gives 12, raised to 16. For the rounding, 20.25 * 2 = 40.5 gives 41, while 20.24 * 2 = 40.48
  // gives 40.
  const Case cases[] = {
      {"8 points count as 10", 8, 2, 20},
      {"the minimum of 16 pixels", 12, 1, 16},
      {"scale below 1 counts as 1", 20, 0.5, 20},
      {"scale above 3 counts as 3", 20, 5, 60},
      {"scale exactly 3", 20, 3, 60},
      {"a scale that is no number counts as 3", 20, nan, 60},
      {"halves round away from zero", 20.25, 2, 41},
      {"just below a half rounds down", 20.24, 2, 40},
      {"a point size that is no number counts as 10", nan, 2, 20},
      {"a huge size is capped", 1e9, 2, VornEmblemRenderer::maximumPixelCount},
      {"an infinite size is capped", infinity, 1, VornEmblemRenderer::maximumPixelCount},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(VornEmblemRenderer::pixelCount(entry.points, entry.scale), entry.pixels) << entry.name;
  }
}

// The number in the key is the pixel count, not the point size, and the ending keeps template and
// glass images apart. The first part need not match the enumerator's name, as the second case
// shows.
TEST_F(VornEmblemRendererTest, CacheKey) {
  EXPECT_EQ(VornEmblemRenderer::cacheKey(VornAppIdentity::sorvik, 20, false), "sorvik_20_glass");
  EXPECT_EQ(VornEmblemRenderer::cacheKey(VornAppIdentity::quessar, 40, true), "cindrel_40_tpl");
}

TEST_F(VornEmblemRendererTest, ImageSizeInPixelsAndPoints) {
  const EmblemImage small = VornEmblemRenderer::image(VornAppIdentity::sorvik, 8, 2, false);
  EXPECT_EQ(small->bitmap.size(), QSize(20, 20));
  EXPECT_EQ(small->pointSize, QSizeF(10, 10));
  EXPECT_DOUBLE_EQ(small->bitmap.devicePixelRatio(), 2);
  EXPECT_FALSE(small->isTemplate);

  // Only the bitmap is raised to 16 pixels; the point size stays 12, so this image has more than
  // one pixel per point although the scale is 1.
  const EmblemImage minimum = VornEmblemRenderer::image(VornAppIdentity::sorvik, 12, 1, false);
  EXPECT_EQ(minimum->bitmap.size(), QSize(16, 16));
  EXPECT_EQ(minimum->pointSize, QSizeF(12, 12));

  // The point size is kept as asked, even where it is not a whole number of
  // pixels: callers stretch the image to their frame.
  const EmblemImage fractional = VornEmblemRenderer::image(VornAppIdentity::tindle, 20.4, 1, false);
  EXPECT_EQ(fractional->bitmap.size(), QSize(20, 20));
  EXPECT_EQ(fractional->pointSize, QSizeF(20.4, 20.4));

  // The point size is limited along with the pixels, and to the same number: it is not divided by
  // the scale of 2.
  const EmblemImage capped = VornEmblemRenderer::image(VornAppIdentity::tindle, 1e9, 2, false);
  EXPECT_EQ(capped->bitmap.width(), VornEmblemRenderer::maximumPixelCount);
  EXPECT_EQ(capped->pointSize.width(), VornEmblemRenderer::maximumPixelCount);
}

// The key holds the pixel count: a later request with the same count gets
// the first request's image, point size and all.
TEST_F(VornEmblemRendererTest, CacheHitReturnsTheSameImage) {
  // 20 points at 2 and 40 points at 1 both come to 40 pixels, hence one key. The second caller
  // asked for 40 points and still receives a point size of 20.
  const EmblemImage first = VornEmblemRenderer::image(VornAppIdentity::sorvik, 20, 2, false);
  const EmblemImage second = VornEmblemRenderer::image(VornAppIdentity::sorvik, 40, 1, false);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(second->pointSize, QSizeF(20, 20));

  const EmblemImage other = VornEmblemRenderer::image(VornAppIdentity::tindle, 20, 2, false);
  EXPECT_NE(other.get(), first.get());
}

TEST_F(VornEmblemRendererTest, TemplateIsAnEntryOfItsOwnWithTheSamePixels) {
  const EmblemImage glass = VornEmblemRenderer::image(VornAppIdentity::sorvik, 32, 2, false);
  const EmblemImage tinted = VornEmblemRenderer::image(VornAppIdentity::sorvik, 32, 2, true);
  EXPECT_NE(glass.get(), tinted.get());
  EXPECT_FALSE(glass->isTemplate);
  EXPECT_TRUE(tinted->isTemplate);
  // QImage compares contents here, not addresses: the two entries are separate objects whose
  // pixels agree, and only the template flag tells a caller to tint.
  EXPECT_EQ(glass->bitmap, tinted->bitmap);
  EXPECT_EQ(VornEmblemRenderer::image(VornAppIdentity::sorvik, 32, 2, true).get(), tinted.get());
}

TEST_F(VornEmblemRendererTest, CacheKeepsAtMost256Images) {
  // Holding this pointer keeps the image alive after the cache drops it, so a newly drawn one
  // cannot land on the same address and pass for the old one.
  const EmblemImage first = VornEmblemRenderer::image(VornAppIdentity::sorvik, 16, 1, false);
  EmblemImage last;
  // Sizes 17 up to 16 + capacity at scale 1 each give a key of their own, which together with the
  // first image makes one key more than the cache holds.
  for (int extra = 1; extra <= VornEmblemRenderer::cacheCapacity; ++extra) {
    last = VornEmblemRenderer::image(VornAppIdentity::tindle, 16 + extra, 1, false);
  }
  // 257 keys were asked for: the least recently used one is gone.
  EXPECT_NE(VornEmblemRenderer::image(VornAppIdentity::sorvik, 16, 1, false).get(), first.get());
  // The request just above put sorvik back and so pushed out another old entry. The newest tindle
  // image must have survived that too.
  EXPECT_EQ(VornEmblemRenderer::image(VornAppIdentity::tindle, 16 + VornEmblemRenderer::cacheCapacity, 1, false).get(),
            last.get());
}

TEST_F(VornEmblemRendererTest, ConcurrentRequestsShareOneImage) {
  constexpr int threadCount = 8;
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed. The results are read only after every join.
  std::vector<EmblemImage> results(threadCount);
  std::vector<std::thread> threads;
  for (int index = 0; index < threadCount; ++index) {
    threads.emplace_back([&results, index] {
      results[index] = VornEmblemRenderer::image(VornAppIdentity::vellis, 48, 2, false);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const EmblemImage& result : results) {
    EXPECT_EQ(result.get(), results.front().get());
  }
}

bool hasCoverage(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) {
        return true;
      }
    }
  }
  return false;
}

// Every identity draws, inside the bitmap and with its corners left clear.
TEST_F(VornEmblemRendererTest, EveryIdentityRendersAnEmblemWithAlpha) {
  for (const VornAppIdentity identity : allAppIdentities()) {
    SCOPED_TRACE(std::string(rawValue(identity)));
    const QImage image = VornEmblemRenderer::bitmap(identity, 64);
    // The loops below read fixed coordinates up to 63, so a bitmap of another size has to stop the
    // test here.
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(image.hasAlphaChannel());
    // At least an eighth of the square, 512 of 4096 pixels, must be exceeded by touched pixels.
    // The solid count takes alpha from 240 up: white at 0.98 comes to about 250 and counts, while
    // an accent at 0.72 comes to about 184 and does not.
    int covered = 0;
    int solid = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        solid += qAlpha(image.pixel(x, y)) >= 240 ? 1 : 0;
      }
    }
    EXPECT_GT(covered, 64 * 64 / 8) << "the emblem fills too little of the square";
    EXPECT_GT(solid, 64) << "no solid part";
    for (const QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)}) {
      EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
    }
  }
}

// Each group draws its own positions and nothing for the others; the
// renderer asks them in turn, so every identity is drawn by exactly one.
TEST_F(VornEmblemRendererTest, GroupsDrawTheirOwnPositionsOnly) {
  using Draw = bool (*)(VornAppIdentity, QPainter&, const VornEmblemTone&);
  struct Group {
    const char* name;
    Draw draw;
    size_t first;
    size_t last;
  };
  // Both ends are inclusive, and the ranges join without gap or overlap: 26 is followed by 27, and
  // 42 by 43. An identity inserted in the middle shifts the positions after it, so these bounds
  // have to move with it.
  const Group groups[] = {
      {"productivity", &VornEmblemArtworkProductivity::draw, 0, 26},
      {"media", &VornEmblemArtworkMedia::draw, 27, 42},
      {"system and network", &VornEmblemArtworkSystemNet::draw, 43, 74},
  };
  for (const VornAppIdentity identity : allAppIdentities()) {
    for (const Group& group : groups) {
      SCOPED_TRACE(std::string(group.name) + " / " + std::string(rawValue(identity)));
      // A fresh transparent image for each group, so that coverage found afterwards can only come
      // from that group's call.
      QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setTransform(VornEmblemCanvas::designTransform(32));
      const bool inGroup = position(identity) >= group.first && position(identity) <= group.last;
      // The return value and the pixels are checked separately: a group must report false and also
      // leave the image untouched for an identity that is not its own.
      EXPECT_EQ(group.draw(identity, painter, VornEmblemTone::whiteGlass()), inGroup);
      painter.end();
      EXPECT_EQ(hasCoverage(image), inGroup);
    }
    // Only the return value matters here, so the design transform is left out.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_TRUE(VornEmblemRenderer::drawFlatEmblem(identity, painter, VornEmblemTone::whiteGlass()));
  }
}

// A request for more pixels than the largest bitmap gets the largest bitmap,
// whether a view asks for an image or a caller for PNG bytes.
TEST_F(VornEmblemRendererTest, ImageAndPngAreCappedAlike) {
  constexpr int largest = VornEmblemRenderer::maximumPixelCount;
  struct Case {
    const char* name;
    int asked;
    int made;
  };
  const Case cases[] = {
      {"an ordinary size", 64, 64},
      {"one pixel more", largest + 1, largest},
      {"the largest integer", std::numeric_limits<int>::max(), largest},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const EmblemImage image = VornEmblemRenderer::image(VornAppIdentity::sorvik, entry.asked, 1, false);
    EXPECT_EQ(image->bitmap.size(), QSize(entry.made, entry.made));
    // The buffer reads from this byte array in place, so the array has to outlive the reader. The
    // reader takes the size from the PNG header, which spares decoding a bitmap of the largest
    // size.
    QByteArray png = VornEmblemRenderer::pngData(VornAppIdentity::sorvik, entry.asked);
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    EXPECT_EQ(reader.size(), QSize(entry.made, entry.made));
  }
}

TEST_F(VornEmblemRendererTest, PngOfAnEmblem) {
  const QByteArray png = VornEmblemRenderer::pngData(VornAppIdentity::sorvik, 64);
  ASSERT_FALSE(png.isEmpty());
  // The eight signature bytes contain no zero byte, so comparing them as a C string covers them
  // all.
  EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
  EXPECT_EQ(decoded.size(), QSize(64, 64));
  EXPECT_TRUE(decoded.hasAlphaChannel());
  // PNG stores colours that are not premultiplied, and QImage's comparison also looks at the
  // format, so the decoded image is converted back first.
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            VornEmblemRenderer::bitmap(VornAppIdentity::sorvik, 64));

  // A size of zero or less yields nothing here, whereas an image request raises small sizes to the
  // minimum of 16 pixels.
  EXPECT_TRUE(VornEmblemRenderer::pngData(VornAppIdentity::sorvik, 0).isEmpty());
  EXPECT_TRUE(VornEmblemRenderer::pngData(VornAppIdentity::sorvik, -5).isEmpty());
  EXPECT_TRUE(VornEmblemRenderer::bitmap(VornAppIdentity::sorvik, 0).isNull());
}

}  // namespace
}  // namespace vorn
