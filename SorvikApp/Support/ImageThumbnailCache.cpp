#include "SorvikApp/Support/ImageThumbnailCache.h"

#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Vision/VornImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>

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

// The one decoding of every road: the kit's decoder, which knows the
// photos' formats (HEIF included), picks by the first bytes and decodes at
// the size asked for within its decoding allowance; Qt only for what the
// kit does not read at all (a picture the kit refused, too large or
// damaged, is not handed to Qt, which would decode it whole).
QImage fromKit(const vorn::VornImage::ThumbnailRead& read, QIODevice& device, int maxPixelSize) {
  if (read.image) {
    return qtImage(*read.image);
  }
  if (read.outcome != vorn::VornImage::ThumbnailRead::Outcome::unknownFormat || !device.seek(0)) {
    return {};
  }
  QImageReader reader(&device);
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
  if (maxPixelSize < 1) {
    return {};
  }
  // A regular file only, opened without blocking: a FIFO named like a photo
  // must not hold the worker.
  const vorn::UniqueDescriptor descriptor(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (descriptor.get() < 0) {
    return {};
  }
  const vorn::VornImage::ThumbnailRead read =
      vorn::VornImage::readThumbnailOfOpenFile(descriptor.get(), maxPixelSize);
  if (read.outcome == vorn::VornImage::ThumbnailRead::Outcome::unreadable) {
    return {};  // no regular file, or one that cannot be read
  }
  QFile file;
  if (!read.image && !file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    return {};
  }
  return fromKit(read, file, maxPixelSize);
}

QImage ImageThumbnailCache::decode(QIODevice& device, int maxPixelSize) {
  if (maxPixelSize < 1) {
    return {};
  }
  // A file is read as the decoder asks; other devices whole.
  if (auto* file = qobject_cast<QFileDevice*>(&device); file != nullptr && file->handle() >= 0) {
    const vorn::VornImage::ThumbnailRead read = vorn::VornImage::readThumbnailOfOpenFile(file->handle(), maxPixelSize);
    if (read.outcome != vorn::VornImage::ThumbnailRead::Outcome::unreadable) {
      return fromKit(read, device, maxPixelSize);
    }
  }
  const QByteArray bytes = readBounded(device);
  if (bytes.isEmpty()) {
    return {};
  }
  const vorn::VornImage::ThumbnailRead read = vorn::VornImage::readThumbnailOfBytes(
      std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), maxPixelSize);
  QByteArray encoded = QByteArray::fromRawData(bytes.constData(), bytes.size());
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::ReadOnly);
  return fromKit(read, buffer, maxPixelSize);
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
