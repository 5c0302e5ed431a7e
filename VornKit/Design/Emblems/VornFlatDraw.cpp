/*
 * Draws shapes with fixed coordinates in design space, taking the paint of each part from the
 * tone. The order of the fills matters, since a cut-out erases what the canvas already holds. The
 * whole shield is only returned as a path, so its caller decides how to paint it.
 */
#include "VornKit/Design/Emblems/VornFlatDraw.h"

namespace vorn::VornFlatDraw {

using namespace emblem;

void displayFrame(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
  canvas.fillAndOutline(rect(21, 25, 58, 39, 8.5), tone.soft(), tone.primary(), 3);
  canvas.fill(rect(38, 70, 24, 4.6, 2.3), tone.primaryAlpha(0.82));
}

void foldedSheet(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
  QPainterPath sheet(QPointF(33, 22));
  sheet.lineTo(56, 22);
  sheet.lineTo(73, 39);
  sheet.lineTo(73, 72);
  sheet.cubicTo(73, 75.3, 70.3, 78, 67, 78);
  sheet.lineTo(33, 78);
  sheet.cubicTo(29.7, 78, 27, 75.3, 27, 72);
  sheet.lineTo(27, 28);
  sheet.cubicTo(27, 24.7, 29.7, 22, 33, 22);
  sheet.closeSubpath();
  canvas.fill(sheet, tone.primary());

  // The flap shares the slanted edge from (56, 22) to (73, 39) and lies inside the sheet, so the
  // sheet must be filled first for the glass cut-out to have something to erase.
  QPainterPath fold(QPointF(56, 22));
  fold.lineTo(56, 34);
  fold.cubicTo(56, 36.8, 58.2, 39, 61, 39);
  fold.lineTo(73, 39);
  fold.closeSubpath();
  canvas.fill(fold, tone.either(VornFlatPaint::cutout(0.55), tone.accent()));
}

void splitShield(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
  QPainterPath left(QPointF(48.7, 23));
  left.lineTo(27, 31.4);
  left.cubicTo(27, 49.4, 33.8, 65.4, 48.7, 76);
  left.closeSubpath();
  canvas.fill(left, tone.primary());

  // Mirrors the left half about x = 50: 27 becomes 73 and 48.7 becomes 51.3.
  QPainterPath right(QPointF(51.3, 23));
  right.lineTo(73, 31.4);
  right.cubicTo(73, 49.4, 66.2, 65.4, 51.3, 76);
  right.closeSubpath();
  canvas.fill(right, tone.primaryAlpha(0.46));
}

QPainterPath shieldOutline() {
  QPainterPath shield(QPointF(50, 22.5));
  shield.lineTo(73, 31.2);
  shield.cubicTo(73, 49.6, 65.8, 65.8, 50, 76.5);
  shield.cubicTo(34.2, 65.8, 27, 49.6, 27, 31.2);
  shield.closeSubpath();
  return shield;
}

}  // namespace vorn::VornFlatDraw
