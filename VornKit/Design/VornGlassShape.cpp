#include "VornKit/Design/VornGlassShape.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace vorn::glassShape {

QPainterPath roundedRect(const QRectF& bounds, double radius) {
  QPainterPath path;
  const double limit = std::min(bounds.width(), bounds.height()) / 2;
  const double clamped = std::clamp(radius, 0.0, std::max(0.0, limit));
  path.addRoundedRect(bounds, clamped, clamped);
  return path;
}

QPainterPath capsule(const QRectF& bounds) { return roundedRect(bounds, bounds.height() / 2); }

void fillAndStrokeInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const QColor& stroke, double lineWidth) {
  const double outer = radius < 0 ? bounds.height() / 2 : radius;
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

}  // namespace vorn::glassShape
