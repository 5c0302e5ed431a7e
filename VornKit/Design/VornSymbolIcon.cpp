/*
 * Draws named symbols in a single tint, taking them from the desktop's icon theme where it has a
 * usable one and from vector paths built here otherwise. A table pairs each symbol with a theme
 * icon name or with none. A pixmap request looks the name up there, tries Qt's pixmap cache, then
 * recolours the theme's picture or fills the drawn path, and stores the result. The paths come
 * from a chain of functions that compare the name and pass on what they do not know, ending in an
 * empty path, which draws nothing.
 */
#include "VornKit/Design/VornSymbolIcon.h"

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmapCache>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace vorn::VornSymbolIcon {
namespace {

// The drawn forms are designed in a 16 x 16 box; outlines are 1.5 units wide.
constexpr double box = 16;
// This is the default width for stroked; a branch that needs a finer or bolder line passes its own
// width, in the same units.
constexpr double line = 1.5;

// Turns a line into the closed area that a pen of this width would cover. The forms are later
// filled without a pen, so a line that skips this step would not show as one. Round caps reach
// half the width past both ends: a line from 2 to 14 drawn 1.6 wide covers 1.2 to 14.8, which must
// be allowed for near the edge of the box.
QPainterPath stroked(const QPainterPath& path, double width = line) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(path).simplified();
}

// The path helpers are the emblems' own.
using emblem::circle;
using emblem::polyline;

// The radius is in box units and the same on both axes, so corners stay circular on oblong
// rectangles. With r at half the height the ends become half circles, as for the 4.4 high links
// with radius 2.2.
QPainterPath roundedRect(double x, double y, double w, double h, double r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

// Returns the bare tick line, not an area, so that callers can choose the stroke width after
// resizing it. The offset is applied after the scale and is not scaled itself: with 0.8 and {1.6,
// 1.4} the first point (4.5, 8.2) goes to (5.2, 7.96).
QPainterPath checkStroke(double scale = 1, QPointF offset = {}) {
  QPainterPath path = polyline({{4.5, 8.2}, {7, 10.7}, {11.5, 5.5}});
  return QTransform().translate(offset.x(), offset.y()).scale(scale, scale).map(path);
}

// Here bottom is the centre of the dot, not the lowest point of the mark. The stem ends 2.2 above
// it; less 0.8 for the round cap and 0.95 for the dot, 0.45 stays open between them at whatever
// height. Keep bottom more than 2.2 below top, or the stem turns back on itself.
QPainterPath exclamation(double cx, double top, double bottom) {
  QPainterPath path = stroked(polyline({{cx, top}, {cx, bottom - 2.2}}), 1.6);
  path.addEllipse(QPointF(cx, bottom), 0.95, 0.95);
  return path;
}

QPainterPath bubble(double x, double y, double w, double h, bool tailLeft) {
  QPainterPath path = roundedRect(x, y, w, h, 2.2);
  QPainterPath tail = tailLeft ? polyline({{x + 1.5, y + h - 1}, {x + 0.5, y + h + 2.2}, {x + 4.2, y + h - 0.2}})
                               : polyline({{x + w - 1.5, y + h - 1}, {x + w - 0.5, y + h + 2.2},
                                           {x + w - 4.2, y + h - 0.2}});
  tail.closeSubpath();
  return path.united(tail);
}

// Angles follow Qt: zero is at three o'clock, positive sweeps run counter-clockwise on screen and
// negative ones clockwise. The path must first be moved to the arc's start, because arcTo joins
// the current position to the arc and would otherwise draw a line from the origin. The result is
// open until a caller strokes or closes it.
QPainterPath arcPath(double cx, double cy, double r, double startDegrees, double sweepDegrees) {
  QPainterPath path;
  const QRectF rect(cx - r, cy - r, 2 * r, 2 * r);
  path.arcMoveTo(rect, startDegrees);
  path.arcTo(rect, startDegrees, sweepDegrees);
  return path;
}

// The symbols the engines' tables name (developer artefacts, the smart
// clusters) and the other symbols of the set that no theme draws as named.
QPainterPath catalogueShape(std::string_view name);
// Declared ahead of its definition because the returned-box symbol in aiAndFeedbackShape cuts its
// arrow out of this form.
QPainterPath shippingBox();

// The symbols of the performance panel and its maintenance chores.
QPainterPath performanceShape(std::string_view name) {
  if (name == "memorychip.fill") {
    QPainterPath chip = roundedRect(2, 4, 12, 8, 1.2);
    // The same four positions serve both edges. The pins end at y 4 and start again at y 12,
    // exactly on the chip's edges, so a change of the chip's height must move them too.
    for (const double at : {4.0, 6.7, 9.3, 12.0}) {
      chip.addPath(stroked(polyline({{at, 1.4}, {at, 4}}), 1.1));
      chip.addPath(stroked(polyline({{at, 12}, {at, 14.6}}), 1.1));
    }
    return chip.simplified();
  }
  if (name == "wrench.and.screwdriver.fill") {
    QPainterPath tools = stroked(polyline({{3, 13}, {10, 6}}), 2.2);
    // The wrench's jaw is an arc of 250 degrees, from 200 round to 90. The remaining 110 degrees
    // at the upper left stay open as its mouth.
    tools = tools.united(stroked(arcPath(11.6, 4.4, 2.6, 200, 250), 1.8));
    tools = tools.united(stroked(polyline({{4, 3}, {13, 12}}), 1.6));
    return tools.united(roundedRect(11.2, 10.8, 3.6, 3.6, 0.8));
  }
  if (name == "clock.arrow.2.circlepath") {
    // Two arcs of 140 degrees, 40 to 180 and 220 to 360, leave two gaps of 40 degrees. The round
    // caps narrow the gaps a little, so a shorter gap could close at small sizes.
    QPainterPath arcs = stroked(arcPath(8, 8, 6.2, 40, 140), 1.4);
    arcs.addPath(stroked(arcPath(8, 8, 6.2, 220, 140), 1.4));
    QPainterPath hands = polyline({{8, 5}, {8, 8.4}, {10.4, 9.6}});
    return arcs.united(stroked(hands, 1.3));
  }
  if (name == "scissors") {
    QPainterPath blades = stroked(polyline({{4.6, 10.4}, {13.6, 2}}), 1.4);
    blades.addPath(stroked(polyline({{11.4, 10.4}, {2.4, 2}}), 1.4));
    // The handles are rings: the circle is stroked, not filled, so the background shows through
    // them.
    blades.addPath(stroked(circle(4, 12.2, 2.2), 1.3));
    blades.addPath(stroked(circle(12, 12.2, 2.2), 1.3));
    return blades.simplified();
  }
  if (name == "externaldrive.badge.timemachine") {
    QPainterPath drive = stroked(roundedRect(1, 5, 11, 7, 1.6), 1.2);
    drive.addEllipse(QPointF(9.4, 8.5), 0.9, 0.9);
    drive.addPath(stroked(arcPath(12, 4.6, 3.2, 90, 300), 1.1));
    return drive.simplified();
  }
  if (name == "bolt.shield.fill" || name == "network.badge.shield.half.filled") {
    // Both symbols share this outline and differ only in what happens inside it: one has a bolt
    // cut out, the other keeps its right half filled.
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.2);
    shield.quadTo(14, 11.5, 8, 15);
    shield.quadTo(2, 11.5, 2, 3.2);
    shield.closeSubpath();
    if (name == "bolt.shield.fill") {
      QPainterPath bolt = polyline({{8.8, 3.6}, {5.6, 8.8}, {7.8, 8.8}, {7, 12.4}, {10.4, 7.2}, {8.2, 7.2}});
      bolt.closeSubpath();
      return shield.subtracted(bolt);
    }
    // This rectangle covers x 8 to 16. Intersecting the shield with it keeps the right half solid,
    // while the stroked outline alone marks the left.
    QPainterPath rect;
    rect.addRect(QRectF(8, 0, 8, 16));
    return stroked(shield, 1.2).united(shield.intersected(rect));
  }
  if (name == "arrow.triangle.2.circlepath.doc.on.clipboard") {
    QPainterPath board = stroked(roundedRect(2.4, 2.6, 11.2, 12.6, 1.6), 1.2);
    board.addPath(roundedRect(5.4, 1, 5.2, 3.2, 1));
    board.addPath(stroked(arcPath(8, 9.4, 3, 20, 140), 1.2));
    board.addPath(stroked(arcPath(8, 9.4, 3, 200, 140), 1.2));
    return board.simplified();
  }
  if (name == "eye.trianglebadge.exclamationmark") {
    QPainterPath eye;
    // A quadratic curve goes only half way to its control point: with ends at y 7 and the control
    // at y 1 the lid peaks at y 4. The eye thus spans 4 to 10, which leaves the lower right for
    // the badge.
    eye.moveTo(1, 7);
    eye.quadTo(7, 1, 13, 7);
    eye.quadTo(7, 13, 1, 7);
    eye.closeSubpath();
    QPainterPath result = stroked(eye, 1.2).united(circle(7, 7, 1.8));
    QPainterPath badge = polyline({{12, 8}, {15.6, 15}, {8.4, 15}});
    badge.closeSubpath();
    // Stroking the badge 2.2 wide and cutting that from the eye clears 1.1 units around the
    // triangle. The cut must come before the badge is united, or it would eat into the badge's own
    // edge.
    result = result.subtracted(stroked(badge, 2.2));
    QPainterPath mark = stroked(polyline({{12, 10.2}, {12, 12.6}}), 1.1);
    mark.addEllipse(QPointF(12, 13.8), 0.55, 0.55);
    return result.united(badge.subtracted(mark));
  }
  if (name == "textformat.abc") {
    // The letters are strokes rather than text, so the result does not depend on which fonts are
    // installed.
    QPainterPath letters = stroked(polyline({{1, 12}, {3.2, 4}, {5.4, 12}}), 1.3);
    letters.addPath(stroked(polyline({{1.8, 9.4}, {4.6, 9.4}}), 1.2));
    letters.addPath(stroked(polyline({{7, 4}, {7, 12}}), 1.3));
    letters.addPath(stroked(circle(8.8, 10, 2), 1.2));
    letters.addPath(stroked(arcPath(13.2, 10, 2, 50, 260), 1.2));
    return letters.simplified();
  }
  if (name == "magnifyingglass.circle.fill") {
    QPainterPath disc = circle(8, 8, 7.2);
    // The lens is a cut-out in the disc: ring and handle are subtracted as one area, and the disc
    // shows again inside the ring.
    QPainterPath glass = stroked(circle(7.2, 7.2, 2.8), 1.3);
    glass.addPath(stroked(polyline({{9.2, 9.2}, {11.6, 11.6}}), 1.5));
    return disc.subtracted(glass);
  }
  if (name == "iphone.slash") {
    QPainterPath phone = stroked(roundedRect(4, 1, 8, 14, 1.8), 1.2);
    phone.addPath(stroked(polyline({{7, 2.8}, {9, 2.8}}), 1));
    const QPainterPath slash = polyline({{1.6, 1.6}, {14.4, 14.4}});
    // The slash is used twice: 3 wide to clear the phone's lines, then 1.3 wide as the visible
    // bar. That leaves 0.85 of empty space on each side, which keeps bar and phone apart when both
    // have the same tint.
    return phone.subtracted(stroked(slash, 3)).united(stroked(slash, 1.3));
  }
  if (name == "trash.slash.fill") {
    // The body is closed here because it is filled; the lid and the handle are added as filled
    // bars above it.
    QPainterPath bin = polyline({{3.4, 4.6}, {4.4, 14.6}, {11.6, 14.6}, {12.6, 4.6}});
    bin.closeSubpath();
    bin.addPath(roundedRect(1.8, 2.8, 12.4, 1.6, 0.6));
    bin.addPath(roundedRect(6, 1.2, 4, 1.8, 0.6));
    const QPainterPath slash = polyline({{1.4, 1.4}, {14.6, 14.6}});
    return bin.simplified().subtracted(stroked(slash, 3.2)).united(stroked(slash, 1.4));
  }
  return catalogueShape(name);
}

// The symbols of the AI settings and the feedback composer.
QPainterPath aiAndFeedbackShape(std::string_view name) {
  if (name == "cpu") {
    QPainterPath chip = roundedRect(3.5, 3.5, 9, 9, 1.6);
    // One pass adds a pin on each of the four sides, so three positions give twelve pins. They
    // stay bare lines here and are stroked together with the chip's outline, which gives both the
    // same 1.2 width.
    for (const double at : {6.0, 8.0, 10.0}) {
      chip.addPath(polyline({{at, 0.8}, {at, 3.5}}));
      chip.addPath(polyline({{at, 12.5}, {at, 15.2}}));
      chip.addPath(polyline({{0.8, at}, {3.5, at}}));
      chip.addPath(polyline({{12.5, at}, {15.2, at}}));
    }
    return stroked(chip, 1.2).united(roundedRect(6, 6, 4, 4, 0.8));
  }
  if (name == "desktopcomputer") {
    QPainterPath screen = roundedRect(1, 1.6, 14, 9.6, 1.4);
    QPainterPath result = stroked(screen, 1.3);
    result.addPath(roundedRect(6.8, 11.2, 2.4, 2.4, 0.2));
    result.addPath(roundedRect(4.2, 13.4, 7.6, 1.4, 0.7));
    return result.simplified();
  }
  if (name == "info.circle.fill") {
    // The reverse of the exclamation helper, with the dot above the stem: the dot ends at 5.85 and
    // the stem's cap begins at 6.4, so 0.55 stays open between them.
    QPainterPath mark = stroked(polyline({{8, 7.2}, {8, 11.6}}), 1.6);
    mark.addEllipse(QPointF(8, 4.9), 0.95, 0.95);
    return circle(8, 8, 7.2).subtracted(mark.simplified());
  }
  if (name == "info.circle") {
    // The same mark as in the filled form, but here it is added to a ring instead of being cut
    // from a disc.
    QPainterPath ring = stroked(circle(8, 8, 6.6), 1.3);
    ring.addPath(stroked(polyline({{8, 7.2}, {8, 11.6}}), 1.6));
    ring.addEllipse(QPointF(8, 4.9), 0.95, 0.95);
    return ring.simplified();
  }
  if (name == "arrow.triangle.2.circlepath") {
    // The arcs run 30 to 180 and 210 to 360 degrees, counter-clockwise. Each head belongs at the
    // end of its arc: at 180 degrees, near (2.4, 8), the motion is downward, and at 360, near
    // (13.6, 8), it is upward, so the heads point that way.
    QPainterPath arcs = stroked(arcPath(8, 8, 5.6, 30, 150), 1.5);
    arcs.addPath(stroked(arcPath(8, 8, 5.6, 210, 150), 1.5));
    QPainterPath top = polyline({{0.4, 6.4}, {4.6, 6.4}, {2.5, 9.6}});
    top.closeSubpath();
    QPainterPath bottom = polyline({{15.6, 9.6}, {11.4, 9.6}, {13.5, 6.4}});
    bottom.closeSubpath();
    return arcs.united(top).united(bottom);
  }
  if (name == "doc.on.clipboard") {
    QPainterPath board = stroked(roundedRect(2.4, 2.6, 11.2, 12.6, 1.6), 1.2);
    board.addPath(roundedRect(5.4, 1, 5.2, 3.2, 1));
    board.addPath(stroked(polyline({{5.2, 8}, {10.8, 8}}), 1.1));
    board.addPath(stroked(polyline({{5.2, 10.8}, {9, 10.8}}), 1.1));
    return board.simplified();
  }
  if (name == "plus.circle") {
    QPainterPath ring = stroked(circle(8, 8, 6.6), 1.3);
    QPainterPath plus = polyline({{8, 4.6}, {8, 11.4}});
    plus.addPath(polyline({{4.6, 8}, {11.4, 8}}));
    return ring.united(stroked(plus, 1.5));
  }
  if (name == "plus.circle.fill") {
    // Both arms are put in one path and stroked in one call, so the crossing is merged before it
    // is cut from the disc.
    QPainterPath plus = polyline({{8, 4.4}, {8, 11.6}});
    plus.addPath(polyline({{4.4, 8}, {11.6, 8}}));
    return circle(8, 8, 7.2).subtracted(stroked(plus, 1.6));
  }
  if (name == "safari") {
    QPainterPath ring = stroked(circle(8, 8, 6.8), 1.2);
    // The needle is a thin diamond through the centre, its long axis from the upper right to the
    // lower left.
    QPainterPath needle = polyline({{11.6, 4.4}, {9.2, 9.2}, {4.4, 11.6}, {6.8, 6.8}});
    needle.closeSubpath();
    return ring.united(needle);
  }
  if (name == "eye.slash") {
    QPainterPath lid;
    lid.moveTo(0.8, 8);
    lid.quadTo(8, -0.4, 15.2, 8);
    lid.quadTo(8, 16.4, 0.8, 8);
    lid.closeSubpath();
    QPainterPath eye = stroked(lid, 1.2).united(circle(8, 8, 2.4));
    const QPainterPath slash = stroked(polyline({{2.2, 1.6}, {13.8, 14.4}}), 1.4);
    return eye.subtracted(stroked(polyline({{2.2, 1.6}, {13.8, 14.4}}), 3.2)).united(slash);
  }
  if (name == "arrow.up.arrow.down") {
    QPainterPath arrows = polyline({{5, 14}, {5, 2.4}});
    arrows.addPath(polyline({{2, 5.4}, {5, 2.4}, {8, 5.4}}));
    arrows.addPath(polyline({{11, 2}, {11, 13.6}}));
    arrows.addPath(polyline({{8, 10.6}, {11, 13.6}, {14, 10.6}}));
    return stroked(arrows, 1.4);
  }
  if (name == "shippingbox.and.arrow.backward.fill") {
    // The arrow is cut out of the box, so it appears in the colour behind the icon and not in the
    // tint.
    QPainterPath arrow = polyline({{11.4, 10.6}, {5.2, 10.6}});
    arrow.addPath(polyline({{7.4, 8.4}, {5.2, 10.6}, {7.4, 12.8}}));
    return shippingBox().subtracted(stroked(arrow, 1.4));
  }
  if (name == "trash.slash") {
    QPainterPath bin = polyline({{3.4, 4.6}, {4.4, 14.6}, {11.6, 14.6}, {12.6, 4.6}});
    bin.addPath(polyline({{1.8, 3.6}, {14.2, 3.6}}));
    bin.addPath(polyline({{6, 3.4}, {6, 1.6}, {10, 1.6}, {10, 3.4}}));
    const QPainterPath slash = stroked(polyline({{1.4, 1.4}, {14.6, 14.6}}), 1.4);
    return stroked(bin, 1.2).subtracted(stroked(polyline({{1.4, 1.4}, {14.6, 14.6}}), 3.2)).united(slash);
  }
  if (name == "lock.open.trianglebadge.exclamationmark.fill") {
    QPainterPath lock = roundedRect(1, 7, 9.4, 7.6, 1.4);
    // Only the left leg of the shackle reaches the body. The arc goes clockwise over the top from
    // (3, 4.4) to (8.2, 4.4) and stops there, above the body's edge at y 7; that missing right leg
    // is what makes the lock look open.
    lock = lock.united(stroked(polyline({{3, 7}, {3, 4.4}}), 1.4));
    lock = lock.united(stroked(arcPath(5.6, 4.4, 2.6, 180, -180), 1.4));
    QPainterPath badge = polyline({{11.6, 6.6}, {15.6, 14.6}, {7.6, 14.6}});
    badge.closeSubpath();
    // The badge's own edge stroked 2.4 wide gives a margin of 1.2 units, cut from the lock before
    // the badge is added.
    const QPainterPath gap = stroked(badge, 2.4);
    QPainterPath mark = stroked(polyline({{11.6, 9.2}, {11.6, 12}}), 1.2);
    mark.addEllipse(QPointF(11.6, 13.4), 0.6, 0.6);
    return lock.subtracted(gap).united(badge.subtracted(mark));
  }
  if (name == "eye.slash.fill") {
    QPainterPath eye;
    eye.moveTo(1, 8);
    eye.quadTo(8, 1, 15, 8);
    eye.quadTo(8, 15, 1, 8);
    eye.closeSubpath();
    // The pupil is a hole here because the eye itself is solid. The lids peak at y 4.5 and 11.5,
    // so a hole of radius 2.6 leaves a rim of about 0.9 above and below.
    eye = eye.subtracted(circle(8, 8, 2.6));
    const QPainterPath slash = polyline({{2.2, 1.8}, {13.8, 14.2}});
    return eye.subtracted(stroked(slash, 3.2)).united(stroked(slash, 1.4));
  }
  if (name == "externaldrive.fill") {
    QPainterPath drive = roundedRect(1, 5, 14, 7, 2);
    drive = drive.subtracted(circle(11.6, 8.5, 1.1));
    return drive.united(stroked(polyline({{3, 13.6}, {13, 13.6}}), 1.1));
  }
  return performanceShape(name);
}

// The junk and protection panels' symbols, drawn after the others.
QPainterPath panelShape(std::string_view name);

// Entry point for the drawn forms: returns the filled area of a symbol in box units, or an empty
// path for an unknown name. The first matching branch wins, so where a new branch stands matters
// if a name occurs twice. The result carries no colour and still has to be scaled.
QPainterPath shape(std::string_view name) {
  if (name == "exclamationmark.triangle.fill") {
    QPainterPath triangle = polyline({{8, 1.2}, {15.2, 14.3}, {0.8, 14.3}});
    triangle.closeSubpath();
    // Uniting the triangle with its own outline rounds the corners and grows it by 0.6 on each
    // side: the base at 14.3 then reaches 14.9, and the lower corners stretch from about 0.2 to
    // 15.8, still inside the box.
    triangle = stroked(triangle, 1.2).united(triangle);
    return triangle.subtracted(exclamation(8, 5.4, 11.8));
  }
  if (name == "checkmark.circle.fill") {
    // Subtracting the tick leaves it transparent, so the filled circle symbols show their mark in
    // the colour of whatever lies behind the icon.
    return circle(8, 8, 7.3).subtracted(stroked(checkStroke(), 1.7));
  }
  if (name == "xmark.circle.fill") {
    QPainterPath cross = polyline({{5.2, 5.2}, {10.8, 10.8}});
    cross.addPath(polyline({{10.8, 5.2}, {5.2, 10.8}}));
    return circle(8, 8, 7.3).subtracted(stroked(cross, 1.7));
  }
  if (name == "checkmark") {
    // On its own the tick is enlarged by 1.2 and shifted back to fill the box better: its ends
    // move from (4.5, 8.2) and (11.5, 5.5) to (3.9, 9.04) and (12.3, 5.8). It is stroked after the
    // mapping, so the 1.8 width is not enlarged with it.
    return stroked(QTransform().translate(-1.5, -0.8).scale(1.2, 1.2).map(checkStroke()), 1.8);
  }
  if (name == "globe") {
    QPainterPath outline = circle(8, 8, 6.6);
    QPainterPath meridian;
    meridian.addEllipse(QPointF(8, 8), 2.8, 6.6);
    outline.addPath(meridian);
    outline.addPath(polyline({{1.4, 8}, {14.6, 8}}));
    // At y 4.6 the outer circle runs from about 2.34 to 13.66. The line stops slightly inside, at
    // 2.6 and 13.4, and its round caps join it to the ring without sticking out.
    outline.addPath(polyline({{2.6, 4.6}, {13.4, 4.6}}));
    outline.addPath(polyline({{2.6, 11.4}, {13.4, 11.4}}));
    return stroked(outline, 1.2);
  }
  if (name == "tag.fill") {
    QPainterPath tag = polyline({{1.5, 2.5}, {8.2, 2.5}, {14.8, 9.1}, {9.1, 14.8}, {1.5, 7.2}});
    tag.closeSubpath();
    return tag.subtracted(circle(5, 6, 1.4));
  }
  if (name == "clock.arrow.circlepath") {
    // The arc goes clockwise for 330 degrees from 200, which leaves 30 degrees open at the lower
    // left. The head sits near the arc's start and points down, so the symbol reads as turning
    // counter-clockwise although the path is laid the other way.
    QPainterPath path = arcPath(8.5, 8, 6, 200, -330);
    path.addPath(polyline({{8.5, 4.6}, {8.5, 8}, {11, 9.6}}));
    QPainterPath result = stroked(path, 1.3);
    QPainterPath head = polyline({{0.6, 6.2}, {4.6, 6.2}, {2.6, 9.4}});
    head.closeSubpath();
    return result.united(head);
  }
  if (name == "doc.text.magnifyingglass") {
    QPainterPath doc = roundedRect(2.5, 1.2, 9, 13, 1.6);
    doc.addPath(polyline({{4.8, 4.6}, {9.2, 4.6}}));
    doc.addPath(polyline({{4.8, 7.2}, {7.4, 7.2}}));
    QPainterPath result = stroked(doc, 1.2);
    QPainterPath lens = circle(11, 10.6, 2.5);
    lens.addPath(polyline({{12.9, 12.5}, {15, 14.6}}));
    return result.united(stroked(lens, 1.4));
  }
  if (name == "arrow.clockwise") {
    // The arc covers 300 degrees clockwise from 120 and leaves the upper left open. Its head lies
    // over the start, with the tip to the right at (9, 3). The mirrored symbol in panelShape is
    // made from this one and follows its changes.
    QPainterPath result = stroked(arcPath(8, 8.6, 5.6, 120, -300), 1.6);
    QPainterPath head = polyline({{4.4, 0.8}, {9.0, 3.0}, {4.8, 6.0}});
    head.closeSubpath();
    return result.united(head);
  }
  if (name == "doc.on.doc") {
    QPainterPath back = roundedRect(5.2, 1.2, 9, 10.5, 1.6);
    QPainterPath front = roundedRect(1.8, 4.4, 9, 10.5, 1.6);
    // The front sheet is first subtracted as a solid area, which removes the back sheet's lines
    // where they would run behind it, and only then is its outline added.
    return stroked(back, 1.2).subtracted(front).united(stroked(front, 1.2));
  }
  if (name == "folder") {
    QPainterPath folder = polyline({{1.2, 3}, {6, 3}, {7.6, 4.8}, {14.8, 4.8}, {14.8, 13.4}, {1.2, 13.4}});
    folder.closeSubpath();
    folder.addPath(polyline({{1.2, 6.8}, {14.8, 6.8}}));
    return stroked(folder, 1.2);
  }
  if (name == "trash") {
    QPainterPath bin = polyline({{3.4, 4.6}, {4.4, 14.6}, {11.6, 14.6}, {12.6, 4.6}});
    bin.addPath(polyline({{1.8, 3.6}, {14.2, 3.6}}));
    bin.addPath(polyline({{6, 3.4}, {6, 1.6}, {10, 1.6}, {10, 3.4}}));
    bin.addPath(polyline({{6.6, 6.6}, {6.8, 12.4}}));
    bin.addPath(polyline({{9.4, 6.6}, {9.2, 12.4}}));
    return stroked(bin, 1.2);
  }
  if (name == "bubble.left.and.exclamationmark.bubble.right") {
    QPainterPath left = bubble(0.8, 1.2, 8.8, 6.4, true);
    QPainterPath right = bubble(5.6, 6.6, 9.6, 6.6, false);
    // The left bubble is an outline and the right one solid, so that the mark can be cut from the
    // right. Taking the right area out first keeps the left bubble's lines from running through
    // the place where the mark is cut.
    QPainterPath result = stroked(left, 1.1).subtracted(right).united(right);
    return result.subtracted(exclamation(10.4, 7.9, 11.1));
  }
  if (name == "bubble.left.and.bubble.right.fill") {
    QPainterPath left = bubble(0.8, 1.2, 8.8, 6.4, true);
    QPainterPath right = bubble(5.6, 6.6, 9.6, 6.6, false);
    // The right bubble's outline, 2.2 wide, takes 1.1 units from the left bubble around the
    // overlap. Without that gap the two solid bubbles would merge into one blob.
    return left.subtracted(stroked(right, 2.2)).united(right);
  }
  if (name == "ladybug.fill") {
    QPainterPath body;
    body.addEllipse(QPointF(8, 9.4), 5.6, 5.6);
    body = body.united(circle(8, 3.2, 2.2));
    // The line down the back and the two spots are holes. The spots are placed unevenly on purpose
    // of the layout: one at the upper left, one at the lower right.
    return body.subtracted(stroked(polyline({{8, 4.6}, {8, 15}}), 1)).subtracted(circle(5.6, 9, 1)).subtracted(
        circle(10.4, 11.4, 1));
  }
  if (name == "sparkles") {
    // A four-pointed star: tips at distance r on the axes, with inner corners 0.26 r away from the
    // centre on both axes between them. For r 5.8 the inner corners lie about 1.5 off centre; a
    // larger factor makes a plumper star.
    auto star = [](double cx, double cy, double r) {
      QPainterPath path = polyline({{cx, cy - r}, {cx + r * 0.26, cy - r * 0.26}, {cx + r, cy},
                                    {cx + r * 0.26, cy + r * 0.26}, {cx, cy + r}, {cx - r * 0.26, cy + r * 0.26},
                                    {cx - r, cy}, {cx - r * 0.26, cy - r * 0.26}});
      path.closeSubpath();
      return path;
    };
    return star(6.4, 9.4, 5.8).united(star(12.6, 3.6, 2.8));
  }
  if (name == "lightbulb.fill") {
    QPainterPath bulb = circle(8, 6.4, 5);
    bulb = bulb.united(roundedRect(5.4, 9.2, 5.2, 3.2, 0.8));
    // The base starts at 13.2, below the neck's end at 12.4, so the parts do not overlap and can
    // be added without being united.
    bulb.addPath(roundedRect(6, 13.2, 4, 1.8, 0.9));
    return bulb;
  }
  if (name == "chevron.down") {
    return stroked(polyline({{3.2, 5.8}, {8, 10.6}, {12.8, 5.8}}), 2);
  }
  if (name == "chevron.right") {
    return stroked(polyline({{5.8, 3.2}, {10.6, 8}, {5.8, 12.8}}), 2);
  }
  if (name == "exclamationmark.octagon.fill") {
    // The corners of the 14 unit square are cut by 4.2 on both axes, which leaves straight sides
    // of 5.6 and slanted ones of about 5.9, close to a regular octagon.
    QPainterPath octagon = polyline({{5.2, 1}, {10.8, 1}, {15, 5.2}, {15, 10.8}, {10.8, 15}, {5.2, 15}, {1, 10.8},
                                     {1, 5.2}});
    octagon.closeSubpath();
    return octagon.subtracted(exclamation(8, 4.2, 11.6));
  }
  if (name == "gauge.with.dots.needle.33percent") {
    // The dial starts at 200 degrees and runs clockwise over the top to minus 20, so it ends a
    // little below the centre's height on both sides and stays open at the bottom.
    QPainterPath dial = stroked(arcPath(8, 9.5, 6.4, 200, -220), 1.5);
    dial.addPath(circle(8, 9.5, 1.5));
    dial = dial.united(stroked(polyline({{8, 9.5}, {4.6, 5.6}}), 1.5));
    for (const QPointF dot : {QPointF(4.4, 11.6), QPointF(8, 5.2), QPointF(11.6, 11.6)}) {
      dial = dial.united(circle(dot.x(), dot.y(), 0.8));
    }
    return dial;
  }
  if (name == "link.badge.plus") {
    // The links overlap between x 5.2 and 8 and are stroked as they stand, so both outlines stay
    // visible where they cross and read as a chain.
    QPainterPath links = roundedRect(0.8, 5.2, 7.2, 4.4, 2.2);
    links.addPath(roundedRect(5.2, 5.2, 7.2, 4.4, 2.2));
    QPainterPath result = stroked(links, 1.4);
    QPainterPath plus = polyline({{13, 9.8}, {13, 15}});
    plus.addPath(polyline({{10.4, 12.4}, {15.6, 12.4}}));
    return result.united(stroked(plus, 1.5));
  }
  if (name == "qrcode") {
    QPainterPath code;
    // Three corners get a framed square and the fourth is left to the loose cells below. The inner
    // square is centred by its numbers: 1.8 + 1.4 + 1.8 makes the frame's 5 units. For the corner
    // (10, 1) it covers 11.8 to 13.2 across and 2.8 to 4.2 down.
    for (const QPointF corner : {QPointF(1, 1), QPointF(10, 1), QPointF(1, 10)}) {
      QPainterPath frame = roundedRect(corner.x(), corner.y(), 5, 5, 0.8);
      code.addPath(stroked(frame, 1.3));
      code.addRect(QRectF(corner.x() + 1.8, corner.y() + 1.8, 1.4, 1.4));
    }
    for (const QPointF cell : {QPointF(10, 10), QPointF(13, 10), QPointF(11.5, 12.5), QPointF(10, 14), QPointF(13.5, 14),
                               QPointF(7.2, 7.2), QPointF(7.2, 12)}) {
      code.addRect(QRectF(cell.x(), cell.y(), 1.8, 1.8));
    }
    return code.simplified();
  }
  if (name == "key.fill") {
    QPainterPath key = circle(5, 8, 4.2);
    key = key.united(roundedRect(7.5, 7, 7.5, 2.2, 0.6));
    // The lambda runs at once and only serves to build both teeth inside the expression. They
    // begin at y 8.5, inside the shaft that ends at 9.2, so uniting leaves no seam.
    key = key.united(QPainterPath([] {
      QPainterPath tooth;
      tooth.addRect(QRectF(11.5, 8.5, 1.6, 3));
      tooth.addRect(QRectF(13.4, 8.5, 1.6, 2.2));
      return tooth;
    }()));
    return key.subtracted(circle(4, 8, 1.3));
  }
  // The workspace window's symbols: simple drawn forms for where the icon
  // theme has none.
  if (name == "wand.and.stars") {
    QPainterPath result = stroked(polyline({{2, 14}, {10.5, 5.5}}), 2.2);
    // Shaped like the star of the sparkles but with a factor of 0.3, as these stars are smaller
    // and thinner arms would fade sooner.
    auto star = [](double cx, double cy, double r) {
      QPainterPath path = polyline({{cx, cy - r}, {cx + r * 0.3, cy - r * 0.3}, {cx + r, cy},
                                    {cx + r * 0.3, cy + r * 0.3}, {cx, cy + r}, {cx - r * 0.3, cy + r * 0.3},
                                    {cx - r, cy}, {cx - r * 0.3, cy - r * 0.3}});
      path.closeSubpath();
      return path;
    };
    return result.united(star(12.6, 3.2, 2.6)).united(star(5, 3.4, 1.8)).united(star(13.2, 10.4, 1.8));
  }
  if (name == "hammer.fill") {
    QPainterPath head = roundedRect(2, 2, 11, 4.4, 1);
    // The handle starts at y 6, inside the head that ends at 6.4, so the two join into one area.
    return head.united(roundedRect(6.6, 6, 2.8, 9, 1));
  }
  if (name == "chart.pie.fill") {
    QPainterPath pie;
    // Starting at the centre makes arcTo draw the first straight edge, and closing the path draws
    // the second. The rectangle must be centred on that same point: 1 + 6.4 is 7.4 and 2.2 + 6.4
    // is 8.6.
    pie.moveTo(7.4, 8.6);
    pie.arcTo(QRectF(1, 2.2, 12.8, 12.8), 90, 270);
    pie.closeSubpath();
    QPainterPath slice;
    // The missing quarter has the same radius, but its centre is moved 1.6 to the right and 1.6
    // up, so it looks pulled out of the pie. It sweeps clockwise from the top to the right.
    slice.moveTo(9, 7);
    slice.arcTo(QRectF(2.6, 0.6, 12.8, 12.8), 90, -90);
    slice.closeSubpath();
    return pie.united(slice);
  }
  if (name == "doc.on.doc.fill") {
    QPainterPath back = roundedRect(5.2, 1.2, 9, 10.5, 1.6);
    QPainterPath front = roundedRect(1.8, 4.4, 9, 10.5, 1.6);
    // Two solid sheets need a gap to stay apart: the front's outline, 2 wide, removes 1 unit of
    // the back sheet around it.
    return back.subtracted(stroked(front, 2)).united(front);
  }
  if (name == "externaldrive.fill.badge.exclamationmark" || name == "internaldrive.fill") {
    QPainterPath drive = roundedRect(1, 5, 14, 7, 2);
    drive = drive.subtracted(circle(11.6, 8.5, 1.1));
    if (name == "internaldrive.fill") {
      return drive;
    }
    // A circle of radius 3.4 is cleared first and a disc of 2.6 put in it, which leaves a ring of
    // 0.8 between drive and badge. The badge's mark is cut from the disc before the two are
    // united, so the drive cannot fill it again.
    return drive.subtracted(circle(13, 4, 3.4)).united(circle(13, 4, 2.6).subtracted(exclamation(13, 2.4, 5.4)));
  }
  if (name == "shield.lefthalf.filled.badge.checkmark") {
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.4);
    shield.cubicTo(14, 9.5, 11.5, 13, 8, 15);
    shield.cubicTo(4.5, 13, 2, 9.5, 2, 3.4);
    shield.closeSubpath();
    QPainterPath left;
    // This rectangle ends at x 8, the shield's middle, so the intersection keeps only the left
    // half solid.
    left.addRect(QRectF(0, 0, 8, 16));
    QPainterPath half = stroked(shield, 1.2).united(shield.intersected(left));
    // Scaling comes before the shift: the tick's low point (7, 10.7) becomes (4.34, 6.63) and
    // lands at (11.74, 13.83), inside the badge around (12, 11.6). The check has to be moved
    // whenever the badge is.
    const QPainterPath check = QTransform().translate(7.4, 7.2).scale(0.62, 0.62).map(checkStroke());
    return half.subtracted(circle(12, 11.6, 4.2)).united(circle(12, 11.6, 3.4).subtracted(stroked(check, 1.2)));
  }
  if (name == "checkmark.shield.fill") {
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.4);
    shield.cubicTo(14, 9.5, 11.5, 13, 8, 15);
    shield.cubicTo(4.5, 13, 2, 9.5, 2, 3.4);
    shield.closeSubpath();
    // At 0.8 of its size and shifted by 1.6 the tick runs from x 5.2 to 10.8, centred on the
    // shield's middle at 8.
    return shield.subtracted(stroked(checkStroke(0.8, {1.6, 1.4}), 1.6));
  }
  if (name == "gauge.with.dots.needle.67percent") {
    QPainterPath result = stroked(arcPath(8, 10, 6.4, 200, -220), 1.5);
    result = result.united(stroked(polyline({{8, 10}, {11.6, 5.6}}), 1.6));
    return result.united(circle(8, 10, 1.6));
  }
  if (name == "square.grid.2x2.fill") {
    // The tiles fill 1.5 to 7.1 and 8.9 to 14.5, so the gap is 1.8 and the outer margins are
    // equal. They do not touch, which is why adding them is enough.
    QPainterPath grid = roundedRect(1.5, 1.5, 5.6, 5.6, 1.3);
    grid.addPath(roundedRect(8.9, 1.5, 5.6, 5.6, 1.3));
    grid.addPath(roundedRect(1.5, 8.9, 5.6, 5.6, 1.3));
    grid.addPath(roundedRect(8.9, 8.9, 5.6, 5.6, 1.3));
    return grid;
  }
  if (name == "flame.fill") {
    QPainterPath flame;
    // One closed outline, run clockwise from the tip: down the right side, round the bottom, then
    // up the left with a notch near (7, 7.8) before it returns to the tip. Each curve starts where
    // the last one ended, so moving an end point changes two curves.
    flame.moveTo(8, 0.8);
    flame.cubicTo(12, 4.5, 13.6, 7.6, 13.2, 10.4);
    flame.cubicTo(12.8, 13.2, 10.6, 15, 8, 15);
    flame.cubicTo(5.4, 15, 3.2, 13.2, 2.8, 10.4);
    flame.cubicTo(2.6, 8.2, 3.8, 6.4, 5.2, 5);
    flame.cubicTo(5.4, 6.8, 6.2, 7.6, 7, 7.8);
    flame.cubicTo(6.6, 5.2, 7, 3, 8, 0.8);
    flame.closeSubpath();
    return flame;
  }
  if (name == "folder.fill" || name == "folder.badge.plus") {
    QPainterPath folder = polyline({{1.2, 3}, {6, 3}, {7.6, 4.8}, {14.8, 4.8}, {14.8, 13.4}, {1.2, 13.4}});
    folder.closeSubpath();
    if (name == "folder.fill") {
      return folder;
    }
    QPainterPath plus = stroked(polyline({{8, 6.6}, {8, 11.6}}), 1.6);
    plus = plus.united(stroked(polyline({{5.5, 9.1}, {10.5, 9.1}}), 1.6));
    // The plus is a hole in the solid folder, not a badge beside it, so it needs no cleared
    // margin.
    return folder.subtracted(plus);
  }
  if (name == "xmark") {
    QPainterPath cross = polyline({{3.2, 3.2}, {12.8, 12.8}});
    cross.addPath(polyline({{12.8, 3.2}, {3.2, 12.8}}));
    return stroked(cross, 2);
  }
  if (name == "arrow.uturn.backward") {
    QPainterPath path = polyline({{5, 5.6}, {10, 5.6}});
    // The arc's rectangle starts at the line's height, so at 90 degrees it begins at (10.5, 5.6)
    // and continues the line smoothly. Half a turn clockwise brings it to (10.5, 12.6), the height
    // at which the lower line goes back left.
    path.arcTo(QRectF(7, 5.6, 7, 7), 90, -180);
    path.lineTo(4.6, 12.6);
    QPainterPath result = stroked(path, 1.6);
    QPainterPath head = polyline({{1, 5.6}, {5.6, 2.2}, {5.6, 9}});
    head.closeSubpath();
    return result.united(head);
  }
  if (name == "square.stack.3d.up.fill") {
    QPainterPath top = polyline({{8, 1}, {15, 4.4}, {8, 7.8}, {1, 4.4}});
    top.closeSubpath();
    QPainterPath layers = stroked(polyline({{1.4, 8}, {8, 11.2}, {14.6, 8}}), 1.6);
    layers = layers.united(stroked(polyline({{1.4, 11.4}, {8, 14.6}, {14.6, 11.4}}), 1.6));
    return top.united(layers);
  }
  if (name == "square.and.arrow.up") {
    // The local name hides the constant box in this branch; code added here cannot use the box
    // size under that name.
    QPainterPath box = stroked(polyline({{5, 6.4}, {2.6, 6.4}, {2.6, 14.6}, {13.4, 14.6}, {13.4, 6.4}, {11, 6.4}}), 1.3);
    box = box.united(stroked(polyline({{8, 1.8}, {8, 10.4}}), 1.4));
    QPainterPath head = polyline({{4.8, 4.6}, {8, 1}, {11.2, 4.6}});
    head.closeSubpath();
    return box.united(head);
  }
  if (name == "gearshape.fill") {
    // The body's radius of 5.2 puts its top at y 2.8. A tooth reaches from 0.8 down to 4.2 and so
    // overlaps the body, which lets uniting fuse them.
    QPainterPath gear = circle(8, 8, 5.2);
    for (int tooth = 0; tooth < 8; ++tooth) {
      // Qt applies the last call first: the tooth is moved so that the box's centre is at the
      // origin, turned, and moved back. Eight steps of 45 degrees close the circle, so the number
      // of teeth and the angle must change together.
      const QTransform turn = QTransform().translate(8, 8).rotate(tooth * 45).translate(-8, -8);
      gear = gear.united(turn.map(roundedRect(6.6, 0.8, 2.8, 3.4, 0.6)));
    }
    return gear.subtracted(circle(8, 8, 2.2));
  }
  if (name == "tablecells") {
    QPainterPath table = roundedRect(1.4, 2.4, 13.2, 11.2, 1.6);
    table.addPath(polyline({{1.4, 6.2}, {14.6, 6.2}}));
    table.addPath(polyline({{1.4, 9.9}, {14.6, 9.9}}));
    table.addPath(polyline({{6, 2.4}, {6, 13.6}}));
    return stroked(table, 1.2);
  }
  if (name == "curlybraces") {
    QPainterPath left;
    left.moveTo(6, 1.6);
    left.cubicTo(3.4, 1.6, 4.6, 7, 2, 8);
    left.cubicTo(4.6, 9, 3.4, 14.4, 6, 14.4);
    // Mirrors the left brace about the middle, as x becomes 16 - x: its outer point at 2 goes to
    // 14. The copy is taken before it is added to the left path, or it would mirror itself as
    // well.
    QPainterPath right = QTransform().translate(16, 0).scale(-1, 1).map(left);
    left.addPath(right);
    return stroked(left, 1.5);
  }
  if (name == "list.bullet.indent") {
    QPainterPath lines = polyline({{5.4, 3.4}, {14.6, 3.4}});
    lines.addPath(polyline({{7.8, 8}, {14.6, 8}}));
    lines.addPath(polyline({{7.8, 12.6}, {14.6, 12.6}}));
    QPainterPath result = stroked(lines, 1.5);
    // The dots are filled circles added after the lines were stroked; put in earlier, they would
    // come out as rings.
    result.addPath(circle(2.2, 3.4, 1.3));
    result.addPath(circle(4.6, 8, 1.3));
    result.addPath(circle(4.6, 12.6, 1.3));
    return result;
  }
  if (name == "bolt.fill" || name == "bolt.horizontal.circle.fill") {
    QPainterPath bolt = polyline({{9.6, 0.8}, {3, 9.2}, {7.6, 9.2}, {6.4, 15.2}, {13, 6.6}, {8.4, 6.6}});
    bolt.closeSubpath();
    if (name == "bolt.fill") {
      return bolt;
    }
    // Shrinks the bolt to 0.62 about the box's centre, so it stays centred in the disc: its right
    // corner (13, 6.6) moves to about (11.1, 7.13).
    const QTransform small = QTransform().translate(8, 8).scale(0.62, 0.62).translate(-8, -8);
    return circle(8, 8, 7.2).subtracted(small.map(bolt));
  }
  if (name == "timer") {
    QPainterPath path = circle(8, 9, 5.8);
    path.addPath(polyline({{8, 9}, {8, 5.4}}));
    path.addPath(polyline({{6, 1.4}, {10, 1.4}}));
    return stroked(path, 1.4);
  }
  if (name == "arrow.down.right.and.arrow.up.left") {
    QPainterPath arrows = polyline({{1.6, 1.6}, {6.6, 6.6}});
    arrows.addPath(polyline({{14.4, 14.4}, {9.4, 9.4}}));
    QPainterPath result = stroked(arrows, 1.5);
    // Each head has its right angle at the end near the centre, (7.2, 7.2) and (8.8, 8.8), so both
    // arrows point inwards; 1.6 on each axis keeps the tips apart.
    QPainterPath one = polyline({{7.2, 7.2}, {7.2, 2.8}, {2.8, 7.2}});
    one.closeSubpath();
    QPainterPath two = polyline({{8.8, 8.8}, {8.8, 13.2}, {13.2, 8.8}});
    two.closeSubpath();
    return result.united(one).united(two);
  }
  if (name == "trash.fill") {
    QPainterPath bin = polyline({{3.4, 4.6}, {4.4, 14.6}, {11.6, 14.6}, {12.6, 4.6}});
    bin.closeSubpath();
    QPainterPath lid = stroked(polyline({{1.8, 3.2}, {14.2, 3.2}}), 1.4);
    lid = lid.united(stroked(polyline({{6, 3}, {6, 1.4}, {10, 1.4}, {10, 3}}), 1.2));
    return bin.united(lid);
  }
  if (name == "doc.fill") {
    QPainterPath doc = polyline({{3, 1.2}, {9.6, 1.2}, {13, 4.6}, {13, 14.8}, {3, 14.8}});
    doc.closeSubpath();
    QPainterPath fold = polyline({{9.2, 1.2}, {9.2, 5}, {13, 5}});
    // The fold is cut as a thin line, which splits the corner from the page. It is left open
    // because only the two inner edges of the fold should show.
    return doc.subtracted(stroked(fold, 0.9));
  }
  if (name == "eye") {
    QPainterPath lid;
    lid.moveTo(0.8, 8);
    // The control points lie outside the box, but the curve stays in: half way between 8 and -0.4
    // puts the lid's peak at y 3.8, and the lower lid mirrors it at 12.2.
    lid.quadTo(8, -0.4, 15.2, 8);
    lid.quadTo(8, 16.4, 0.8, 8);
    lid.closeSubpath();
    return stroked(lid, 1.2).united(circle(8, 8, 2.4));
  }
  if (name == "magnifyingglass.circle") {
    QPainterPath ring = circle(8, 8, 7);
    QPainterPath lens = circle(7.2, 7.2, 2.6);
    lens.addPath(polyline({{9.1, 9.1}, {11.2, 11.2}}));
    return stroked(ring, 1.1).united(stroked(lens, 1.3));
  }
  if (name == "arrow.up.left") {
    QPainterPath path = polyline({{12.5, 12.5}, {3.5, 3.5}});
    path.addPath(polyline({{3.5, 10}, {3.5, 3.5}, {10, 3.5}}));
    return stroked(path, 1.6);
  }
  if (name == "square.grid.3x2.fill") {
    QPainterPath grid;
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Columns are 5 apart and tiles 4.2 wide, rows 5.2 apart and tiles 4.4 high, so both gaps
        // are 0.8. The last tile ends at x 15 and y 12.6.
        grid.addPath(roundedRect(0.8 + column * 5, 3 + row * 5.2, 4.2, 4.4, 1));
      }
    }
    return grid;
  }
  if (name == "arrow.uturn.up") {
    // Down the left side, under the bottom and up the right: the way back up.
    QPainterPath path;
    path.moveTo(4.5, 2.5);
    path.lineTo(4.5, 8.5);
    // From 180 degrees a positive half turn passes through the bottom of the rectangle at (8, 12)
    // and comes up at (11.5, 8.5). The rectangle's left and right edges match the two vertical
    // lines, so no step appears.
    path.arcTo(QRectF(4.5, 5, 7, 7), 180, 180);
    path.lineTo(11.5, 6.5);
    QPainterPath result = stroked(path, 1.7);
    QPainterPath head = polyline({{8.2, 7}, {14.8, 7}, {11.5, 2.4}});
    head.closeSubpath();
    return result.united(head);
  }
  // The duplicates views' symbols.
  if (name == "magnifyingglass" || name == "magnifyingglass.circle") {
    QPainterPath lens = circle(6.6, 6.6, 4.4);
    lens.addPath(polyline({{9.8, 9.8}, {14, 14}}));
    if (name == "magnifyingglass") {
      return stroked(lens, 1.6);
    }
    QPainterPath small = QTransform().translate(3.4, 3.4).scale(0.6, 0.6).map(lens);
    return circle(8, 8, 7.3).subtracted(stroked(small, 1.4));
  }
  if (name == "chevron.down.circle" || name == "chevron.right.circle") {
    // The two directions are separate point lists, each centred optically in the ring, and share
    // the ring and the stroke below.
    const QPainterPath chevron = name == "chevron.down.circle" ? polyline({{5.2, 6.8}, {8, 9.6}, {10.8, 6.8}})
                                                                : polyline({{6.8, 5.2}, {9.6, 8}, {6.8, 10.8}});
    QPainterPath ring = stroked(circle(8, 8, 6.6), 1.3);
    return ring.united(stroked(chevron, 1.5));
  }
  if (name == "folder.fill" || name == "folder.badge.questionmark") {
    QPainterPath folder = polyline({{1.2, 3}, {6, 3}, {7.6, 4.8}, {14.8, 4.8}, {14.8, 13.4}, {1.2, 13.4}});
    folder.closeSubpath();
    if (name == "folder.fill") {
      return folder;
    }
    // The hook of the question mark goes clockwise over the top from 160 degrees to minus 70,
    // ending just right of its lowest point, near (8.6, 9.7). The short stem below starts at (8,
    // 9.8), and their round strokes merge into one mark.
    QPainterPath mark = arcPath(8, 8.1, 1.7, 160, -230);
    mark.addPath(polyline({{8, 9.8}, {8, 10.6}}));
    QPainterPath result = stroked(folder, 1.2).united(stroked(mark, 1.2));
    result.addEllipse(QPointF(8, 12), 0.7, 0.7);
    return result;
  }
  if (name == "checkmark.shield") {
    // Drawn as an outline with the tick inside as a line, so nothing is cut out and the tint
    // covers both.
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.2);
    shield.quadTo(14, 11.5, 8, 15);
    shield.quadTo(2, 11.5, 2, 3.2);
    shield.closeSubpath();
    return stroked(shield, 1.2).united(stroked(QTransform().translate(1.2, 0.6).scale(0.85, 0.85).map(checkStroke()), 1.4));
  }
  if (name == "checkmark.seal.fill") {
    QPainterPath seal;
    for (int point = 0; point < 24; ++point) {
      // Twenty-four steps of 15 degrees alternate between the radii 7.4 and 6.2, which gives
      // twelve points. Step 0 lies at (15.4, 8) and must move the path there, since a line would
      // start from the origin. An odd number of steps would put two equal radii side by side at
      // the seam.
      const double angle = point * std::numbers::pi / 12;
      const double radius = point % 2 == 0 ? 7.4 : 6.2;
      const QPointF at(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
      point == 0 ? seal.moveTo(at) : seal.lineTo(at);
    }
    seal.closeSubpath();
    return seal.subtracted(stroked(checkStroke(), 1.7));
  }
  if (name == "photo" || name == "photo.on.rectangle.angled") {
    QPainterPath frame = roundedRect(1.2, 3, 13.6, 10, 1.6);
    QPainterPath scene = polyline({{2.4, 12}, {6.4, 7.4}, {9, 10}, {10.8, 8.4}, {13.6, 11.4}});
    QPainterPath result = stroked(frame, 1.2).united(stroked(scene, 1.2));
    result = result.united(circle(10.6, 5.8, 1.1));
    if (name == "photo.on.rectangle.angled") {
      QPainterPath back = QTransform().translate(8, 8).rotate(-12).translate(-8, -8).map(roundedRect(2.4, 1.4, 12, 9, 1.6));
      // The rear picture is turned 12 degrees counter-clockwise about the box's centre. The whole
      // front frame is taken out of it, as an area, so its lines do not show through the open
      // parts of the front picture.
      result = result.united(stroked(back, 1).subtracted(roundedRect(1.2, 3, 13.6, 10, 1.6)));
    }
    return result;
  }
  if (name == "circle") {
    return stroked(circle(8, 8, 6.6), 1.4);
  }
  if (name == "arrow.right") {
    QPainterPath arrow = polyline({{1.8, 8}, {13.6, 8}});
    arrow.addPath(polyline({{9, 3.4}, {13.6, 8}, {9, 12.6}}));
    return stroked(arrow, 1.6);
  }
  if (name == "arrow.turn.down.right") {
    QPainterPath arrow = polyline({{3, 2}, {3, 10}, {13.4, 10}});
    arrow.addPath(polyline({{9.6, 6.2}, {13.4, 10}, {9.6, 13.8}}));
    return stroked(arrow, 1.6);
  }
  if (name == "rectangle.stack") {
    QPainterPath front = roundedRect(1.5, 6, 13, 8.6, 1.6);
    QPainterPath back = polyline({{3, 3.6}, {13, 3.6}});
    back.addPath(polyline({{4.6, 1.4}, {11.4, 1.4}}));
    return stroked(front, 1.2).united(stroked(back, 1.2));
  }
  // An empty path means that panelShape does not know the name, and the search goes on. Being
  // asked before aiAndFeedbackShape, it decides the form of a name that both contain.
  if (QPainterPath panel = panelShape(name); !panel.isEmpty()) {
    return panel;
  }
  return aiAndFeedbackShape(name);
}

