#pragma once
// Drawing helpers shared by the glass components: a rounded rectangle (or a
// capsule) filled with one colour and outlined by a stroke that lies wholly
// inside its edge, as every glass surface of the theme is drawn.

#include "VornKit/Design/VornGlassTokens.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vorn::glassShape {

QPainterPath roundedRect(const QRectF& bounds, double radius);
// A rounded rectangle whose radius is half its height.
QPainterPath capsule(const QRectF& bounds);

// Fills the shape and strokes it inside its edge with `lineWidth`: the
// stroke's centre runs half a line width in. `radius` negative means capsule.
void fillAndStrokeInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const QColor& stroke, double lineWidth = 1.0);

inline constexpr double capsuleRadius = -1;

}  // namespace vorn::glassShape
