#include "SorvikApp/Support/ImageThumbnailCache.h"

#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"
#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/VornImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <string>

namespace sorvik {
namespace {

// Red on the left half, blue on the right: any turn or mirror shows.
QImage halvesPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      picture.setPixel(x, y, qRgb(255, 0, 0));
    }
  }
  return picture;
}

QByteArray encoded(const QImage& picture, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format, 95);
  return bytes;
}

QString written(const std::filesystem::path& file, const QByteArray& bytes) {
  QFile out(QString::fromStdString(file.string()));
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  return out.fileName();
}

// The same picture as the project's own decoder reads it.
vorn::VornImage halvesVornImage(int width, int height) {
  vorn::VornImage image(width, height, 0x0000FFFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      uint8_t* pixel = image.pixel(x, y);
      pixel[0] = 255;
      pixel[2] = 0;
    }
  }
  return image;
}

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

bool isReddish(QRgb pixel) { return qRed(pixel) > 180 && qBlue(pixel) < 80; }
bool isBluish(QRgb pixel) { return qBlue(pixel) > 180 && qRed(pixel) < 80; }

class ImageThumbnailCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { sorvik::testing::qtApplication(); }
  sorvik::testing::TemporaryFolder folder;
  ImageThumbnailCache cache;
};

TEST_F(ImageThumbnailCacheTest, ScalesTheLongerSideDownAndNeverUp) {
  const QString png = written(folder.path() / "wide.png", encoded(halvesPicture(200, 100), "PNG"));
  struct Case {
    int maxPixelSize;
    QSize expected;
  };
  for (const Case& c : {Case{64, {64, 32}}, Case{150, {150, 75}}, Case{300, {200, 100}}}) {
    SCOPED_TRACE(c.maxPixelSize);
    const QImage thumbnail = cache.loadThumbnail(png, c.maxPixelSize);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), c.expected);
    EXPECT_TRUE(isReddish(thumbnail.pixel(0, thumbnail.height() / 2)));
    EXPECT_TRUE(isBluish(thumbnail.pixel(thumbnail.width() - 1, thumbnail.height() / 2)));
  }
  // Every size its own entry, each costing its pixels × 4.
  EXPECT_EQ(cache.count(), 3u);
  EXPECT_EQ(cache.totalCost(), (64 * 32 + 150 * 75 + 200 * 100) * 4);
  EXPECT_EQ(cache.cachedThumbnail(png, 64).size(), QSize(64, 32));
  EXPECT_EQ(cache.cachedThumbnail(png, 300).size(), QSize(200, 100));
  EXPECT_TRUE(cache.cachedThumbnail(png, 65).isNull());
}

// A phone stores the sensor's rows as they came and says in EXIF how to turn
// them: the thumbnail must come out upright, at the size asked for.
TEST_F(ImageThumbnailCacheTest, TurnsAJpegAsItsExifOrientationSays) {
  const QByteArray plain = encoded(halvesPicture(80, 40), "JPEG");
  const std::string turned = vorn::exifOrientation::jpegWithOrientation(
      std::string_view(plain.constData(), static_cast<size_t>(plain.size())), vorn::exifOrientation::turnClockwise);
  const QString jpeg = written(folder.path() / "phone.jpg", QByteArray(turned.data(), static_cast<qsizetype>(turned.size())));

  for (const auto& [maxPixelSize, expected] : {std::pair{20, QSize(10, 20)}, std::pair{400, QSize(40, 80)}}) {
    SCOPED_TRACE(maxPixelSize);
    const QImage thumbnail = cache.loadThumbnail(jpeg, maxPixelSize);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), expected);
    // Turned clockwise, the left (red) half is on top.
    EXPECT_TRUE(isReddish(thumbnail.pixel(thumbnail.width() / 2, 1)));
    EXPECT_TRUE(isBluish(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() - 2)));
  }
}