// Strikes out a finished form. The band cleared is 3.4 wide and the bar 1.6, so 0.9 stays empty on
// each side. The bar is united after the cut, as it lies wholly inside the cleared band and would
// otherwise vanish.
QPainterPath slashed(const QPainterPath& path) {
  const QPainterPath slash = stroked(polyline({{2, 2}, {14, 14}}), 1.6);
  return path.subtracted(stroked(polyline({{2, 2}, {14, 14}}), 3.4)).united(slash);
}

// Three circles make the top and a rounded bar levels the base: the outer circles and the bar all
// end at y 12.8. The parts are united into one outline, so that the upload symbol can stroke the
// cloud without lines appearing inside it.
QPainterPath cloud() {
  QPainterPath body = circle(5.2, 9.4, 3.4).united(circle(9, 7.4, 4.2)).united(circle(12.2, 10, 2.8));
  return body.united(roundedRect(2, 9.4, 12.8, 3.4, 1.4));
}

// The plain solid shield, from x 2 to 14 and y 1 to 15, from which the panel and catalogue symbols
// cut their marks. Changing it changes them all, so their marks must still fit.
QPainterPath filledShield() {
  QPainterPath shield;
  shield.moveTo(8, 1);
  shield.lineTo(14, 3.2);
  shield.quadTo(14, 11.5, 8, 15);
  shield.quadTo(2, 11.5, 2, 3.2);
  shield.closeSubpath();
  return shield;
}

