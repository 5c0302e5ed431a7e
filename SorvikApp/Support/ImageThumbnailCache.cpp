#include "SorvikApp/Support/ImageThumbnailCache.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Vision/VornImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace sorvik {

namespace {

QImage decodeWith(QImageReader& reader, int maxPixelSize) {
  reader.setAutoTransform(true);
  reader.setAllocationLimit(ImageThumbnailCache::allocationLimitMegabytes);
  // The stored size: a turn changes which side is which, never the longer
  // side's length, and the reader scales before it turns. A drawing (SVG)
  // is drawn at the size asked for, larger or smaller than the size it
  // names.
  const QSize stored = reader.size();
  const bool drawing = reader.format().startsWith("svg");
  if (stored.isValid() && (drawing || std::max(stored.width(), stored.height()) > maxPixelSize)) {
    reader.setScaledSize(stored.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo({1, 1}));
  }
  QImage thumbnail = reader.read();
  if (thumbnail.isNull()) {
    return {};
  }
  if (!stored.isValid() && std::max(thumbnail.width(), thumbnail.height()) > maxPixelSize) {
    // A format that cannot tell its size before decoding.
    thumbnail = thumbnail.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return thumbnail;
}

QImage qtImage(const vorn::VornImage& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
  if (image.isNull()) {
    return {};
  }
  const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(image.scanLine(y), picture.pixel(0, y), rowBytes);
  }
  // Painted many times, converted once (here, on the worker).
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The one decoding of both roads: the kit's decoder, which knows the
// photos' formats (HEIF included) and picks by the first bytes; Qt only for
// what the kit does not read.
QImage decodeEncoded(std::string_view bytes, int maxPixelSize) {
  if (maxPixelSize < 1 || bytes.empty()) {
    return {};
  }
  if (const std::optional<vorn::VornImage> picture = vorn::VornImage::decodeThumbnail(bytes, maxPixelSize)) {
    return qtImage(*picture);
  }
  QByteArray encoded = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return decodeWith(reader, maxPixelSize);
}

// The whole content, or nothing when it is larger than the decoder takes.
QByteArray readBounded(QIODevice& device) {
  constexpr qint64 limit = static_cast<qint64>(vorn::VornImage::maximumFileBytes);
  QByteArray bytes = device.read(limit + 1);
  return bytes.size() > limit ? QByteArray() : bytes;
}

}  // namespace

ImageThumbnailCache::ImageThumbnailCache(Decoder decoder)
    : decoder_(decoder ? std::move(decoder) : Decoder([](const QString& path, int size) { return decode(path, size); })),
      cache_(countLimit, costLimit),
      failures_(failureCountLimit, 0) {}

ImageThumbnailCache& ImageThumbnailCache::shared() {
  static ImageThumbnailCache* cache = new ImageThumbnailCache();
  return *cache;
}

QString ImageThumbnailCache::key(const QString& path, int maxPixelSize) {
  return path + QLatin1Char('|') + QString::number(maxPixelSize);
}

QImage ImageThumbnailCache::cachedThumbnail(const QString& path, int maxPixelSize) {
  const std::lock_guard lock(mutex_);
  const std::optional<Thumbnail> kept = cache_.find(key(path, maxPixelSize));
  return kept ? kept->image : QImage();
}

bool ImageThumbnailCache::hasFailed(const QString& path, int maxPixelSize) {
  const std::lock_guard lock(mutex_);
  return failures_.find(key(path, maxPixelSize)).has_value();
}

ImageThumbnailCache::Load ImageThumbnailCache::load(const QString& path, int maxPixelSize) {
  const QString entry = key(path, maxPixelSize);
  // Taken before the file is read: a file that changes while it is decoded
  // differs from this stamp at the next call, and is read again then.
  const Stamp stamp = FileStamp::of(path);
  {
    const std::lock_guard lock(mutex_);
    if (const std::optional<Thumbnail> kept = cache_.find(entry); kept && kept->stamp == stamp) {
      return {kept->image, true};
    }
    if (const std::optional<Stamp> failed = failures_.find(entry); failed && *failed == stamp) {
      return {QImage(), true};
    }
  }
  QImage thumbnail = decoder_(path, maxPixelSize);
  const std::lock_guard lock(mutex_);
  if (thumbnail.isNull()) {
    // The file as it is now gives none: a thumbnail of it as it was is no
    // longer its thumbnail.
    cache_.remove(entry);
    failures_.insert(entry, stamp);
    return {QImage(), false};
  }
  failures_.remove(entry);
  const int64_t cost = int64_t{thumbnail.width()} * thumbnail.height() * 4;
  cache_.insert(entry, Thumbnail{thumbnail, stamp}, cost);
  return {thumbnail, false};
}

QImage ImageThumbnailCache::decode(const QString& path, int maxPixelSize) {
  // A regular file only: a FIFO named like a photo must not hold the worker.
  std::error_code error;
  const std::optional<std::string> bytes =
      vorn::readWholeFile(QFile::encodeName(path).toStdString(), error, vorn::VornImage::maximumFileBytes);
  return bytes ? decodeEncoded(*bytes, maxPixelSize) : QImage();
}

QImage ImageThumbnailCache::decode(QIODevice& device, int maxPixelSize) {
  const QByteArray bytes = readBounded(device);
  return decodeEncoded(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), maxPixelSize);
}

size_t ImageThumbnailCache::count() const {
  const std::lock_guard lock(mutex_);
  return cache_.count();
}

int64_t ImageThumbnailCache::totalCost() const {
  const std::lock_guard lock(mutex_);
  return cache_.totalCost();
}

}  // namespace sorvik
