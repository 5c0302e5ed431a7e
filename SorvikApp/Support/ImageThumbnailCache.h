#pragma once
// Downscaled pictures for the similar-photo views, kept per path and size:
// "<path>|<max pixel size>". A thumbnail is decoded by the kit's own image
// decoder, the one the photo finder reads photos with (so a HEIF photo it
// groups has a thumbnail too): read from the file as it decodes, at its
// final size (JPEG and PNG scale while decoding, within the kit's decoding
// allowance, VornImage::readThumbnail), turned upright as its EXIF
// orientation says, its longer side at most the size asked for; smaller
// pictures are not enlarged, save a drawing (SVG), which has no pixels of
// its own and is drawn at the size asked for. Formats only Qt reads (icons,
// say) fall back to Qt, whose decoding may allocate at most
// `allocationLimitMegabytes`; a picture the kit refused (too large within
// its allowance, or damaged) is not handed to Qt, so a small file that
// unpacks to gigabytes cannot exhaust memory. At most 256 thumbnails and 64 MiB of pixels (width × height × 4
// each) are kept, least recently used first out. A picture that gives no
// thumbnail is remembered as such (up to 4096 of them, apart from the
// thumbnails), so that a card asking again at every repaint does not read
// the file again while it stays as it was.
//
// Every thumbnail and every failure is kept with the file's stamp (its
// modification time and size, FileStamp) when it was read, and a load
// answers from it only while the file still has that stamp: a file that
// changed since (a photo that was still being written, its bottom still
// grey) is read again. A lookup alone never asks the file system: it gives
// what the last load made, which may be of the file as it was.
//
// Safe from any thread. loadThumbnail reads and decodes the file on the
// calling thread: call it from a worker, never from the GUI thread.

#include "SorvikApp/Support/FileStamp.h"
#include "SorvikApp/Support/LruCache.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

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

  // Lookup only: the thumbnail the last load made, or a null image (the
  // file may have changed since).
  QImage cachedThumbnail(const QString& path, int maxPixelSize);
  // Lookup only: whether the last load found no thumbnail at this size
  // (the file may have changed since).
  bool hasFailed(const QString& path, int maxPixelSize);

  struct Load {
    QImage thumbnail;  // null when there is none
    // Answered from what is kept of the file as it still is (its thumbnail,
    // or that it gives none): nothing was read.
    bool asBefore = false;
    bool failedAsBefore() const { return asBefore && thumbnail.isNull(); }
  };
  // The thumbnail kept for the file as it is now, else the decoded one (then
  // kept); a null image when the file is no picture, cannot be read or is
  // too large to decode. A failure is kept as well. Looks at the file's
  // modification time and size each time, and reads it only when they differ
  // from those its kept thumbnail or failure was made from.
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
  // The file's stamp when it was read; nothing for a file that could not
  // be examined.
  using Stamp = std::optional<FileStamp>;
  struct Thumbnail {
    QImage image;
    Stamp stamp;
  };

  const Decoder decoder_;
  mutable std::mutex mutex_;
  LruCache<QString, Thumbnail> cache_;
  LruCache<QString, Stamp> failures_;
};

}  // namespace sorvik
