/*
 * Paints an icon from the bottom up into one transparent image: the gradient tile, its hairline,
 * then the emblem's bitmap from the renderer. The list maker runs that painting once per
 * freedesktop size, and the icon makers wrap such a list as pixmaps.
 */
#include "VornKit/Design/Emblems/VornAppIcon.h"

#include "VornKit/Design/Emblems/VornEmblemRenderer.h"
#include "VornKit/Design/VornQtColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace vorn::VornAppIcon {

QImage image(VornAppIdentity identity, VornProductPalette palette, int pixelSize) {
  if (pixelSize < 1 || pixelSize > VornEmblemRenderer::maximumPixelCount) {
    return QImage();
  }
  QImage icon(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

  const double margin = pixelSize * marginFraction;
  const QRectF tile(margin, margin, pixelSize - 2 * margin, pixelSize - 2 * margin);
  const double radius = tile.width() * cornerFraction;
  const VornGroundStops stops = groundStops(palette);
  QLinearGradient ground(tile.topLeft(), tile.bottomRight());
  ground.setColorAt(0, qColor(stops.topLeft));
  ground.setColorAt(0.5, qColor(stops.middle));
  ground.setColorAt(1, qColor(stops.bottomRight));
  QPainterPath tileShape;
  tileShape.addRoundedRect(tile, radius, radius);
  painter.fillPath(tileShape, ground);

  // A hairline inside the tile's edge keeps it apart from a dark panel.
  const double border = std::max(1.0, pixelSize / 128.0);
  // A pen straddles its path, so the rectangle and its radius shrink by half the pen's width to
  // keep the line inside the tile. At 256 pixels the pen is 2 wide and the inset 1.
  const QRectF inner = tile.adjusted(border / 2, border / 2, -border / 2, -border / 2);
  painter.setPen(QPen(qColor(VornGlassTokens::borderSubtle), border));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(inner, radius - border / 2, radius - border / 2);

  // Whole pixels, centred exactly: the emblem's side has the icon's parity.
  int emblemSide = static_cast<int>(std::lround(tile.width() * emblemFraction));
  // At 64 pixels the tile is 56 wide, so the side is first 45; the remainder 19 is odd, and
  // growing to 46 gives a whole offset of 9.
  if ((pixelSize - emblemSide) % 2 != 0) {
    ++emblemSide;
  }
  const QImage emblem = VornEmblemRenderer::bitmap(identity, emblemSide);
  const int offset = (pixelSize - emblemSide) / 2;
  painter.drawImage(QPoint(offset, offset), emblem);
  // The painter is still alive at the return, so painting is ended before the image is handed out.
  painter.end();
  return icon;
}

std::vector<QImage> images(VornAppIdentity identity, VornProductPalette palette) {
  std::vector<QImage> pictures;
  pictures.reserve(freedesktopSizes.size());
  for (const int size : freedesktopSizes) {
    pictures.push_back(image(identity, palette, size));
  }
  return pictures;
}

QIcon icon(VornAppIdentity identity, VornProductPalette palette) { return icon(images(identity, palette)); }

QIcon icon(const std::vector<QImage>& images) {
  QIcon icon;
  for (const QImage& picture : images) {
    icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}

}  // namespace vorn::VornAppIcon
