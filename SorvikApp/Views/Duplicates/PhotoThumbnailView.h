#pragma once
// Photo thumbnails for the duplicate views, at 280 pixels on the longer side.
//
// ThumbnailRequests hands out what ImageThumbnailCache holds at once and
// decodes a miss on the utility pool (never on the GUI thread); the result
// comes back as one queued call and is announced to every view. A path
// already on its way is not asked for twice. One the cache knows gives no
// picture (asked again at every repaint) is read again only when the file
// changed since, and its failure, told once, is not told again. A thumbnail
// shown already is looked at again once after each recheck() (the views
// call it when they are given new results): when its file changed since it
// was made (a photo that was still being written), it is made again and
// announced; otherwise nothing is read or announced. Each view takes a
// thumbnail only for the path it shows at that moment: a late result for a
// path a row or tile no longer shows is dropped, never drawn in the wrong
// place.
//
// PhotoThumbnailView shows one photo filling its frame (cropped to keep its
// proportions) on the raised surface, with a photo symbol until the picture
// is there. When its path changes, the previous picture stays until the new
// one arrives. GUI thread only, except the decoding.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

namespace sorvik {

class ImageThumbnailCache;

class ThumbnailRequests : public QObject {
  Q_OBJECT

 public:
  static constexpr int pixelSize = 280;

  // Loads through `cache` (the process's by default) on the utility pool.
  explicit ThumbnailRequests(std::shared_ptr<ImageThumbnailCache> cache = {}, QObject* parent = nullptr);
  // The process's requests, made on first use on the GUI thread.
  static ThumbnailRequests& shared();

  // The cached thumbnail, or a null image; never decodes.
  QImage cached(const QString& path) const;
  // Starts a load on the utility pool unless the path is on its way already
  // or its thumbnail is cached and was looked at since the last recheck().
  // The load decodes only a file that changed since it was last read (a
  // path known to give no picture too).
  void request(const QString& path);
  // The thumbnails held are looked at again when next asked for: their
  // files may have changed since.
  void recheck() { confirmed_.clear(); }
  int inFlight() const { return static_cast<int>(loading_.size()); }

 signals:
  // Also for a path that gave no picture (a null image).
  void thumbnailLoaded(const QString& path, const QImage& image);

 private:
  std::shared_ptr<ImageThumbnailCache> cache_;
  QHash<QString, bool> loading_;
  // The paths whose cached thumbnail was found to be their file's since
  // the last recheck().
  QSet<QString> confirmed_;
};

// Whether a path names a picture the thumbnails can show (by its name only:
// the GUI thread never reads a file to find out).
bool looksLikePicture(const QString& path);

class PhotoThumbnailView : public QWidget {
  Q_OBJECT

 public:
  explicit PhotoThumbnailView(const QString& path = {}, QWidget* parent = nullptr,
                              ThumbnailRequests* requests = nullptr);

  void setPath(const QString& path);
  // Asks for the path's thumbnail again (after the requests' recheck():
  // its file may have changed); the picture shown stays meanwhile.
  void askAgain() { requests_.request(path_); }
  // The picture and its ground are clipped to this corner radius.
  void setCornerRadius(double radius);
  const QString& path() const { return path_; }
  // The picture shown; null while the symbol shows.
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void take(const QString& path, const QImage& image);

  ThumbnailRequests& requests_;
  QString path_;
  QImage image_;
  double cornerRadius_ = 0;
};

}  // namespace sorvik