TEST_F(ImageThumbnailCacheTest, WhatIsNoPictureGivesNoThumbnailAndLeavesTheCacheAlone) {
  const QString text = written(folder.path() / "notes.png", "These are notes, not a picture.\n");
  const QString truncated = written(folder.path() / "cut.png", encoded(halvesPicture(64, 64), "PNG").left(40));
  for (const QString& path : {text, truncated, QString::fromStdString((folder.path() / "missing.jpg").string())}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(cache.loadThumbnail(path, 64).isNull());
  }
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(cache.totalCost(), 0);
}

// Phones store photos as HEIF: the thumbnails read them with the decoder
// the photo finder uses, and so does the preview from the file it opened.
TEST_F(ImageThumbnailCacheTest, HeifPhotosGetAThumbnailAndAPreview) {
  const QString heic = written(folder.path() / "IMG_0001.heic", bytesOf(halvesVornImage(200, 100).encodedHeic(90)));
  const QImage thumbnail = cache.loadThumbnail(heic, 64);
  ASSERT_FALSE(thumbnail.isNull());
  EXPECT_EQ(thumbnail.size(), QSize(64, 32));
  EXPECT_TRUE(isReddish(thumbnail.pixel(2, 16)));
  EXPECT_TRUE(isBluish(thumbnail.pixel(61, 16)));

  QFile file(heic);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QImage preview = ImageThumbnailCache::decode(file, 150);
  ASSERT_FALSE(preview.isNull());
  EXPECT_EQ(preview.size(), QSize(150, 75));
}

// A card shows its photo for as long as it is on screen, and asks for the
// thumbnail at every repaint while there is none: a picture that cannot be
// decoded is read once, and its failure is answered from then on.
TEST_F(ImageThumbnailCacheTest, APictureThatCannotBeDecodedIsReadOnce) {
  std::atomic<int> decodes = 0;
  ImageThumbnailCache counting([&decodes](const QString& path, int maxPixelSize) {
    ++decodes;
    return ImageThumbnailCache::decode(path, maxPixelSize);
  });
  const QString damaged = written(folder.path() / "damaged.jpg", encoded(halvesPicture(64, 64), "JPEG").left(60));
  const QString heic = written(folder.path() / "cut.heic", bytesOf(halvesVornImage(64, 64).encodedHeic(90)).left(90));
  const QString good = written(folder.path() / "good.png", encoded(halvesPicture(64, 64), "PNG"));
  for (const QString& path : {damaged, heic}) {
    SCOPED_TRACE(path.toStdString());
    const int before = decodes;
    EXPECT_FALSE(counting.hasFailed(path, 32));
    for (int ask = 0; ask < 3; ++ask) {
      EXPECT_TRUE(counting.loadThumbnail(path, 32).isNull());
    }
    EXPECT_EQ(decodes - before, 1);
    EXPECT_TRUE(counting.hasFailed(path, 32));
    EXPECT_TRUE(counting.cachedThumbnail(path, 32).isNull());
  }
  EXPECT_FALSE(counting.loadThumbnail(good, 32).isNull());
  EXPECT_FALSE(counting.hasFailed(good, 32));
  // The failures take no room from the thumbnails.
  EXPECT_EQ(counting.count(), 1u);
}

