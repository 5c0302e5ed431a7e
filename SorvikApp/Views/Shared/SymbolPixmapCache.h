#pragma once
// The symbols a list delegate paints on every row, made once per symbol,
// side, tint and pixel ratio and kept: drawing a symbol's shape joins and
// subtracts painter paths, which cost a row of a long list more than the
// rest of its paint. GUI thread only, like every pixmap.

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <string_view>

namespace sorvik {

class SymbolPixmapCache {
 public:
  // Paints the symbol centred in `square` (its shorter side).
  void draw(QPainter& painter, const QRectF& square, std::string_view symbol, const QColor& tint) {
    const int side = static_cast<int>(std::min(square.width(), square.height()));
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = shellWidgets::qs(symbol) + QLatin1Char('/') + QString::number(side) + QLatin1Char('/') +
                        QString::number(tint.rgba(), 16) + QLatin1Char('/') + QString::number(ratio);
    auto found = pixmaps_.constFind(key);
    if (found == pixmaps_.constEnd()) {
      found = pixmaps_.insert(key, drawn(symbol, side, tint, ratio));
    }
    painter.drawPixmap(QPointF(square.center().x() - side / 2.0, square.center().y() - side / 2.0), *found);
  }

 private:
  // The drawn form, as the offscreen tests see it too (no theme lookup).
  static QPixmap drawn(std::string_view symbol, int side, const QColor& tint, qreal ratio) {
    QPixmap pixmap(static_cast<int>(std::ceil(side * ratio)), static_cast<int>(std::ceil(side * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    vorn::VornSymbolIcon::drawFallback(painter, QRectF(0, 0, side, side), symbol, tint);
    return pixmap;
  }

  QHash<QString, QPixmap> pixmaps_;
};

}  // namespace sorvik
