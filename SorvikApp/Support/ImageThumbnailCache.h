#pragma once
// Downscaled pictures for the similar-photo views, kept per path and size:
// "<path>|<max pixel size>". A thumbnail is decoded by the kit's own image
// decoder, the one the photo finder reads photos with (so a HEIF photo it
// groups has a thumbnail too): at its final size (JPEG scales while
// decoding), turned upright as its EXIF orientation says, its longer side at
// most the size asked for; smaller pictures are not enlarged, save a drawing
// (SVG), which has no pixels of its own and is drawn at the size asked for.
// Formats only Qt reads (icons, say) fall back to Qt, whose decoding may
// allocate at most `allocationLimitMegabytes`; the kit's decoder has limits
// of its own, so a small file that unpacks to gigabytes cannot exhaust
// memory. At most 256 thumbnails and 64 MiB of pixels (width × height × 4
// each) are kept, least recently used first out. A picture that gives no
// thumbnail is remembered as such (up to 4096 of them, apart from the
// thumbnails) with the file's modification time and size when it failed, so
// that a card asking again at every repaint does not read the file again
// while it stays as it was; a file that changed since (a photo that was still
// being written) is read again.
//
// Safe from any thread. loadThumbnail reads and decodes the file on the
// calling thread: call it from a worker, never from the GUI thread.

#include "SorvikApp/Support/LruCache.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class QIODevice;

namespace sorvik {

class ImageThumbnailCache {
 public:
  static constexpr size_t countLimit = 256;
  static constexpr int64_t costLimit = 64LL * 1024 * 1024;
  static constexpr int allocationLimitMegabytes = 256;
  static constexpr size_t failureCountLimit = 4096;

  // Decodes one file at one size: decode() unless a test gives another.
  using Decoder = std::function<QImage(const QString& path, int maxPixelSize)>;

  explicit ImageThumbnailCache(Decoder decoder = {});
  static ImageThumbnailCache& shared();

  // Lookup only: the cached thumbnail or a null image.
  QImage cachedThumbnail(const QString& path, int maxPixelSize);
  // Lookup only: whether the file gave no thumbnail at this size before
  // (it may have changed since).
  bool hasFailed(const QString& path, int maxPixelSize);

  struct Load {
    QImage thumbnail;  // null when there is none
    // No thumbnail, answered from the failure remembered for the file as it
    // still is: nothing was read.
    bool failedAsBefore = false;
  };
  // The cached thumbnail, else the decoded one (then cached); a null image
  // when the file is no picture, cannot be read or is too large to decode.
  // A failure is remembered: a later call answers it without reading unless
  // the file's modification time or size changed (it looks at those).
  Load load(const QString& path, int maxPixelSize);
  QImage loadThumbnail(const QString& path, int maxPixelSize) { return load(path, maxPixelSize).thumbnail; }

  // The decoding alone, without the cache: for pictures shown once, such as
  // the preview's (which reads from a file it opened by its bytes).
  static QImage decode(const QString& path, int maxPixelSize);
  static QImage decode(QIODevice& device, int maxPixelSize);

  static QString key(const QString& path, int maxPixelSize);
  size_t count() const;
  int64_t totalCost() const;

 private:
  const Decoder decoder_;
  mutable std::mutex mutex_;
  LruCache<QString, QImage> cache_;
  // The file's modification time (nanoseconds) and size when it failed;
  // nothing for a file that could not be examined.
  using FileStamp = std::optional<std::pair<int64_t, int64_t>>;
  static FileStamp stampOf(const QString& path);
  LruCache<QString, FileStamp> failures_;
};

}  // namespace sorvik
