#pragma once
// Downscaled pictures for the similar-photo views, kept per path and size:
// "<path>|<max pixel size>". A thumbnail is decoded at its final size (JPEG
// scales while decoding), turned upright as its EXIF orientation says, and
// its longer side is at most the size asked for; smaller pictures are not
// enlarged. A picture whose decoding would allocate more than
// `allocationLimitMegabytes` gives no thumbnail, so a small file that unpacks
// to gigabytes cannot exhaust memory. At most 256 thumbnails and 64 MiB of
// pixels (width × height × 4 each) are kept, least recently used first out.
//
// Safe from any thread. loadThumbnail reads and decodes the file on the
// calling thread: call it from a worker, never from the GUI thread.

#include "SorvikApp/Support/LruCache.h"

#include <QImage>
#include <QString>

class QIODevice;

#include <mutex>

namespace sorvik {

class ImageThumbnailCache {
 public:
  static constexpr size_t countLimit = 256;
  static constexpr int64_t costLimit = 64LL * 1024 * 1024;
  static constexpr int allocationLimitMegabytes = 256;

  ImageThumbnailCache();
  static ImageThumbnailCache& shared();

  // Lookup only: the cached thumbnail or a null image.
  QImage cachedThumbnail(const QString& path, int maxPixelSize);
  // The cached thumbnail, else the decoded one (then cached); a null image
  // when the file is no picture, cannot be read or is too large to decode.
  // Nothing is cached for a failure, so a later call tries again.
  QImage loadThumbnail(const QString& path, int maxPixelSize);

  // The decoding alone, without the cache: for pictures shown once, such as
  // the preview's (which reads from a file it opened by its bytes).
  static QImage decode(const QString& path, int maxPixelSize);
  static QImage decode(QIODevice& device, int maxPixelSize);

  static QString key(const QString& path, int maxPixelSize);
  size_t count() const;
  int64_t totalCost() const;

 private:
  mutable std::mutex mutex_;
  LruCache<QString, QImage> cache_;
};

}  // namespace sorvik
