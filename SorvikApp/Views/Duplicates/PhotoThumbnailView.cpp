#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"

#include "SorvikApp/Support/ImageThumbnailCache.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace sorvik {

ThumbnailRequests::ThumbnailRequests(std::shared_ptr<ImageThumbnailCache> cache, QObject* parent)
    : QObject(parent),
      // The process's cache lives as long as the process: nothing to own.
      cache_(cache ? std::move(cache)
                   : std::shared_ptr<ImageThumbnailCache>(&ImageThumbnailCache::shared(), [](ImageThumbnailCache*) {})) {}

ThumbnailRequests& ThumbnailRequests::shared() {
  static ThumbnailRequests* requests = new ThumbnailRequests;
  return *requests;
}

QImage ThumbnailRequests::cached(const QString& path) const {
  return cache_->cachedThumbnail(path, pixelSize);
}

void ThumbnailRequests::request(const QString& path) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (path.isEmpty() || loading_.contains(path) || (confirmed_.contains(path) && !cached(path).isNull())) {
    return;
  }
  // A path that gave no picture goes to the pool as well, and so does one
  // whose picture was not looked at since the last recheck: the cache looks
  // whether the file changed since (it reads it only then), which the GUI
  // thread must not.
  loading_.insert(path, true);
  runAtUtilityPriority([requests = QPointer<ThumbnailRequests>(this), cache = cache_, path] {
    ImageThumbnailCache::Load load = cache->load(path, pixelSize);
    postToGuiThread([requests, path, load = std::move(load)] {
      if (!requests) {
        return;
      }
      requests->loading_.remove(path);
      if (load.thumbnail.isNull()) {
        requests->confirmed_.remove(path);
      } else {
        requests->confirmed_.insert(path);
      }
      // What the cache held for the file as it still is changes nothing
      // shown: announcing it would repaint what asked, and a failure's
      // repaint would ask again.
      if (!load.asBefore) {
        Q_EMIT requests->thumbnailLoaded(path, load.thumbnail);
      }
    });
  });
}

bool looksLikePicture(const QString& path) {
  static const QStringList suffixes{".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp", ".tif", ".tiff", ".heic", ".heif"};
  for (const QString& suffix : suffixes) {
    if (path.endsWith(suffix, Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

PhotoThumbnailView::PhotoThumbnailView(const QString& path, QWidget* parent, ThumbnailRequests* requests)
    : QWidget(parent), requests_(requests != nullptr ? *requests : ThumbnailRequests::shared()) {
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&requests_, &ThumbnailRequests::thumbnailLoaded, this, &PhotoThumbnailView::take);
  setPath(path);
}

void PhotoThumbnailView::setPath(const QString& path) {
  if (path == path_ && (!image_.isNull() || path.isEmpty())) {
    return;
  }
  path_ = path;
  const QImage hit = requests_.cached(path);
  if (!hit.isNull()) {
    image_ = hit;
    update();
  }
  // The previous picture stays until this one is there; a cached one is
  // shown while the request looks whether its file changed since.
  requests_.request(path);
}

void PhotoThumbnailView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  update();
}

void PhotoThumbnailView::take(const QString& path, const QImage& image) {
  if (path != path_) {
    return;  // late: this view shows another photo now
  }
  image_ = image;
  update();
}

void PhotoThumbnailView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
  painter.setClipPath(frame);
  painter.fillRect(rect(), PanelStyle::token(vorn::VornGlassTokens::surface2));
  if (image_.isNull()) {
    const int side = std::min({width(), height(), 28});
    vorn::VornSymbolIcon::drawFallback(painter, QRectF(QPointF(rect().center()) - QPointF(side / 2.0, side / 2.0),
                                                       QSizeF(side, side)),
                                       "photo", PanelStyle::token(vorn::VornGlassTokens::textMuted));
    return;
  }
  // Fill the frame, keeping the proportions: the overflow is cut off.
  const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
  const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
  painter.drawImage(target, image_);
}

}  // namespace sorvik

#include "moc_PhotoThumbnailView.cpp"