QPainterPath palm() {
  QPainterPath hand = roundedRect(3.4, 6.4, 9.6, 8.4, 3);
  for (const double x : {3.6, 6.2, 8.8}) {
    // The middle finger starts 0.8 higher, at y 1.2. Comparing doubles for equality works because
    // x is taken from the very same literal in the loop's list; change one and the other must
    // follow.
    hand = hand.united(roundedRect(x, 2 + (x == 6.2 ? -0.8 : 0), 2.2, 7, 1.1));
  }
  return hand.united(roundedRect(11.2, 3.6, 2.2, 6, 1.1));
}

// A box with its lid open a little and its label.
QPainterPath shippingBox() {
  QPainterPath lid = polyline({{1.4, 5.4}, {3.4, 1.6}, {12.6, 1.6}, {14.6, 5.4}});
  lid.closeSubpath();
  QPainterPath box = lid.united(roundedRect(1.4, 5, 13.2, 9.8, 1.2));
  // The seam is cut from x 1 to 15, past both sides of the box, so the lid comes off completely
  // and no bridge is left at the edges.
  return box.subtracted(stroked(polyline({{1, 5.4}, {15, 5.4}}), 0.9));
}

// Unlike the other parts of the chain it returns an empty path for an unknown name instead of
// asking the next function, as shape tests for that. It also calls shape for forms it builds on.
// This ends only because shape answers those names itself before it comes back here, so never ask
// it for the name being drawn.
QPainterPath panelShape(std::string_view name) {
  if (name == "trash.slash") {
    return slashed(shape("trash"));
  }
  if (name == "eye.slash") {
    return slashed(shape("eye"));
  }
  if (name == "icloud.fill") {
    return cloud();
  }
  if (name == "icloud.and.arrow.down.fill") {
    QPainterPath arrow = polyline({{8.6, 5.6}, {8.6, 11.2}});
    arrow.addPath(polyline({{6.4, 9}, {8.6, 11.2}, {10.8, 9}}));
    return cloud().subtracted(stroked(arrow, 1.4));
  }
  if (name == "icloud.and.arrow.up") {
    QPainterPath arrow = polyline({{8, 12.4}, {8, 6.4}});
    arrow.addPath(polyline({{5.8, 8.4}, {8, 6.2}, {10.2, 8.4}}));
    // The cloud is an outline here, so the arrow is added as a line; in the solid download form it
    // is cut out instead.
    return stroked(cloud(), 1.2).united(stroked(arrow, 1.3));
  }
  if (name == "paperclip.circle.fill") {
    QPainterPath clip = polyline({{9.6, 5}, {9.6, 10.4}});
    // The arc goes clockwise under the bottom from (9.6, 10.4) to (6.4, 10.4), the ends of the two
    // straight sides, so the clip looks like one bent wire.
    clip.addPath(arcPath(8, 10.4, 1.6, 0, -180));
    clip.addPath(polyline({{6.4, 10.4}, {6.4, 5.6}}));
    return circle(8, 8, 7.2).subtracted(stroked(clip, 1.3));
  }
  if (name == "opticaldisc.fill") {
    return circle(8, 8, 7.2).subtracted(circle(8, 8, 2));
  }
  if (name == "iphone.and.arrow.forward") {
    QPainterPath phone = stroked(roundedRect(2, 1.5, 7, 13, 1.6), 1.3);
    QPainterPath arrow = polyline({{10.4, 8}, {15, 8}});
    arrow.addPath(polyline({{12.8, 5.8}, {15, 8}, {12.8, 10.2}}));
    return phone.united(stroked(arrow, 1.3));
  }
  if (name == "cpu.fill") {
    QPainterPath pins;
    for (const double at : {6.0, 8.0, 10.0}) {
      // The pins form a path of their own because they are lines to be stroked, while the chip's
      // body is a solid area that must not be.
      pins.addPath(polyline({{at, 0.8}, {at, 3.5}}));
      pins.addPath(polyline({{at, 12.5}, {at, 15.2}}));
      pins.addPath(polyline({{0.8, at}, {3.5, at}}));
      pins.addPath(polyline({{12.5, at}, {15.2, at}}));
    }
    return roundedRect(3, 3, 10, 10, 1.8).subtracted(stroked(roundedRect(5.8, 5.8, 4.4, 4.4, 0.8), 1.1)).united(
        stroked(pins, 1.2));
  }
  if (name == "shield.fill") {
    return filledShield();
  }
  if (name == "lock.shield.fill") {
    // Body and shackle are both removed from the shield. The shackle is a half circle centred on
    // the body's top edge at y 7, so its feet run into the body's hole.
    return filledShield().subtracted(roundedRect(5.6, 7, 4.8, 4, 0.8)).subtracted(
        stroked(arcPath(8, 7, 1.6, 0, 180), 1.1));
  }
  if (name == "puzzlepiece.extension.fill") {
    // The two circles straddle the top and right edges of the piece and fuse with it as its knobs.
    return roundedRect(2, 5, 10, 9, 1.4).united(circle(7, 4.4, 2.2)).united(circle(12.6, 9.5, 2.2));
  }
  if (name == "hand.raised.fill") {
    return palm();
  }
  if (name == "hand.raised.slash.fill") {
    return slashed(palm());
  }
  if (name == "scope") {
    QPainterPath cross = polyline({{8, 0.8}, {8, 4.4}});
    cross.addPath(polyline({{8, 11.6}, {8, 15.2}}));
    cross.addPath(polyline({{0.8, 8}, {4.4, 8}}));
    cross.addPath(polyline({{11.6, 8}, {15.2, 8}}));
    return stroked(circle(8, 8, 5.6), 1.3).united(stroked(cross, 1.3)).united(circle(8, 8, 1.3));
  }
  if (name == "camera.fill") {
    QPainterPath body = roundedRect(1, 4.4, 14, 9.6, 2).united(roundedRect(5, 2.6, 6, 3, 1));
    return body.subtracted(circle(8, 9.2, 2.8));
  }
  if (name == "mic.fill") {
    // Half a circle counter-clockwise from the left passes below the microphone, reaching its
    // lowest point at (8, 12), where the stem begins.
    QPainterPath stand = arcPath(8, 7.6, 4.4, 180, 180);
    stand.addPath(polyline({{8, 12}, {8, 14.6}}));
    return roundedRect(5.6, 1, 4.8, 9.4, 2.4).united(stroked(stand, 1.2));
  }
  if (name == "record.circle") {
    // The ring's inner edge is at radius 5.95 and the disc ends at 3.4, which leaves 2.55 clear
    // between them.
    return stroked(circle(8, 8, 6.6), 1.3).united(circle(8, 8, 3.4));
  }
  if (name == "accessibility") {
    QPainterPath figure = polyline({{4, 6.2}, {12, 6.2}});
    figure.addPath(polyline({{8, 6.2}, {8, 9.6}}));
    figure.addPath(polyline({{5.6, 14}, {8, 9.6}, {10.4, 14}}));
    return stroked(figure, 1.4).united(circle(8, 3.2, 1.6));
  }
  if (name == "externaldrive.badge.checkmark") {
    QPainterPath drive = stroked(roundedRect(1, 5.6, 11.2, 7.4, 1.8), 1.2);
    drive.addEllipse(QPointF(9.4, 9.3), 0.9, 0.9);
    const QPainterPath check = QTransform().translate(7.6, 0).scale(0.62, 0.62).map(checkStroke());
    // The cleared circle is 0.8 wider than the disc, so the badge stays apart from the drive's
    // outline. The tick is cut from the disc before the parts are united.
    return drive.subtracted(circle(12.4, 4.2, 3.9)).united(circle(12.4, 4.2, 3.1).subtracted(stroked(check, 1.2)));
  }
  if (name == "person.crop.circle.badge.exclamationmark") {
    QPainterPath person = circle(8, 5.6, 2.8);
    // The shoulders are an open half circle, used as an area and not stroked: filling closes it
    // along y 14. They begin at y 8.8, under the head that ends at 8.4.
    person.addPath(arcPath(8, 14, 5.2, 0, 180));
    return stroked(circle(8, 8, 7), 1.2).united(person.simplified());
  }
  if (name == "network") {
    QPainterPath links = polyline({{8, 3.2}, {3.2, 12.6}, {12.8, 12.6}, {8, 3.2}});
    // The nodes are solid and united over the links, so they cover the line ends and corners.
    QPainterPath nodes = circle(8, 3.2, 2.3).united(circle(3.2, 12.6, 2.3)).united(circle(12.8, 12.6, 2.3));
    return stroked(links, 1.2).united(nodes);
  }
  if (name == "doc.badge.clock") {
    // The outline of doc.badge.plus, a clock in the open corner.
    QPainterPath doc = polyline({{2.4, 1.2}, {8.6, 1.2}, {12, 4.6}, {12, 7}});
    doc.addPath(polyline({{6.6, 14.6}, {2.4, 14.6}, {2.4, 1.2}}));
    QPainterPath clock = circle(11.4, 11.6, 3.6);
    QPainterPath hands = polyline({{11.4, 9.6}, {11.4, 11.8}, {12.8, 12.6}});
    return stroked(doc, 1.2).united(stroked(clock, 1.2)).united(stroked(hands, 1.1));
  }
  if (name == "terminal.fill") {
    // The prompt and the cursor line are cut from the solid window and so appear in the
    // background's colour.
    QPainterPath prompt = polyline({{4, 6}, {6.6, 8.2}, {4, 10.4}});
    prompt.addPath(polyline({{8, 10.6}, {11.6, 10.6}}));
    return roundedRect(1, 2.4, 14, 11.2, 2).subtracted(stroked(prompt, 1.4));
  }
  if (name == "shippingbox.fill") {
    return shippingBox();
  }
  if (name == "doc.badge.ellipsis") {
    QPainterPath doc = polyline({{2.4, 1.2}, {8.6, 1.2}, {12, 4.6}, {12, 8.4}});
    doc.addPath(polyline({{6.4, 14.6}, {2.4, 14.6}, {2.4, 1.2}}));
    QPainterPath dots;
    // The dots lie on y 12.6. The page's bottom line stops at x 6.4 and its cap at 7, before the
    // first dot begins at 7.5, so page and badge do not touch.
    for (const double x : {8.6, 11.4, 14.2}) {
      dots.addEllipse(QPointF(x, 12.6), 1.1, 1.1);
    }
    return stroked(doc, 1.2).united(dots);
  }
  if (name == "doc.badge.plus") {
    // The outline of doc.badge.ellipsis, its lower right corner left open
    // for the badge.
    QPainterPath doc = polyline({{2.4, 1.2}, {8.6, 1.2}, {12, 4.6}, {12, 7.6}});
    doc.addPath(polyline({{7.2, 14.6}, {2.4, 14.6}, {2.4, 1.2}}));
    QPainterPath plus = polyline({{11.6, 8.6}, {11.6, 15}});
    plus.addPath(polyline({{8.4, 11.8}, {14.8, 11.8}}));
    return stroked(doc, 1.2).united(stroked(plus, 1.5));
  }
  if (name == "arrow.counterclockwise") {
    // Mirrors the clockwise form, as x becomes 16 - x. The tip at (9, 3) goes to (7, 3) and points
    // left.
    return QTransform().translate(box, 0).scale(-1, 1).map(shape("arrow.clockwise"));
  }
  if (name == "app.badge.checkmark") {
    return roundedRect(1.4, 1.4, 13.2, 13.2, 3.4).subtracted(stroked(checkStroke(), 1.7));
  }
  if (name == "arrow.down.app.fill") {
    QPainterPath arrow = polyline({{8, 4}, {8, 11.4}});
    arrow.addPath(polyline({{5, 8.6}, {8, 11.6}, {11, 8.6}}));
    return roundedRect(1.4, 1.4, 13.2, 13.2, 3.4).subtracted(stroked(arrow, 1.6));
  }
  if (name == "sun.max.fill") {
    QPainterPath rays;
    for (int ray = 0; ray < 8; ++ray) {
      // Eight rays 45 degrees apart, each from radius 5.2 to 7.2; ray 0 lies between (13.2, 8) and
      // (15.2, 8). With 0.7 of round cap they begin at 4.5, which leaves 0.9 free around the disc
      // of 3.6.
      const double angle = ray * std::numbers::pi / 4;
      rays.addPath(polyline({{8 + 5.2 * std::cos(angle), 8 + 5.2 * std::sin(angle)},
                             {8 + 7.2 * std::cos(angle), 8 + 7.2 * std::sin(angle)}}));
    }
    return stroked(rays, 1.4).united(circle(8, 8, 3.6));
  }
  if (name == "xmark.octagon.fill") {
    QPainterPath octagon = polyline({{5.2, 1}, {10.8, 1}, {15, 5.2}, {15, 10.8}, {10.8, 15}, {5.2, 15}, {1, 10.8},
                                     {1, 5.2}});
    octagon.closeSubpath();
    QPainterPath cross = polyline({{5.4, 5.4}, {10.6, 10.6}});
    cross.addPath(polyline({{10.6, 5.4}, {5.4, 10.6}}));
    return octagon.subtracted(stroked(cross, 1.6));
  }
  if (name == "flame.circle.fill") {
    // The flame is shrunk about (8, 8) but set down on (8, 8.4), slightly lower than the disc's
    // centre. The scale of 0.56 keeps the tall form inside the disc.
    const QTransform small = QTransform().translate(8, 8.4).scale(0.56, 0.56).translate(-8, -8);
    return circle(8, 8, 7.4).subtracted(small.map(shape("flame.fill")));
  }
  if (name == "bolt.circle.fill") {
    const QTransform small = QTransform().translate(8, 8).scale(0.62, 0.62).translate(-8, -8);
    return circle(8, 8, 7.4).subtracted(small.map(shape("bolt.fill")));
  }
  if (name == "chart.bar.xaxis") {
    // The bars have different tops but end together at y 13, as 8 + 5, 3 + 10 and 6 + 7. Change a
    // bar's start and its height together, or it leaves the common base 1 unit above the axis.
    QPainterPath bars = roundedRect(2.6, 8, 2.6, 5, 0.8);
    bars.addPath(roundedRect(6.7, 3, 2.6, 10, 0.8));
    bars.addPath(roundedRect(10.8, 6, 2.6, 7, 0.8));
    return bars.united(roundedRect(1, 14, 14, 1.3, 0.6));
  }
  if (name == "rectangle.inset.topright.filled") {
    // The solid inset lies inside the outline near its upper right corner and does not touch it.
    return stroked(roundedRect(1, 2.5, 14, 11, 2), 1.3).united(roundedRect(8.6, 4.6, 4.6, 3.8, 1));
  }
  if (name == "thermometer.medium") {
    QPainterPath body = roundedRect(6.2, 1, 3.6, 10, 1.8);
    body.addPath(circle(8, 12.4, 2.8));
    return stroked(body.simplified(), 1.2).united(roundedRect(7.3, 6, 1.4, 6, 0.7)).united(circle(8, 12.4, 1.7));
  }
  if (name == "memorychip") {
    QPainterPath pins;
    for (const double x : {3.6, 6.5, 9.5, 12.4}) {
      // The pins end at y 3 and start at 13, a little outside the body's 3.4 to 12.6, because the
      // body's stroke extends 0.65 further and closes the distance.
      pins.addPath(polyline({{x, 1}, {x, 3}}));
      pins.addPath(polyline({{x, 13}, {x, 15}}));
    }
    return stroked(roundedRect(1.6, 3.4, 12.8, 9.2, 1.6), 1.3).united(stroked(pins, 1.2));
  }
  return {};
}

