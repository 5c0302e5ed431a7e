/*
 * Turns the artwork's shapes and paints into QPainter calls and builds the paths they use. Fills
 * and strokes go through applyPaint, which chooses between painting and erasing, and each restores
 * the painter afterwards, so no pen, brush or composition mode leaks into the next part. The path
 * builders touch no painter and can be combined freely.
 */
#include "VornKit/Design/Emblems/VornEmblemCanvas.h"

#include <QPen>

#include <cmath>
#include <numbers>

namespace vorn {

QTransform VornEmblemCanvas::designTransform(double pixelSize) {
  // Qt's raster is y-down like the design space, so no flip is needed.
  const double scale = pixelSize * 0.88 / 60;
  // Each call acts before the ones above it, so a point is first moved to put (50, 50) at the
  // origin, then scaled, then centred. At 100 pixels the scale is about 1.467, and design 20 and
  // 80 land on 6 and 94.
  QTransform transform;
  transform.translate(pixelSize * 0.5, pixelSize * 0.5);
  transform.scale(scale, scale);
  transform.translate(-50, -50);
  return transform;
}

// Changes the painter's composition mode as well as the brush, so call it only between save and
// restore.
void VornEmblemCanvas::applyPaint(const VornFlatPaint& paint, QBrush& brush) {
  if (paint.isCutout()) {
    painter_.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    brush = QBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(paint.strength())));
  } else {
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    brush = QBrush(paint.paintColor());
  }
}

void VornEmblemCanvas::fill(const QPainterPath& shape, const VornFlatPaint& paint) {
  painter_.save();
  QBrush brush;
  applyPaint(paint, brush);
  // Copied because the fill rule is changed; the default odd-even rule would leave holes where
  // subpaths overlap.
  QPainterPath path = shape;
  path.setFillRule(Qt::WindingFill);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(brush);
  painter_.drawPath(path);
  painter_.restore();
}

void VornEmblemCanvas::stroke(const QPainterPath& shape, const VornFlatPaint& paint, double width) {
  painter_.save();
  QBrush brush;
  applyPaint(paint, brush);
  // The paint goes into the pen, and the brush is cleared so an open path isn't filled. The width
  // is in design units and scales with the painter.
  painter_.setPen(QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPath(shape);
  painter_.restore();
}

void VornEmblemCanvas::fillAndOutline(const QPainterPath& shape, const VornFlatPaint& fillPaint,
                                      const VornFlatPaint& outlinePaint, double width) {
  fill(shape, fillPaint);
  // The outline is centred on the edge: half its width covers the fill and half extends the shape
  // outward.
  stroke(shape, outlinePaint, width);
}

void VornEmblemCanvas::halo(const QPainterPath& outline, const VornEmblemTone& tone) {
  if (tone.isWhiteGlass) {
    fill(outline, VornFlatPaint::cutout(1));
  }
}

namespace emblem {

QPainterPath rect(double x, double y, double width, double height, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
  return path;
}

QPainterPath circle(double centreX, double centreY, double radius) {
  QPainterPath path;
  path.addEllipse(QPointF(centreX, centreY), radius, radius);
  return path;
}

QPainterPath ellipse(double x, double y, double width, double height) {
  QPainterPath path;
  path.addEllipse(QRectF(x, y, width, height));
  return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path = polyline(points);
  path.closeSubpath();
  return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      path.moveTo(point);
      first = false;
    } else {
      path.lineTo(point);
    }
  }
  return path;
}

QPainterPath line(QPointF from, QPointF to) { return polyline({from, to}); }

QPainterPath arc(QPointF centre, double radius, double startDegrees, double endDegrees) {
  double sweep = endDegrees - startDegrees;
  // For example, 300 to 20 gives -280, and adding one turn makes 80. Equal angles give an empty
  // sweep, not a full circle.
  if (sweep < 0) {
    // Through increasing angles: an end below the start lies one turn on.
    sweep += 360 * std::ceil(-sweep / 360);
  }
  // Qt counts angles the other way round (towards -y on a y-down device).
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath path;
  // Without this move, arcTo would first draw a line from the path's current position to the start
  // of the arc.
  path.arcMoveTo(box, -startDegrees);
  path.arcTo(box, -startDegrees, -sweep);
  return path;
}

QPointF pointAt(QPointF centre, double radius, double degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  return QPointF(centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians));
}

// Collects the shapes as subpaths and computes no outline. Overlapping shapes to be filled must
// run in the same direction, or their windings cancel and leave a hole.
QPainterPath united(std::initializer_list<QPainterPath> shapes) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const QPainterPath& shape : shapes) {
    path.addPath(shape);
  }
  return path;
}

}  // namespace emblem
}  // namespace vorn
