#pragma once
// The drawing context of the emblem artwork. Emblems are drawn in a
// 100-unit design square, centre (50, 50), y growing downward, the artwork
// inside about 20 to 80 on both axes; angles count from +x towards +y (90° is
// straight down) and arcs run from their start to their end angle through
// increasing angles. Every convention of that space is carried out here, so
// the artwork lists its shapes and paints exactly as designed.
//
// Every part is drawn in a saved painter state of its own: fills use the
// non-zero winding rule, strokes round caps and joins, a colour paint draws
// normally and a cut-out erases (destination-out with black at the cut-out's
// strength). Cut-outs erase whatever lies beneath on the painter's device, so
// an emblem is drawn on a layer of its own (the renderer's fresh transparent
// bitmap), where they erase only the emblem's earlier parts.

#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>

#include <initializer_list>

namespace vorn {

class VornEmblemCanvas {
 public:
  // Design space on a square bitmap `pixelSize` pixels wide: design point
  // (50, 50) at the centre, the box from 20 to 80 across 88 % of the width.
  static QTransform designTransform(double pixelSize);

  // `painter` is already in design space (designTransform).
  explicit VornEmblemCanvas(QPainter& painter) : painter_(painter) {}

  void fill(const QPainterPath& shape, const VornFlatPaint& paint);
  void stroke(const QPainterPath& shape, const VornFlatPaint& paint, double width);
  // The fill of a shape and then its outline, as "in `soft` with a `primary`
  // outline".
  void fillAndOutline(const QPainterPath& shape, const VornFlatPaint& fillPaint,
                      const VornFlatPaint& outlinePaint, double width);
  // Where a badge or a front card overlaps what lies behind it: white glass
  // first erases the slightly larger `outline` at full strength, so the badge
  // drawn next stands in a transparent rim; flat light draws the badge alone.
  void halo(const QPainterPath& outline, const VornEmblemTone& tone);
  // Runs `draw` translated to `pivot` and rotated by `degrees`, in a saved
  // state of its own: afterwards the painter is in design space again.
  template <typename Draw>
  void rotated(QPointF pivot, double degrees, Draw&& draw) {
    painter_.save();
    painter_.translate(pivot);
    painter_.rotate(degrees);
    draw();
    painter_.restore();
  }

 private:
  void applyPaint(const VornFlatPaint& paint, QBrush& brush);

  QPainter& painter_;
};

// The shapes of the artwork, in design units.
namespace emblem {

// A rounded rectangle: origin, size and one corner radius.
QPainterPath rect(double x, double y, double width, double height, double radius);
// A circle: centre and radius.
QPainterPath circle(double centreX, double centreY, double radius);
// An ellipse inscribed in a box.
QPainterPath ellipse(double x, double y, double width, double height);
// A closed polygon.
QPainterPath polygon(std::initializer_list<QPointF> points);
// An open polyline, to be stroked.
QPainterPath polyline(std::initializer_list<QPointF> points);
QPainterPath line(QPointF from, QPointF to);
// A circular arc from `startDegrees` to `endDegrees` through increasing
// angles, to be stroked.
QPainterPath arc(QPointF centre, double radius, double startDegrees, double endDegrees);
// The point at `degrees` on the circle around `centre`.
QPointF pointAt(QPointF centre, double radius, double degrees);
// Several shapes as one, painted together (overlaps painted once).
QPainterPath united(std::initializer_list<QPainterPath> shapes);

}  // namespace emblem
}  // namespace vorn