// A page with its corner folded, filled.
QPainterPath filledPage() {
  QPainterPath doc = polyline({{3, 1.2}, {9.6, 1.2}, {13, 4.6}, {13, 14.8}, {3, 14.8}});
  doc.closeSubpath();
  return doc.subtracted(stroked(polyline({{9.2, 1.2}, {9.2, 5}, {13, 5}}), 0.9));
}

// A phone's outline, with its speaker.
QPainterPath phoneOutline() {
  QPainterPath phone = stroked(roundedRect(3.6, 1, 8.8, 14, 2), 1.2);
  return phone.united(stroked(polyline({{7, 2.9}, {9, 2.9}}), 0.9));
}

// Last link of the lookup chain. An empty path from here travels back through the callers and
// makes drawFallback paint nothing, so a table entry without a form in this or an earlier function
// can show only what the theme supplies.
QPainterPath catalogueShape(std::string_view name) {
  if (name == "archivebox.fill") {
    QPainterPath box = roundedRect(2, 5.6, 12, 9, 1.2);
    box.addPath(roundedRect(1.2, 1.6, 13.6, 3.4, 1));
    // The lid ends at y 5 and the body starts at 5.6, so a gap of 0.6 separates them; the short
    // handle is a hole in the body.
    return box.simplified().subtracted(stroked(polyline({{6, 8.6}, {10, 8.6}}), 1.4));
  }
  if (name == "cube.box.fill") {
    // Three separate faces without outlines. The edges of the cube are the gaps between them, 1.4
    // wide between left and right, at x 7.3 and 8.7.
    QPainterPath top = polyline({{8, 1}, {14.4, 4.2}, {8, 7.4}, {1.6, 4.2}});
    top.closeSubpath();
    QPainterPath left = polyline({{1.4, 5.4}, {7.3, 8.5}, {7.3, 15}, {1.4, 11.9}});
    left.closeSubpath();
    QPainterPath right = polyline({{8.7, 8.5}, {14.6, 5.4}, {14.6, 11.9}, {8.7, 15}});
    right.closeSubpath();
    return top.united(left).united(right);
  }
  if (name == "arrow.down.circle.fill") {
    QPainterPath arrow = polyline({{8, 3.8}, {8, 11.6}});
    arrow.addPath(polyline({{4.8, 8.6}, {8, 11.8}, {11.2, 8.6}}));
    return circle(8, 8, 7.3).subtracted(stroked(arrow, 1.6));
  }
  if (name == "doc.text.fill") {
    QPainterPath lines = polyline({{5.4, 7.6}, {10.6, 7.6}});
    lines.addPath(polyline({{5.4, 10}, {10.6, 10}}));
    lines.addPath(polyline({{5.4, 12.4}, {8.6, 12.4}}));
    return filledPage().subtracted(stroked(lines, 1.1));
  }
  if (name == "doc.zipper") {
    QPainterPath page = polyline({{3, 1.2}, {9.6, 1.2}, {13, 4.6}, {13, 14.8}, {3, 14.8}});
    page.closeSubpath();
    QPainterPath zipper;
    for (int tooth = 0; tooth < 5; ++tooth) {
      // The teeth alternate between x 6.6 and 7.8 and step down by 1.5. The fifth covers y 8.4 to
      // 9.3 and so ends before the slider, which starts at 10.
      zipper.addRect(QRectF(tooth % 2 == 0 ? 6.6 : 7.8, 2.4 + tooth * 1.5, 1.6, 0.9));
    }
    zipper.addPath(roundedRect(6.6, 10, 2.8, 3.4, 0.8).subtracted(roundedRect(7.5, 11.6, 1, 1, 0.3)));
    return stroked(page, 1.2).united(zipper);
  }
  if (name == "exclamationmark.shield.fill") {
    return filledShield().subtracted(exclamation(8, 4.2, 11.2));
  }
  if (name == "gearshape.2.fill") {
    const QPainterPath gear = shape("gearshape.fill");
    // The gear reaches 7.2 from its centre, so the copies reach about 5.2 and 3.5. Their centres
    // are about 9 apart, more than the 8.64 of both together, so the teeth never touch. Check that
    // sum before changing a scale or a position.
    const QPainterPath large = QTransform().translate(5.9, 10.1).scale(0.72, 0.72).translate(-8, -8).map(gear);
    const QPainterPath small = QTransform().translate(12.3, 3.8).scale(0.48, 0.48).translate(-8, -8).map(gear);
    return large.united(small);
  }
  if (name == "iphone.gen3") {
    return phoneOutline().united(stroked(circle(8, 12.7, 0.9), 0.9));
  }
  if (name == "apps.iphone") {
    QPainterPath apps;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 2; ++column) {
        // Tiles are 2.1 wide at a step of 2.9, so 0.8 lies between them; the grid covers x 5.4 to
        // 10.4 and y 4.6 to 12.5, inside the phone's outline.
        apps.addPath(roundedRect(5.4 + column * 2.9, 4.6 + row * 2.9, 2.1, 2.1, 0.5));
      }
    }
    return phoneOutline().united(apps);
  }
  if (name == "mug.fill") {
    QPainterPath mug = roundedRect(1.6, 4.4, 9.6, 10.2, 1.8);
    // The handle is the right half of a circle, clockwise from top to bottom. Its centre at x 11
    // lies just inside the mug's edge at 11.2, so both ends join the body.
    mug = mug.united(stroked(arcPath(11, 9.2, 2.8, 90, -180), 1.6));
    QPainterPath steam = polyline({{4.6, 1}, {4.6, 2.8}});
    steam.addPath(polyline({{8.2, 1}, {8.2, 2.8}}));
    return mug.united(stroked(steam, 1.1));
  }
  if (name == "photo.stack.fill") {
    QPainterPath front = roundedRect(1, 5.2, 11.6, 9.6, 1.4);
    QPainterPath scene = polyline({{2.2, 13.6}, {5.6, 9.6}, {8, 12}, {9.6, 10.6}, {12, 13.2}});
    front = front.subtracted(stroked(scene, 1.1)).subtracted(circle(9.4, 7.8, 1));
    QPainterPath back = stroked(polyline({{3.4, 3.4}, {14.2, 3.4}, {14.2, 11.2}}), 1.1);
    back = back.united(stroked(polyline({{5.8, 1.2}, {15.4, 1.2}, {15.4, 8.2}}), 0.9));
    // Of the rear pictures only the top and right edges are drawn. The area taken out of them is
    // the front frame grown by 0.8 on each side, which keeps their ends clear of it.
    return front.united(back.subtracted(roundedRect(0.2, 4.4, 13.2, 11.2, 1.8)));
  }
  if (name == "swift") {
    // The bird, diving to the right.
    QPainterPath bird;
    bird.moveTo(1.2, 2.2);
    bird.cubicTo(4.4, 6.2, 8, 8.8, 11.2, 9.6);
    bird.cubicTo(12.4, 7.8, 12.2, 4.8, 9.8, 1.8);
    bird.cubicTo(13.6, 4.4, 15.4, 8.4, 14.4, 11.4);
    bird.cubicTo(15.2, 12.6, 15.2, 13.8, 14.6, 14.6);
    bird.cubicTo(14, 13.6, 13, 13.4, 12, 13.8);
    bird.cubicTo(8.4, 15.4, 3.6, 12.8, 0.8, 8.6);
    bird.cubicTo(4.2, 11, 8, 11.6, 10, 10.6);
    bird.cubicTo(6.6, 8.2, 3.6, 5.2, 1.2, 2.2);
    bird.closeSubpath();
    return bird;
  }
  if (name == "tray.full.fill") {
    QPainterPath tray = polyline({{1, 8.6}, {4.6, 8.6}, {5.8, 10.8}, {10.2, 10.8}, {11.4, 8.6}, {15, 8.6},
                                  {15, 14.8}, {1, 14.8}});
    tray.closeSubpath();
    for (const double y : {1.2, 3.6, 6.0}) {
      // The sheets are 1.6 high and 2.4 apart; the last ends at 7.6, above the tray's rim at 8.6.
      // As nothing overlaps, adding them is enough.
      tray.addPath(roundedRect(3.2, y, 9.6, 1.6, 0.6));
    }
    return tray;
  }
  return {};
}

