#include "SorvikApp/Support/CachedFileIconView.h"

#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/IconTheme.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QPainter>

#include <cmath>

namespace sorvik {

CachedFileIconView::CachedFileIconView(QWidget* parent, FileIconCache* cache)
    : QWidget(parent), cache_(cache != nullptr ? *cache : FileIconCache::shared()) {
  connect(&cache_, &FileIconCache::iconLoaded, this, &CachedFileIconView::takeLoadedIcon);
}

void CachedFileIconView::setPath(const QString& path) {
  if (path == path_) {
    return;
  }
  path_ = path;
  if (const QPixmap cached = cache_.cachedIcon(path_); !cached.isNull()) {
    icon_ = cached;
    update();
  }
  // The old icon stays until the new one arrives; a cached one is shown
  // while the request looks whether its file changed since.
  cache_.requestIcon(path_, loadSizeFor(size_));
}

void CachedFileIconView::setIconSize(int size) {
  size_ = std::max(size, 1);
  updateGeometry();
  update();
}

QPixmap CachedFileIconView::shownIcon() const {
  if (!icon_.isNull()) {
    return icon_;
  }
  return cache_.cachedIcon(path_);
}

void CachedFileIconView::takeLoadedIcon(const QString& path, const QPixmap& icon) {
  // A load started for an earlier path finishes late: its icon would put the
  // wrong picture beside this row's name.
  if (path != path_) {
    return;
  }
  icon_ = icon;
  update();
}

QPixmap CachedFileIconView::placeholder(int size) {
  ensureIconTheme();
  const int side = std::max(1, static_cast<int>(std::lround(size * 0.72)));
  QPixmap result(size, size);
  result.fill(Qt::transparent);
  // The symbol set's document, in the muted text colour.
  const QPixmap document = vorn::VornSymbolIcon::pixmap("doc.fill", side, vorn::qColor(vorn::VornGlassTokens::textMuted));
  QPainter painter(&result);
  painter.drawPixmap((size - side) / 2, (size - side) / 2, document);
  return result;
}

void CachedFileIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect frame((width() - size_) / 2, (height() - size_) / 2, size_, size_);
  const QPixmap icon = shownIcon();
  painter.drawPixmap(frame, icon.isNull() ? placeholder(size_) : icon);
}

}  // namespace sorvik

#include "moc_CachedFileIconView.cpp"
