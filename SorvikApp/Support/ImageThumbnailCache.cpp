#include "SorvikApp/Support/ImageThumbnailCache.h"

#include <QImageReader>

#include <algorithm>

namespace sorvik {

namespace {

QImage decodeWith(QImageReader& reader, int maxPixelSize) {
  if (maxPixelSize < 1) {
    return {};
  }
  reader.setAutoTransform(true);
  reader.setAllocationLimit(ImageThumbnailCache::allocationLimitMegabytes);
  // The stored size: a turn changes which side is which, never the longer
  // side's length, and the reader scales before it turns.
  const QSize stored = reader.size();
  if (stored.isValid() && std::max(stored.width(), stored.height()) > maxPixelSize) {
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

}  // namespace

ImageThumbnailCache::ImageThumbnailCache() : cache_(countLimit, costLimit) {}

ImageThumbnailCache& ImageThumbnailCache::shared() {
  static ImageThumbnailCache* cache = new ImageThumbnailCache();
  return *cache;
}

QString ImageThumbnailCache::key(const QString& path, int maxPixelSize) {
  return path + QLatin1Char('|') + QString::number(maxPixelSize);
}

QImage ImageThumbnailCache::cachedThumbnail(const QString& path, int maxPixelSize) {
  const std::lock_guard lock(mutex_);
  return cache_.find(key(path, maxPixelSize)).value_or(QImage());
}

QImage ImageThumbnailCache::loadThumbnail(const QString& path, int maxPixelSize) {
  if (QImage cached = cachedThumbnail(path, maxPixelSize); !cached.isNull()) {
    return cached;
  }
  QImage thumbnail = decode(path, maxPixelSize);
  if (thumbnail.isNull()) {
    return {};
  }
  const int64_t cost = int64_t{thumbnail.width()} * thumbnail.height() * 4;
  const std::lock_guard lock(mutex_);
  cache_.insert(key(path, maxPixelSize), thumbnail, cost);
  return thumbnail;
}

QImage ImageThumbnailCache::decode(const QString& path, int maxPixelSize) {
  QImageReader reader(path);
  return decodeWith(reader, maxPixelSize);
}

QImage ImageThumbnailCache::decode(QIODevice& device, int maxPixelSize) {
  QImageReader reader(&device);
  return decodeWith(reader, maxPixelSize);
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