// One row of the symbol table. The views point at string literals, which live as long as the
// program, so rows can be handed out without copying. A row with a theme name needs a drawn form
// too, since the theme may lack the icon or supply one that is turned down.
struct Entry {
  std::string_view symbol;
  std::string_view theme;  // empty: the set draws it itself, as no theme icon means the same
};

// Each symbol with the freedesktop icon-theme name (as the icon-naming rules
// and Adwaita name them) of a symbolic icon of the same meaning and look, or
// none where no theme icon means the same: a theme's delete icon is no
// flame, its bare plus no plus in a circle, its bulb no "i" in a circle.
constexpr std::array<Entry, 146> entries{{
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"checkmark.circle.fill", "emblem-default-symbolic"},
    {"xmark.circle.fill", ""},
    {"checkmark", "object-select-symbolic"},
    {"globe", ""},
    {"tag.fill", "tag-symbolic"},
    {"clock.arrow.circlepath", ""},
    {"doc.text.magnifyingglass", ""},
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"folder", "folder-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"bubble.left.and.exclamationmark.bubble.right", ""},
    {"bubble.left.and.bubble.right.fill", ""},
    {"ladybug.fill", "bug-symbolic"},
    {"sparkles", ""},
    {"lightbulb.fill", "dialog-information-symbolic"},
    {"chevron.down", ""},
    {"chevron.right", ""},
    {"exclamationmark.octagon.fill", ""},
    {"gauge.with.dots.needle.33percent", "power-profile-balanced-symbolic"},
    {"link.badge.plus", ""},
    {"qrcode", ""},
    {"key.fill", "dialog-password-symbolic"},
    {"wand.and.stars", ""},
    {"hammer.fill", ""},
    {"chart.pie.fill", ""},
    {"doc.on.doc.fill", ""},
    {"externaldrive.fill.badge.exclamationmark", ""},
    {"internaldrive.fill", "drive-harddisk-symbolic"},
    {"shield.lefthalf.filled.badge.checkmark", ""},
    {"checkmark.shield.fill", ""},
    {"gauge.with.dots.needle.67percent", "power-profile-performance-symbolic"},
    {"square.grid.2x2.fill", ""},
    {"flame.fill", ""},
    {"flame.circle.fill", ""},
    {"plus.circle.fill", ""},
    {"doc.badge.plus", "document-new-symbolic"},
    {"info.circle.fill", ""},
    {"folder.fill", ""},
    {"folder.badge.plus", "folder-new-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    {"square.stack.3d.up.fill", ""},
    {"square.and.arrow.up", ""},
    {"gearshape.fill", "emblem-system-symbolic"},
    {"tablecells", ""},
    {"curlybraces", ""},
    {"list.bullet.indent", "format-indent-more-symbolic"},
    {"bolt.fill", ""},
    {"bolt.horizontal.circle.fill", ""},
    {"timer", ""},
    {"arrow.down.right.and.arrow.up.left", "view-restore-symbolic"},
    {"trash.fill", ""},
    {"doc.fill", ""},
    {"eye", "view-reveal-symbolic"},
    {"magnifyingglass.circle", ""},
    {"arrow.up.left", ""},
    {"square.grid.3x2.fill", ""},
    {"arrow.uturn.up", ""},
    {"magnifyingglass", "system-search-symbolic"},
    {"chevron.down.circle", ""},
    {"chevron.right.circle", ""},
    {"folder.badge.questionmark", ""},
    {"checkmark.shield", ""},
    {"checkmark.seal.fill", ""},
    {"photo", "image-x-generic-symbolic"},
    {"photo.on.rectangle.angled", ""},
    {"circle", "radio-symbolic"},
    {"arrow.right", ""},
    {"arrow.turn.down.right", ""},
    {"rectangle.stack", ""},
    {"trash.slash", ""},
    {"eye.slash", "view-conceal-symbolic"},
    {"icloud.fill", ""},
    {"icloud.and.arrow.up", ""},
    {"icloud.and.arrow.down.fill", ""},
    {"wrench.and.screwdriver.fill", ""},
    {"paperclip.circle.fill", ""},
    {"opticaldisc.fill", "media-optical-symbolic"},
    {"iphone.and.arrow.forward", ""},
    {"cpu.fill", ""},
    {"shield.fill", ""},
    {"puzzlepiece.extension.fill", "application-x-addon-symbolic"},
    {"hand.raised.fill", ""},
    {"hand.raised.slash.fill", ""},
    {"scope", "find-location-symbolic"},
    {"camera.fill", "camera-photo-symbolic"},
    {"mic.fill", "audio-input-microphone-symbolic"},
    {"record.circle", ""},
    {"accessibility", "preferences-desktop-accessibility-symbolic"},
    {"externaldrive.badge.checkmark", ""},
    {"person.crop.circle.badge.exclamationmark", ""},
    {"network", "network-workgroup-symbolic"},
    {"doc.badge.clock", ""},
    {"terminal.fill", "utilities-terminal-symbolic"},
    {"lock.shield.fill", ""},
    {"cpu", "computer-chip-symbolic"},
    {"desktopcomputer", "computer-symbolic"},
    {"info.circle", ""},
    {"arrow.triangle.2.circlepath", ""},
    {"doc.on.clipboard", "edit-paste-symbolic"},
    {"plus.circle", ""},
    {"safari", "web-browser-symbolic"},
    {"arrow.up.arrow.down", ""},
    {"shippingbox.and.arrow.backward.fill", ""},
    {"lock.open.trianglebadge.exclamationmark.fill", ""},
    {"eye.slash.fill", ""},
    {"memorychip.fill", ""},
    {"clock.arrow.2.circlepath", ""},
    {"scissors", "edit-cut-symbolic"},
    {"externaldrive.badge.timemachine", ""},
    {"bolt.shield.fill", ""},
    {"network.badge.shield.half.filled", ""},
    {"arrow.triangle.2.circlepath.doc.on.clipboard", ""},
    {"eye.trianglebadge.exclamationmark", ""},
    {"textformat.abc", "font-x-generic-symbolic"},
    {"magnifyingglass.circle.fill", ""},
    {"iphone.slash", ""},
    {"trash.slash.fill", ""},
    {"externaldrive.fill", ""},
    {"shippingbox.fill", "package-x-generic-symbolic"},
    {"doc.badge.ellipsis", ""},
    {"arrow.counterclockwise", ""},
    {"app.badge.checkmark", ""},
    {"arrow.down.app.fill", ""},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"xmark.octagon.fill", ""},
    {"bolt.circle.fill", ""},
    {"chart.bar.xaxis", "utilities-system-monitor-symbolic"},
    {"rectangle.inset.topright.filled", ""},
    {"thermometer.medium", "temperature-symbolic"},
    {"memorychip", ""},
    {"apps.iphone", ""},
    {"archivebox.fill", ""},
    {"arrow.down.circle.fill", ""},
    {"cube.box.fill", ""},
    {"doc.text.fill", ""},
    {"doc.zipper", ""},
    {"exclamationmark.shield.fill", ""},
    {"gearshape.2.fill", ""},
    {"iphone.gen3", "phone-symbolic"},
    {"mug.fill", ""},
    {"photo.stack.fill", ""},
    {"swift", ""},
    {"tray.full.fill", ""},
}};

