/*
 * Shows one application's icon in a fixed square and lets list rows draw the same picture through
 * the static paint(). setApplication() stores what to show and asks for a repaint; paint() then
 * requests the icon from the cache and draws what the cache holds by now, or a placeholder. When
 * the cache reports that path as loaded, the widget repaints and the new pass finds the icon.
 */
#include "SorvikApp/Views/Applications/ApplicationIconView.h"

#include "SorvikApp/Support/CachedFileIconView.h"
#include "SorvikApp/Support/FileIconCache.h"

#include <QPainter>

#include <cmath>

namespace sorvik {

// The cache is held by reference, so one passed in must outlive the widget; null picks the shared
// one.
ApplicationIconView::ApplicationIconView(int size, QWidget* parent, FileIconCache* cache)
    : QWidget(parent), cache_(cache != nullptr ? *cache : FileIconCache::shared()), size_(size) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&cache_, &FileIconCache::applicationIconLoaded, this, [this](const QString& path) {
    if (path == path_) {
      update();
    }
  });
}

void ApplicationIconView::setApplication(const QString& path, const QString& icon, const QString& name) {
  if (path == path_ && icon == icon_ && name == name_) {
    return;
  }
  path_ = path;
  icon_ = icon;
  name_ = name;
  setAccessibleName(name);
  update();
}

QPixmap ApplicationIconView::shownIcon() const {
  // Not loaded yet and known to have no icon both come back as a null pixmap; hasNoIcon() tells
  // them apart.
  return path_.isEmpty() ? QPixmap() : cache_.cachedApplicationIcon(path_).value_or(QPixmap());
}

bool ApplicationIconView::hasNoIcon() const {
  const std::optional<QPixmap> icon = path_.isEmpty() ? std::nullopt : cache_.cachedApplicationIcon(path_);
  return icon && icon->isNull();
}

void ApplicationIconView::paint(QPainter& painter, const QRectF& frame, FileIconCache& cache, const QString& path,
                                const QString& icon) {
  // Asked for even when held: the application may name another icon now,
  // or its icon's file may have changed (looked at once a recheck).
  cache.requestApplicationIcon(path, icon, loadSizeFor(static_cast<int>(frame.width())));
  const std::optional<QPixmap> loaded = cache.cachedApplicationIcon(path);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (loaded && !loaded->isNull()) {
    // The shape is kept and centred: a 64 by 32 icon in a 30 by 30 frame is drawn 30 by 15, 7.5
    // below the top.
    const QSizeF drawn = QSizeF(loaded->size()).scaled(frame.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *loaded,
                       QRectF(loaded->rect()));
  } else {
    // Loading, or no icon to be had: the muted document every file icon
    // shows in its place.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    const QPixmap placeholder = CachedFileIconView::placeholder(static_cast<int>(std::ceil(frame.width() * ratio)));
    painter.drawPixmap(frame, placeholder, QRectF(placeholder.rect()));
  }
  painter.restore();
}

void ApplicationIconView::paintEvent(QPaintEvent* /*event*/) {
  if (path_.isEmpty()) {
    return;
  }
  QPainter painter(this);
  paint(painter, QRectF(0, 0, size_, size_), cache_, path_, icon_);
}

}  // namespace sorvik

#include "moc_ApplicationIconView.cpp"
