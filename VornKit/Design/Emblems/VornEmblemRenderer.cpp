#include "VornKit/Design/Emblems/VornEmblemRenderer.h"

#include "VornKit/Design/Emblems/VornEmblemArtworkMedia.h"
#include "VornKit/Design/Emblems/VornEmblemArtworkProductivity.h"
#include "VornKit/Design/Emblems/VornEmblemArtworkSystemNet.h"
#include "VornKit/Design/Emblems/VornEmblemCanvas.h"

#include <QBuffer>
#include <QCache>
#include <QString>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorn::VornEmblemRenderer {
namespace {

using CachedImage = std::shared_ptr<const VornEmblemImage>;

struct ImageCache {
  std::mutex mutex;
  // Least recently used entries go first once the cache is full.
  QCache<QString, CachedImage> images{cacheCapacity};
};

ImageCache& imageCache() {
  static ImageCache* cache = new ImageCache;  // outlives every thread still drawing at exit
  return *cache;
}

CachedImage cached(const QString& key) {
  ImageCache& cache = imageCache();
  std::lock_guard lock(cache.mutex);
  const CachedImage* found = cache.images.object(key);
  return found ? *found : nullptr;
}

// Stores `image` unless another thread stored one under the key meanwhile;
// returns the one kept, so every caller shares the same image.
CachedImage store(const QString& key, CachedImage image) {
  ImageCache& cache = imageCache();
  std::lock_guard lock(cache.mutex);
  if (const CachedImage* found = cache.images.object(key)) {
    return *found;
  }
  cache.images.insert(key, new CachedImage(image));
  return image;
}

// The one cap of every bitmap made for a request: more pixels than
// maximumPixelCount get that many (a square of 4,096 is 64 MiB already).
int capped(double pixels) { return pixels < maximumPixelCount ? static_cast<int>(pixels) : maximumPixelCount; }

}  // namespace

bool drawFlatEmblem(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone) {
  return VornEmblemArtworkProductivity::draw(identity, painter, tone) ||
         VornEmblemArtworkMedia::draw(identity, painter, tone) ||
         VornEmblemArtworkSystemNet::draw(identity, painter, tone);
}

QImage bitmap(VornAppIdentity identity, int pixelSize) {
  if (pixelSize < 1 || pixelSize > maximumPixelCount) {
    return QImage();
  }
  QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) {
    return image;
  }
  // The fresh transparent bitmap is the emblem's own layer: cut-outs erase
  // only its earlier parts.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  painter.setTransform(VornEmblemCanvas::designTransform(pixelSize));
  drawFlatEmblem(identity, painter, VornEmblemTone::whiteGlass());
  painter.end();
  return image;
}

int pixelCount(double pointSize, double scale) {
  const double points = std::isnan(pointSize) ? minimumPointSize : std::max(pointSize, minimumPointSize);
  const double effectiveScale = !(scale < 3) ? 3 : std::max(scale, 1.0);
  return std::max(capped(std::round(points * effectiveScale)), minimumPixelCount);
}

std::string cacheKey(VornAppIdentity identity, int pixelCount, bool asTemplate) {
  return std::string(rawValue(identity)) + "_" + std::to_string(pixelCount) + (asTemplate ? "_tpl" : "_glass");
}

std::shared_ptr<const VornEmblemImage> image(VornAppIdentity identity, double pointSize, double scale,
                                             bool asTemplate) {
  const int pixels = pixelCount(pointSize, scale);
  const QString key = QString::fromStdString(cacheKey(identity, pixels, asTemplate));
  if (CachedImage hit = cached(key)) {
    return hit;
  }
  double points = std::isnan(pointSize) ? minimumPointSize : std::max(pointSize, minimumPointSize);
  if (pixels == maximumPixelCount) {
    // A capped request: never fewer pixels than points, never infinite points.
    points = std::min(points, double(pixels));
  }
  auto made = std::make_shared<VornEmblemImage>();
  made->bitmap = bitmap(identity, pixels);
  made->bitmap.setDevicePixelRatio(pixels / points);
  made->pointSize = QSizeF(points, points);
  made->isTemplate = asTemplate;
  return store(key, std::move(made));
}

QByteArray pngData(VornAppIdentity identity, int pixelSize) {
  if (pixelSize < 1) {
    return QByteArray();
  }
  const QImage image = bitmap(identity, capped(pixelSize));
  if (image.isNull()) {
    return QByteArray();
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    return QByteArray();
  }
  return bytes;
}

void clearCache() {
  ImageCache& cache = imageCache();
  std::lock_guard lock(cache.mutex);
  cache.images.clear();
}

}  // namespace vorn::VornEmblemRenderer