// Without its vector forms a theme may answer a symbolic name with the
// stem's full-colour picture in one large size only (a 512-pixel phone for
// "phone-symbolic"): decoding and scaling it took 10 ms and more, for a
// picture that the one-colour check turns down. An icon with no size within
// eight times the wanted one is not asked for its picture.
bool offersNearSize(const QIcon& icon, int side) {
  const QList<QSize> sizes = icon.availableSizes();
  return sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(), [side](const QSize& size) {
           return std::min(size.width(), size.height()) <= 8 * side;
         });
}

// Whether the picture is one colour over transparency, as a symbolic icon
// is. A theme without the symbolic name (or whose symbolic forms this Qt
// cannot read, SVG without the SVG engine) answers with the full-colour
// icon of the shorter name, "emblem-system" for "emblem-system-symbolic";
// tinted, that is a solid blob, so the drawn form stands in for it.
bool isSingleColour(const QPixmap& picture) {
  if (picture.isNull()) {
    return false;
  }
  // This format has four bytes per pixel and colours not multiplied by alpha. The first is what
  // allows the rows to be read as QRgb, the second keeps the colour of half-transparent edges
  // comparable with that of solid pixels.
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  constexpr int spread = 24;  // anti-aliasing and rounding, not a second colour
  std::optional<QRgb> first;
  bool painted = false;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Pixels less than half opaque are skipped: they are mostly the softened edge, and their
      // colour is too coarsely stored to judge by.
      if (qAlpha(row[x]) < 128) {
        continue;
      }
      painted = true;
      if (!first) {
        first = row[x];
      } else if (std::abs(qRed(row[x]) - qRed(*first)) > spread || std::abs(qGreen(row[x]) - qGreen(*first)) > spread ||
                 std::abs(qBlue(row[x]) - qBlue(*first)) > spread) {
        return false;
      }
    }
  }
  return painted;
}

