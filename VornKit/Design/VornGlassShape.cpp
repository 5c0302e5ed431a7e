#include "VornKit/Design/VornGlassShape.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace vorn::glassShape {

QPainterPath roundedRect(const QRectF& bounds, double radius) {
  QPainterPath path;
  const double limit = std::min(bounds.width(), bounds.height()) / 2;
  const double clamped = std::clamp(radius, 0.0, std::max(0.0, limit));
  path.addRoundedRect(bounds, clamped, clamped);
  return path;
}

QPainterPath capsule(const QRectF& bounds) { return roundedRect(bounds, bounds.height() / 2); }

namespace {

void drawSurfaceWhole(QPainter& painter, const QRectF& bounds, double outer, const QColor& fill, const QColor& stroke,
               double lineWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedRect(bounds, outer), fill);
  const double inset = lineWidth / 2;
  const QRectF inner = bounds.adjusted(inset, inset, -inset, -inset);
  painter.setPen(QPen(stroke, lineWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(roundedRect(inner, std::max(0.0, outer - inset)));
  painter.restore();
}

// A large glass surface drawn whole costs a millisecond or more, most of it
// the antialiased outline's path over the whole height. Away from its
// corners the surface is the same along each edge, so a small picture of one
// drawn whole (its corners, one row or column of each edge) is kept and laid
// out as nine pieces: the corners as they are, the edges stretched along
// their length, and the middle filled with the fill colour. Composed over the
// ground this gives the whole drawing's pixels (to a rounding).
struct SurfaceTile {
  QImage image;  // (2 * corner + 1) device pixels wide; as tall, or the surface's whole height
  int corner = 0;
};

// `height`: the surface's whole height in device pixels for a surface too
// low for the square tile (a capsule), else 0.
SurfaceTile surfaceTile(double radius, const QColor& fill, const QColor& stroke, double lineWidth, double pixelRatio,
                        int height) {
  const std::string key = std::to_string(radius) + ' ' + std::to_string(lineWidth) + ' ' +
                          std::to_string(pixelRatio) + ' ' + std::to_string(fill.rgba64()) + ' ' +
                          std::to_string(stroke.rgba64()) + ' ' + std::to_string(height);
  static std::mutex mutex;
  static std::map<std::string, SurfaceTile> tiles;
  const std::lock_guard lock(mutex);
  if (const auto found = tiles.find(key); found != tiles.end()) {
    return found->second;
  }
  SurfaceTile tile;
  tile.corner = static_cast<int>(std::ceil(radius * pixelRatio)) + 1;
  const int side = 2 * tile.corner + 1;
  const int tall = height > 0 ? height : side;
  tile.image = QImage(side, tall, QImage::Format_ARGB32_Premultiplied);
  tile.image.setDevicePixelRatio(pixelRatio);
  tile.image.fill(Qt::transparent);
  {
    QPainter painter(&tile.image);
    drawSurfaceWhole(painter, QRectF(0, 0, side / pixelRatio, tall / pixelRatio), radius, fill, stroke, lineWidth);
  }
  // A theme has a handful of surfaces; a runaway caller cannot grow this
  // without bound.
  if (tiles.size() >= 256) {
    tiles.clear();
  }
  tiles.emplace(key, tile);
  return tile;
}

bool onWholePixel(double value) { return std::abs(value - std::round(value)) < 1e-6; }

// The nine pieces, where they give the whole drawing: plain source-over
// painting at full opacity, no rotation or shear, the surface on whole
// device pixels and wider than the tile. A surface lower than the tile (a
// capsule, a slim button) is three: its ends at their whole height, and
// the middle column stretched between them.
bool drawSurfaceInPieces(QPainter& painter, const QRectF& bounds, double outer, const QColor& fill,
                         const QColor& stroke, double lineWidth) {
  const QTransform device = painter.deviceTransform();
  if (painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0 ||
      painter.paintEngine() == nullptr || painter.paintEngine()->type() != QPaintEngine::Raster) {
    return false;
  }
  const double pixelRatio = device.m11();
  const QRectF onDevice = device.mapRect(bounds);
  if (!onWholePixel(onDevice.x()) || !onWholePixel(onDevice.y()) || !onWholePixel(onDevice.width()) ||
      !onWholePixel(onDevice.height()) || outer <= 0 || outer > std::min(bounds.width(), bounds.height()) / 2) {
    return false;
  }
  const int corner = static_cast<int>(std::ceil(outer * pixelRatio)) + 1;
  const int side = 2 * corner + 1;
  const int width = static_cast<int>(std::round(onDevice.width()));
  const int height = static_cast<int>(std::round(onDevice.height()));
  if (width < side || height < 1) {
    return false;
  }
  const bool low = height < side;
  const SurfaceTile tile = surfaceTile(outer, fill, stroke, lineWidth, pixelRatio, low ? height : 0);
  // In device pixels from the surface's top left.
  const auto place = [&](double x, double y, double w, double h, QRectF source) {
    painter.drawImage(QRectF(bounds.x() + x / pixelRatio, bounds.y() + y / pixelRatio, w / pixelRatio, h / pixelRatio),
                      tile.image, source);
  };
  const double far = side - corner;  // the tile's last corner starts here
  const double middleWidth = width - 2 * corner;
  const double middleHeight = height - 2 * corner;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (low) {
    place(0, 0, corner, height, QRectF(0, 0, corner, height));
    place(width - corner, 0, corner, height, QRectF(far, 0, corner, height));
    place(corner, 0, middleWidth, height, QRectF(corner, 0, 1, height));
    painter.restore();
    return true;
  }
  place(0, 0, corner, corner, QRectF(0, 0, corner, corner));
  place(width - corner, 0, corner, corner, QRectF(far, 0, corner, corner));
  place(0, height - corner, corner, corner, QRectF(0, far, corner, corner));
  place(width - corner, height - corner, corner, corner, QRectF(far, far, corner, corner));
  place(corner, 0, middleWidth, corner, QRectF(corner, 0, 1, corner));
  place(corner, height - corner, middleWidth, corner, QRectF(corner, far, 1, corner));
  place(0, corner, corner, middleHeight, QRectF(0, corner, corner, 1));
  place(width - corner, corner, corner, middleHeight, QRectF(far, corner, corner, 1));
  painter.fillRect(QRectF(bounds.x() + corner / pixelRatio, bounds.y() + corner / pixelRatio,
                          middleWidth / pixelRatio, middleHeight / pixelRatio),
                   fill);
  painter.restore();
  return true;
}

}  // namespace

void fillAndStrokeInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const QColor& stroke, double lineWidth) {
  const double outer = radius < 0 ? bounds.height() / 2 : radius;
  if (!drawSurfaceInPieces(painter, bounds, outer, fill, stroke, lineWidth)) {
    drawSurfaceWhole(painter, bounds, outer, fill, stroke, lineWidth);
  }
}

}  // namespace vorn::glassShape