// A photo still being written when it is first shown gives no thumbnail;
// once the file has changed (grown, or rewritten in place with a new
// modification time) it is read again and gives one. Until then its failure
// is answered without reading.
TEST_F(ImageThumbnailCacheTest, APictureThatFailedIsReadAgainOnceItsFileChanged) {
  const QByteArray whole = encoded(halvesPicture(64, 64), "JPEG");
  QByteArray scrambled = whole;
  for (qsizetype index = 2; index < scrambled.size(); ++index) {
    scrambled[index] = static_cast<char>(index * 7);
  }
  struct Case {
    const char* name;
    QByteArray first;
    QByteArray then;
  };
  const Case cases[] = {{"still being written, then whole", whole.left(whole.size() / 3), whole},
                        {"rewritten in place, of the same size", scrambled, whole}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::atomic<int> decodes = 0;
    ImageThumbnailCache counting([&decodes](const QString& path, int maxPixelSize) {
      ++decodes;
      return ImageThumbnailCache::decode(path, maxPixelSize);
    });
    const std::filesystem::path file = folder.path() / (std::string(test.name) + ".jpg");
    const QString path = written(file, test.first);
    const auto modifiedAt = [&](std::time_t seconds) {
      const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    modifiedAt(1'600'000'000);
    const ImageThumbnailCache::Load first = counting.load(path, 32);
    EXPECT_TRUE(first.thumbnail.isNull());
    EXPECT_FALSE(first.failedAsBefore());
    const ImageThumbnailCache::Load again = counting.load(path, 32);
    EXPECT_TRUE(again.thumbnail.isNull());
    EXPECT_TRUE(again.failedAsBefore());
    EXPECT_EQ(decodes, 1);

    written(file, test.then);
    modifiedAt(1'600'000'060);
    const ImageThumbnailCache::Load changed = counting.load(path, 32);
    ASSERT_FALSE(changed.thumbnail.isNull());
    EXPECT_EQ(changed.thumbnail.size(), QSize(32, 32));
    EXPECT_FALSE(counting.hasFailed(path, 32));
    EXPECT_EQ(decodes, 2);
    EXPECT_FALSE(counting.cachedThumbnail(path, 32).isNull());
  }
}

// A photo still being written decodes as far as it is written: its bottom
// stays grey. The thumbnail made then stands for the file as it was: once
// the file is whole (the same path, a later modification time and another
// size) it is read again and the thumbnail is the whole picture; while the
// file stays as it is, asking again reads nothing.
TEST_F(ImageThumbnailCacheTest, AThumbnailMadeWhileThePhotoWasWrittenIsMadeAgainOnceItIsWhole) {
  std::atomic<int> decodes = 0;
  ImageThumbnailCache counting([&decodes](const QString& path, int maxPixelSize) {
    ++decodes;
    return ImageThumbnailCache::decode(path, maxPixelSize);
  });
  const std::string whole = vorn::VornImage(320, 240, 0x30A050FF).encodedJpeg(90);
  const std::filesystem::path file = folder.path() / "IMG_0042.jpg";
  const auto modifiedAt = [&](std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  // The colour of the thumbnail's bottom rows, averaged.
  const auto bottomColour = [](const QImage& thumbnail) {
    int64_t red = 0, green = 0, blue = 0, count = 0;
    for (int y = thumbnail.height() - 3; y < thumbnail.height(); ++y) {
      for (int x = 0; x < thumbnail.width(); ++x) {
        const QRgb pixel = thumbnail.pixel(x, y);
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
        ++count;
      }
    }
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count));
  };
  const auto isTheWholePicturesGreen = [](const QColor& colour) {
    return std::abs(colour.red() - 0x30) < 12 && std::abs(colour.green() - 0xA0) < 12 &&
           std::abs(colour.blue() - 0x50) < 12;
  };

  const QString path = written(file, bytesOf(whole.substr(0, whole.size() / 2)));
  modifiedAt(1'600'000'000);
  const QImage partial = counting.loadThumbnail(path, 64);
  ASSERT_FALSE(partial.isNull()) << "half a photo decodes as far as it is written";
  ASSERT_FALSE(isTheWholePicturesGreen(bottomColour(partial))) << "its bottom is not drawn yet";

  written(file, bytesOf(whole));
  modifiedAt(1'600'000'030);
  const QImage finished = counting.loadThumbnail(path, 64);
  ASSERT_FALSE(finished.isNull());
  EXPECT_TRUE(isTheWholePicturesGreen(bottomColour(finished))) << bottomColour(finished).name().toStdString();
  EXPECT_EQ(counting.cachedThumbnail(path, 64).cacheKey(), finished.cacheKey());
  EXPECT_EQ(decodes, 2);
  EXPECT_EQ(counting.loadThumbnail(path, 64).cacheKey(), finished.cacheKey());
  EXPECT_EQ(decodes, 2) << "the file as it was: nothing read";
}

}  // namespace
}  // namespace sorvik