// Walks the table from the top and returns the first match, or null for an unknown symbol. The
// pointer leads into the constant table and stays valid. The table's length is written out in its
// type: too many rows do not compile, while too few would leave rows with an empty name, which
// this search would then find.
const Entry* find(std::string_view symbol) {
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.symbol == symbol; });
  return found == entries.end() ? nullptr : &*found;
}

// Where the theme's icons come from now: a pixmap made under other themes or
// search paths is not taken from the cache.
size_t themeState() {
  return qHashMulti(0, QIcon::themeName(), QIcon::fallbackThemeName(), QIcon::themeSearchPaths(),
                    QIcon::fallbackSearchPaths());
}

}  // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference may be held. It follows the table's order and shares the table's text.
const std::vector<std::string_view>& allSymbols() {
  static const std::vector<std::string_view> symbols = [] {
    std::vector<std::string_view> list;
    for (const Entry& entry : entries) {
      list.push_back(entry.symbol);
    }
    return list;
  }();
  return symbols;
}

// Asks the table and not the drawing functions: a form that shape can draw but that has no row
// counts as unknown here, and pixmap refuses it too.
bool contains(std::string_view symbolName) { return find(symbolName) != nullptr; }

// Gives nothing both for an unknown symbol and for one that the set draws itself; use contains to
// tell the two apart. A name returned here does not mean that the current theme has such an icon.
std::optional<std::string_view> themeName(std::string_view symbolName) {
  if (const Entry* entry = find(symbolName); entry != nullptr && !entry->theme.empty()) {
    return entry->theme;
  }
  return std::nullopt;
}

// Fills the drawn form in one colour, without looking at the theme, the cache or the table. An
// unknown name leaves the painter untouched. The pen, brush and render hint are restored
// afterwards, so callers can go on painting with their own.
void drawFallback(QPainter& painter, const QRectF& square, std::string_view symbolName, const QColor& tint) {
  const QPainterPath path = shape(symbolName);
  if (path.isEmpty()) {
    return;
  }
  // The shorter side decides, so the form is never stretched, and it is centred along the longer
  // one. A rectangle of 32 by 24 gives a scale of 1.5 and a form of 24 by 24, moved 4 to the
  // right.
  const double scale = std::min(square.width(), square.height()) / box;
  const QTransform transform = QTransform()
                                   .translate(square.center().x() - box * scale / 2,
                                              square.center().y() - box * scale / 2)
                                   .scale(scale, scale);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Lines have already been turned into areas by stroked; a pen would draw round them again and
  // make the form bolder.
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawPath(transform.map(path));
  painter.restore();
}

// Here side is in logical pixels, while devicePixelRatio sets how many real ones stand behind
// each. An unknown symbol or a side of zero or less gives a null pixmap, tested before any key is
// made. Call it on the main thread, where QPixmapCache has to be used.
QPixmap pixmap(std::string_view symbolName, int side, const QColor& tint, qreal devicePixelRatio) {
  const Entry* entry = find(symbolName);
  if (entry == nullptr || side <= 0) {
    return {};
  }
  // Lists and cards paint the same few symbols in every row of every frame;
  // looking the theme's icon up and tinting it each time took most of a
  // list's frame. Qt's pixmap cache keeps each painted form (and drops the
  // least used ones beyond its limit).
  const QString key = QStringLiteral("vorn.symbol/%1/%2/%3/%4/%5")
                          .arg(QLatin1StringView(entry->symbol.data(), static_cast<qsizetype>(entry->symbol.size())))
                          .arg(side)
                          .arg(tint.rgba(), 8, 16)
                          .arg(devicePixelRatio)
                          .arg(themeState());
  // The key holds the name, the side, the tint with its alpha, the pixel ratio and the theme
  // state. Anything new that changes the painting must join it, or a picture made under the old
  // conditions would be returned.
  if (QPixmap cached; QPixmapCache::find(key, &cached)) {
    return cached;
  }
  // Rounded up so that fractional ratios do not cut off the edge: a side of 15 at 1.25 needs 18.75
  // and gets 19 pixels.
  const int pixels = static_cast<int>(std::ceil(side * devicePixelRatio));
  QPixmap result(pixels, pixels);
  // Set before the painter is opened, so that the painting below can use logical units from 0 to
  // side at any ratio.
  result.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap's content is undefined. It has to be cleared to transparent, because the
  // recolouring below relies on the alpha left by the theme's picture alone.
  result.fill(Qt::transparent);
  QPainter painter(&result);
  const QIcon themed =
      entry->theme.empty()
          ? QIcon()
          : QIcon::fromTheme(QString::fromUtf8(entry->theme.data(), static_cast<qsizetype>(entry->theme.size())));
  // A null pixmap stands for each case without a usable theme icon: no name in the table, none
  // found, or only sizes far too large. isSingleColour turns null down, so they all lead to the
  // drawn form by one path. The local name hides the function shape from here on.
  const QPixmap shape =
      themed.isNull() || !offersNearSize(themed, side) ? QPixmap() : themed.pixmap(QSize(side, side), devicePixelRatio);
  if (isSingleColour(shape)) {
    // A symbolic icon is one shape: keep its coverage, paint it in the tint.
    painter.drawPixmap(QRect(0, 0, side, side), shape);
    // SourceIn paints the tint only where the canvas is already covered, weighted by that
    // coverage, so soft edges survive and a translucent tint stays translucent. It must be set
    // after the picture is drawn: on the still empty canvas it would let nothing through.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(0, 0, side, side), tint);
  } else {
    drawFallback(painter, QRectF(0, 0, side, side), symbolName, tint);
  }
  // The painter has to let go of the pixmap before it is copied into the cache and returned, so
  // that the stored picture is finished.
  painter.end();
  QPixmapCache::insert(key, result);
  return result;
}

// Packs two pictures, one at the wanted side and one at twice that, so that QIcon has a sharper
// source when more pixels are asked for. For 16 these are 16 and 32. The tint is fixed in both, so
// a change of colour needs a new icon.
QIcon icon(std::string_view symbolName, const QColor& tint, int side) {
  QIcon result;
  for (const int size : {side, side * 2}) {
    const QPixmap image = pixmap(symbolName, size, tint);
    // An unknown symbol or a side that is not positive yields null both times, and the caller gets
    // an empty icon.
    if (!image.isNull()) {
      result.addPixmap(image);
    }
  }
  return result;
}

}  // namespace vorn::VornSymbolIcon
