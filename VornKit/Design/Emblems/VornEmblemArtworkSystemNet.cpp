/*
 * Paints one emblem per identity: draw wraps the caller's painter in a canvas, picks a drawing
 * function by identity and reports whether there was one. Each drawing function is a fixed list of
 * fills and strokes in design units, painted back to front, with its colours and erasures taken
 * from the tone. The order of the calls is part of the picture: a cut-out removes what was painted
 * before it and leaves later parts alone, so a hole follows its body and the dot inside the hole
 * follows the hole. Nothing is kept between calls; the artwork exists only as pixels on the
 * painter's device.
 */
#include "VornKit/Design/Emblems/VornEmblemArtworkSystemNet.h"

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"
#include "VornKit/Design/Emblems/VornFlatDraw.h"

#include <array>
#include <utility>

namespace vorn::VornEmblemArtworkSystemNet {
namespace {

using namespace emblem;
using P = QPointF;
using Canvas = VornEmblemCanvas;
using Tone = VornEmblemTone;

// A ring with a short accent segment on its right between two gaps (30°
// above it, 25° below it), and a diamond with a hole through its centre.
void drawSorvik(Canvas& canvas, const Tone& tone) {
  // Round caps add half the stroke width at each end, so the open gaps look smaller than their
  // angles: 30° at radius 24 is about 12.6 units, of which 5.5 go to the two caps and about 7 stay
  // clear.
  canvas.stroke(arc(P(50, 50), 24, 45, 280), VornFlatPaint::color(tone.primaryColor), 5.5);
  canvas.stroke(arc(P(50, 50), 24, -50, 20), VornFlatPaint::color(tone.accentColor), 5.5);
  canvas.fill(polygon({P(50, 39), P(61, 50), P(50, 61), P(39, 50)}), tone.primary());
  canvas.fill(polygon({P(50, 45.2), P(54.8, 50), P(50, 54.8), P(45.2, 50)}), tone.cutout(1));
}

// The body goes on after the pins because the pins end exactly on its edges at 30 and 70, and
// their round caps run 1.9 units further in; the body hides that overlap.
void drawTindle(Canvas& canvas, const Tone& tone) {
  QPainterPath pins;
  // Each value serves as a y for the left and right pins and as an x for the top and bottom ones,
  // giving twelve pins in three passes. The outer values 38 and 62 are where the body's 8-unit
  // corners end and its straight edges begin.
  for (const double at : {38.0, 50.0, 62.0}) {
    pins.addPath(line(P(22, at), P(30, at)));
    pins.addPath(line(P(70, at), P(78, at)));
    pins.addPath(line(P(at, 22), P(at, 30)));
    pins.addPath(line(P(at, 70), P(at, 78)));
  }
  canvas.stroke(pins, tone.mid(), 3.8);
  canvas.fill(rect(30, 30, 40, 40, 8), tone.primary());
  canvas.fill(rect(40.5, 40.5, 19, 19, 4.5), tone.onPrimaryAccent());
}

void drawVastrel(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(circle(50, 50, 25.5), tone.soft(), tone.primary(), 4.2);
  // The trace starts at x 27 and ends at 73, so with its 2-unit caps it runs into the ring, whose
  // inner edge lies near 26.7 and 73.3 at this height. The third point, (43, 36), is also the
  // centre of the accent dot.
  canvas.stroke(polyline({P(27, 52), P(37, 52), P(43, 36), P(51, 63), P(57, 45), P(62, 52), P(73, 52)}),
                tone.primary(), 4);
  canvas.fill(circle(43, 36, 3.2), tone.accent());
}

void drawWendrop(Canvas& canvas, const Tone& tone) {
  // An octagon made from the square 23 to 77 by cutting 16 units off each corner; the cross is
  // then erased from it, so whatever lies behind the emblem shows through.
  canvas.fill(polygon({P(39, 23), P(61, 23), P(77, 39), P(77, 61), P(61, 77), P(39, 77), P(23, 61), P(23, 39)}),
              tone.primary());
  canvas.stroke(united({line(P(40, 40), P(60, 60)), line(P(60, 40), P(40, 60))}), tone.cutout(1), 5.8);
}

void drawYarrick(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(rect(21, 33, 52, 34, 8), tone.soft(), tone.primary(), 3.8);
  // The outline reaches 1.9 units beyond the body's right edge, to 74.9, so this cap at 75 sits
  // right against it. Moving the body or changing its outline width means moving the cap too.
  canvas.fill(rect(75, 43, 4.8, 14, 2.4), tone.primary());
  canvas.fill(polygon({P(50, 36.5), P(39.5, 51.5), P(47.5, 51.5), P(44.5, 63.5), P(56.5, 48.5), P(48.5, 48.5)}),
              tone.highlight());
}

void drawZorvan(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(32, 23, 45, 31, 6.5), tone.mid());
  // The halo has to come between the two cards: it erases a rim from the back card, and the front
  // card then fills all but 2 units of it on each side. Called after the front card, it would
  // erase that card as well.
  canvas.halo(rect(20, 32, 50, 36, 8), tone);
  canvas.fill(rect(22, 34, 46, 32, 7), tone.primary());
  // Erasing radius 8.2 and then painting radius 4.2 leaves a clear ring 4 units wide around the
  // dot.
  canvas.fill(circle(45, 50, 8.2), tone.cutout(1));
  canvas.fill(circle(45, 50, 4.2), tone.accent());
  canvas.fill(rect(36, 71, 18, 4.4, 2.2), tone.primaryAlpha(0.8));
}

void drawAbernel(Canvas& canvas, const Tone& tone) {
  // A corner radius of 16 is half the width of 32, which turns the rectangle into a capsule; the
  // 5-unit wheel with radius 2.5 works the same way.
  canvas.fill(rect(31, 23, 32, 52, 16), tone.primary());
  canvas.fill(rect(44.5, 31, 5, 12, 2.5), tone.onPrimaryAccent());
  canvas.stroke(line(P(31, 45), P(63, 45)), tone.cutout(0.5), 2.2);
  canvas.stroke(arc(P(64, 49), 9, -42, 42), tone.accent(), 3.4);
  canvas.stroke(arc(P(64, 49), 15, -42, 42), tone.mid(), 3.4);
}

// Four tiles of 24.5 units with a 5-unit gap (23 + 24.5 = 47.5, next tile at 52.5) fill the square
// from 23 to 77. They don't overlap, so the translucent tiles keep an even tint.
void drawCindrel(Canvas& canvas, const Tone& tone) {
  constexpr double side = 24.5;
  canvas.fill(rect(23, 23, side, side, 6.5), tone.primary());
  canvas.fill(rect(28, 28, 14.5, 3.2, 1.6), tone.cutout(0.55));
  canvas.fill(rect(52.5, 23, side, side, 6.5), tone.primaryAlpha(0.36));
  canvas.fill(rect(23, 52.5, side, side, 6.5), tone.primaryAlpha(0.36));
  canvas.fill(rect(52.5, 52.5, side, side, 6.5), tone.accentAlpha(0.95));
  // The dot is centred on the last tile, at 52.5 + 12.25 = 64.75 on both axes, and follows the
  // tile size if that changes.
  canvas.fill(circle(52.5 + side / 2, 52.5 + side / 2, 4), tone.cutout(0.65));
}

void drawDalvent(Canvas& canvas, const Tone& tone) {
  VornFlatDraw::displayFrame(canvas, tone);
  // Each shaft stops half a unit short of its arrow tip, and united lets shaft and head go down as
  // one stroke. The second arrow is this one mirrored about x = 50 and moved 10.5 units down.
  canvas.stroke(united({line(P(34, 39.5), P(61, 39.5)), polyline({P(55.5, 34.2), P(61.5, 39.5), P(55.5, 44.8)})}),
                tone.primary(), 3.4);
  canvas.stroke(united({line(P(66, 50), P(39, 50)), polyline({P(44.5, 44.7), P(38.5, 50), P(44.5, 55.3)})}),
                tone.accent(), 3.4);
}

void drawEbrisk(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(23, 26, 24, 48, 6.5), tone.primary());
  canvas.fill(rect(31, 31, 8, 2.6, 1.3), tone.cutout(0.75));
  // The outer arc reaches x = 52 + 13.5 + 1.8 = 67.3 with its stroke, which keeps it clear of the
  // bar starting at 70.
  canvas.stroke(united({arc(P(52, 50), 7.5, -45, 45), arc(P(52, 50), 13.5, -45, 45)}), tone.accent(), 3.6);
  canvas.fill(rect(70, 29, 8, 42, 4), tone.mid());
}

void drawFenwold(Canvas& canvas, const Tone& tone) {
  const P source(28, 72);
  // Negative angles point upward here, so -86 to -4 runs from almost straight up to almost level
  // on the right. The three arcs share the centre of the dot, so they stay concentric only while
  // both use (28, 72).
  canvas.stroke(arc(source, 44, -86, -4), tone.mid(), 5);
  canvas.stroke(arc(source, 30, -86, -4), tone.primary(), 5.2);
  canvas.stroke(arc(source, 16.5, -86, -4), tone.accent(), 5.2);
  canvas.fill(circle(28, 72, 6.5), tone.primary());
}

void drawGorlan(Canvas& canvas, const Tone& tone) {
  const P mast(50, 40);
  // The range 138 to 222 is -42 to 42 mirrored about the vertical axis (180 - 42 and 180 + 42), so
  // the waves on both sides match.
  canvas.stroke(united({arc(mast, 13, -42, 42), arc(mast, 13, 138, 222)}), tone.accent(), 3.8);
  canvas.stroke(united({arc(mast, 22, -42, 42), arc(mast, 22, 138, 222)}), tone.mid(), 3.8);
  canvas.fill(circle(50, 40, 5.8), tone.highlight());
  canvas.stroke(united({line(P(50, 46), P(50, 75)), line(P(37, 75), P(63, 75))}), tone.primary(), 5);
}

void drawHarvick(Canvas& canvas, const Tone& tone) {
  VornFlatDraw::splitShield(canvas, tone);
  canvas.stroke(line(P(38, 49), P(62, 49)), tone.cutout(1), 3.4);
  // The hub is erased at radius 7.4 and refilled at 4.8 in the next call, which leaves a 2.6-unit
  // clear ring that separates the accent from the shield.
  canvas.fill(united({circle(38, 49, 4.5), circle(62, 49, 4.5), circle(50, 49, 7.4)}), tone.cutout(1));
  canvas.fill(circle(50, 49, 4.8), tone.accent());
}

void drawIlvane(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(circle(47, 48, 22.5), tone.soft(), tone.primary(), 3.8);
  canvas.stroke(united({line(P(25, 48), P(69, 48)), ellipse(36, 25.5, 22, 45)}), tone.primary(), 2.8);
  // The halo diamond reaches 13.5 units from its centre and the badge 11.5. Two units at the
  // points make a rim of about 1.4 units along the slanted sides.
  canvas.halo(polygon({P(66, 51.5), P(79.5, 65), P(66, 78.5), P(52.5, 65)}), tone);
  canvas.fill(polygon({P(66, 53.5), P(77.5, 65), P(66, 76.5), P(54.5, 65)}), tone.accent());
  canvas.fill(circle(66, 65, 3.8), tone.cutout(1));
}

void drawJestrin(Canvas& canvas, const Tone& tone) {
  canvas.fill(VornFlatDraw::shieldOutline(), tone.primary());
  // A cut-out below full strength thins the shield instead of piercing it: 0.7 leaves 30 % of its
  // opacity in this ring and 0.9 leaves 10 % in the inner one.
  canvas.stroke(circle(50, 48, 14.5), tone.cutout(0.7), 3);
  canvas.stroke(circle(50, 48, 8.5), tone.cutout(0.9), 3);
  canvas.fill(circle(50, 48, 3.8), tone.onPrimaryAccent());
}

void drawKorrel(Canvas& canvas, const Tone& tone) {
  canvas.stroke(polyline({P(41, 27), P(50, 35), P(59, 27)}), tone.accent(), 4.4);
  // Painted after the accent chevron because the shaft starts at y 34, inside the chevron's lower
  // point, and has to cover it.
  canvas.stroke(united({line(P(50, 34), P(50, 59)), polyline({P(37, 49), P(50, 61.5), P(63, 49)})}),
                tone.primary(), 5.5);
  canvas.fill(rect(25, 69, 50, 6.2, 3.1), tone.mid());
}

void drawLesvane(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(circle(50, 50, 26), tone.soft(), tone.primary(), 4);
  canvas.stroke(united({line(P(41, 35), P(41, 61)), polyline({P(34.5, 55), P(41, 62), P(47.5, 55)})}),
                tone.primary(), 4.4);
  // The first arrow turned half a turn about (50, 50): (41, 35) becomes (59, 65). Change both
  // together to keep the pair balanced.
  canvas.stroke(united({line(P(59, 65), P(59, 39)), polyline({P(52.5, 45), P(59, 38), P(65.5, 45)})}),
                tone.accent(), 4.4);
}

void drawMirkel(Canvas& canvas, const Tone& tone) {
  canvas.fill(polygon({P(22, 46), P(76, 24), P(47, 53)}), tone.primary());
  canvas.fill(polygon({P(47, 53), P(76, 24), P(56, 76)}), tone.mid());
  // The erased fold follows the edge the two polygons share, and stops at (74, 26) instead of the
  // tip at (76, 24) so that its round cap doesn't cut the tip off.
  canvas.stroke(line(P(47, 53), P(74, 26)), tone.cutout(1), 2.2);
  canvas.fill(united({rect(24, 63, 15, 4.4, 2.2), rect(24, 71, 10, 4.4, 2.2)}), tone.accent());
}

void drawNoxley(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(rect(21, 25, 58, 50, 11), tone.soft(), tone.stroke(), 1.6);
  // The chevron is a filled outline, not a stroked polyline, since stroke would round its corners.
  canvas.fill(polygon({P(30, 40.5), P(34.4, 36.2), P(48.2, 50), P(34.4, 63.8), P(30, 59.5), P(39.5, 50)}),
              tone.primary());
  canvas.fill(rect(50.5, 56.5, 18.5, 5.8, 2.9), tone.accent());
}

void drawOrvane(Canvas& canvas, const Tone& tone) {
  // Three bars 14 high start 19 apart, leaving 5-unit gaps. The list's pairs must all have one
  // type, so the y values are all written as doubles.
  for (const auto& [y, paint] : {std::pair{24.0, tone.primary()}, std::pair{43.0, tone.mid()},
                                 std::pair{62.0, tone.primary()}}) {
    canvas.fill(rect(25, y, 50, 14, 7), paint);
  }
  // Marks sit on the bars' centre lines: 24 + 7 = 31 and 43 + 7 = 50 here, and 62 + 7 = 69 for the
  // pill below.
  canvas.fill(united({circle(35, 31, 3), circle(35, 50, 3)}), tone.cutout(1));
  canvas.fill(rect(32, 67, 14, 4, 2), tone.onPrimaryAccent());
}

void drawPlessor(Canvas& canvas, const Tone& tone) {
  canvas.stroke(arc(P(50, 35), 12, -135, -45), tone.accent(), 3.6);
  canvas.stroke(arc(P(50, 35), 19, -135, -45), tone.mid(), 3.2);
  canvas.fill(rect(22, 38, 56, 16.5, 6), tone.primary());
  canvas.fill(rect(22, 58.5, 56, 16.5, 6), tone.mid());
  // The dot's y is the middle of its unit, 38 + 16.5 / 2 = 46.25; the lower one is 58.5 + 8.25 =
  // 66.75.
  canvas.fill(circle(32, 46.25, 3.2), tone.onPrimaryAccent());
  canvas.fill(circle(32, 66.75, 3.2), tone.cutout(1));
  canvas.fill(rect(42, 44.5, 26, 3.4, 1.7), tone.cutout(0.75));
  canvas.fill(rect(42, 65, 20, 3.4, 1.7), tone.cutout(0.65));
}

void drawQuiltan(Canvas& canvas, const Tone& tone) {
  VornFlatDraw::splitShield(canvas, tone);
  // The circle reaches down to 52.2 and the wedge starts at 49, so the two overlap and join into
  // one opening without a seam.
  canvas.fill(united({circle(50, 45, 7.2), polygon({P(46.5, 49), P(53.5, 49), P(55, 61), P(45, 61)})}),
              tone.cutout(1));
  canvas.fill(circle(50, 45, 3.4), tone.accent());
}

void drawRusken(Canvas& canvas, const Tone& tone) {
  canvas.fill(polygon({P(50, 22.5), P(72.5, 35), P(50, 47), P(27.5, 35)}), tone.primary());
  // The side faces mirror each other about x = 50 and leave 4 units between their inner edges (48
  // and 52); that empty strip, not a drawn line, separates them.
  canvas.fill(polygon({P(25.5, 38), P(48, 50.3), P(48, 75.5), P(25.5, 62.6)}),
              tone.either(tone.primaryAlpha(0.65), tone.primaryAlpha(0.72)));
  canvas.fill(polygon({P(74.5, 38), P(52, 50.3), P(52, 75.5), P(74.5, 62.6)}),
              tone.either(tone.primaryAlpha(0.38), tone.accentAlpha(0.92)));
  // The stripes fall 6.6 units over 12, a slope of 0.55, which matches the upper edge of the right
  // face (12.3 over 22.5), so they appear to lie on it.
  canvas.stroke(united({line(P(57, 54), P(69, 47.4)), line(P(57, 62.5), P(69, 55.9))}), tone.cutout(0.65), 2.5);
}

void drawSelvor(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(25, 22, 50, 56, 9), tone.primary());
  canvas.fill(polygon({P(50, 35), P(61, 47), P(39, 47)}), tone.cutout(0.9));
  canvas.fill(rect(39, 51, 22, 4, 2), tone.cutout(0.75));
  canvas.fill(rect(32, 64, 24, 4.5, 2.25), tone.onPrimaryAccent());
  canvas.fill(circle(64, 66.25, 2.8), tone.cutout(1));
}

void drawTolvar(Canvas& canvas, const Tone& tone) {
  canvas.stroke(line(P(36, 30), P(36, 70)), tone.primary(), 5);
  QPainterPath branch(P(36, 66));
  // The control points lie straight above the start and straight below the end, so the branch
  // leaves the trunk and enters its node vertically.
  branch.cubicTo(36, 48, 64, 58, 64, 40);
  canvas.stroke(branch, tone.accent(), 5);
  // Nodes come after the lines to cover their ends, and each hole also erases the piece of line
  // beneath it.
  for (const auto& [node, paint] : {std::pair{P(36, 29), tone.primary()}, std::pair{P(36, 71), tone.primary()},
                                    std::pair{P(64, 38), tone.accent()}}) {
    canvas.fill(circle(node.x(), node.y(), 7.5), paint);
    canvas.fill(circle(node.x(), node.y(), 3), tone.cutout(1));
  }
}

void drawUmbrin(Canvas& canvas, const Tone& tone) {
  canvas.fill(VornFlatDraw::shieldOutline(), tone.primary());
  canvas.stroke(united({line(P(28, 43), P(72, 43)), line(P(31, 55), P(69, 55)), line(P(50, 30), P(50, 43)),
                        line(P(41, 43), P(41, 55)), line(P(59, 43), P(59, 55))}),
                tone.cutout(1), 2.6);
  // Fits inside the brick formed by the lines at y 43 and 55 and the joints at x 41 and 59, with
  // 0.7 units left to each erased line, so the shape holds whether the tone yields a half erasure
  // or the accent.
  canvas.fill(rect(43, 45, 14, 8, 2),
              tone.either(VornFlatPaint::cutout(0.5), VornFlatPaint::color(tone.accentColor)));
}

void drawVellis(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(27, 55, 46, 20, 6.5), tone.mid());
  // The halo ends at y 63, so of the 20-unit base only the lowest 12 stay visible when the tone
  // erases; otherwise the front card covers it down to 61.
  canvas.halo(rect(20, 23, 60, 40, 9), tone);
  canvas.fill(rect(22, 25, 56, 36, 8), tone.primary());
  canvas.fill(rect(41, 34, 18, 18, 4.5), tone.cutout(1));
  canvas.fill(rect(45.5, 38.5, 9, 9, 2.2), tone.accent());
}

void drawWistrel(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(45, 28, 30, 48, 7), tone.mid());
  // With the halo applied, the back card shows from x 59 on, beyond the 2-unit rim beside the
  // front card's edge at 57.
  canvas.halo(rect(23, 22, 36, 56, 8.5), tone);
  canvas.fill(rect(25, 24, 32, 52, 7.5), tone.primary());
  canvas.fill(rect(35, 29.5, 12, 2.8, 1.4), tone.cutout(0.75));
  canvas.fill(circle(41, 50, 8.2), tone.cutout(1));
  canvas.fill(circle(41, 50, 4.4), tone.accent());
}

void drawXerrin(Canvas& canvas, const Tone& tone) {
  const P centre(50, 50);
  canvas.stroke(circle(50, 50, 21.5), tone.primary(), 10.5);
  constexpr std::array<std::pair<double, double>, 4> segments{{{-102, -78}, {78, 102}, {-12, 12}, {168, 192}}};
  QPainterPath marks;
  for (const auto& [from, to] : segments) {
    marks.addPath(arc(centre, 21.5, from, to));
  }
  // The marks are 11 wide over a ring of 10.5, a quarter unit more on each side, so no sliver of
  // ring colour is left along their edges. Each arc starts a subpath of its own, so the stroke
  // doesn't join them.
  canvas.stroke(marks, tone.either(VornFlatPaint::cutout(0.62), VornFlatPaint::color(tone.accentColor)), 11);
}

void drawYonvel(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(23, 22, 54, 56, 10), tone.primary());
  canvas.stroke(circle(50, 44.5, 14.5), tone.cutout(0.42), 3);
  // Erases at full strength across the fainter dial ring, so the trace stays readable where the
  // two cross.
  canvas.stroke(polyline({P(30, 45), P(39.5, 45), P(44.5, 34.5), P(51.5, 54.5), P(56.5, 41), P(60.5, 45), P(70, 45)}),
                tone.cutout(1), 3.5);
  canvas.fill(rect(31, 65.5, 25, 4.5, 2.25), tone.onPrimaryAccent());
  canvas.fill(circle(65, 67.75, 3), tone.cutout(1));
}

void drawZandry(Canvas& canvas, const Tone& tone) {
  VornFlatDraw::splitShield(canvas, tone);
  // Centred on (50, 48.5), 16 wide and 18 high; it must follow the shield, which would otherwise
  // cover it.
  canvas.fill(polygon({P(50, 39.5), P(58, 48.5), P(50, 57.5), P(42, 48.5)}), tone.onPrimaryAccent());
}

void drawArvessa(Canvas& canvas, const Tone& tone) {
  canvas.fill(VornFlatDraw::shieldOutline(), tone.primary());
  // Runs clockwise for 275° and leaves an 85° opening at the top, from 225 round to 310. The
  // triangle in the next call covers the 225° end as an arrowhead; where they overlap the two
  // erasures multiply, leaving under 1 % instead of 8 %.
  canvas.stroke(arc(P(50, 49), 12.5, -50, 225), tone.cutout(0.92), 3.4);
  canvas.fill(polygon({P(37, 43), P(44.5, 36.5), P(45, 44.5)}), tone.cutout(0.92));
  canvas.stroke(polyline({P(50, 41.5), P(50, 49.5), P(56.5, 53)}), tone.cutout(1), 3.4);
  canvas.fill(circle(50, 49, 2.8), tone.accent());
}

}  // namespace

// A new identity in this group needs both a drawing function and a case here; without the case it
// lands in default, which returns false with the painter untouched. The canvas only refers to the
// painter, so it can be made afresh for each call.
bool draw(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone) {
  using enum VornAppIdentity;
  VornEmblemCanvas canvas(painter);
  switch (identity) {
    case sorvik: drawSorvik(canvas, tone); return true;
    case tindle: drawTindle(canvas, tone); return true;
    case vastrel: drawVastrel(canvas, tone); return true;
    case wendrop: drawWendrop(canvas, tone); return true;
    case yarrick: drawYarrick(canvas, tone); return true;
    case zorvan: drawZorvan(canvas, tone); return true;
    case abernel: drawAbernel(canvas, tone); return true;
    case cindrel: drawCindrel(canvas, tone); return true;
    case dalvent: drawDalvent(canvas, tone); return true;
    case ebrisk: drawEbrisk(canvas, tone); return true;
    case fenwold: drawFenwold(canvas, tone); return true;
    case gorlan: drawGorlan(canvas, tone); return true;
    case harvick: drawHarvick(canvas, tone); return true;
    case ilvane: drawIlvane(canvas, tone); return true;
    case jestrin: drawJestrin(canvas, tone); return true;
    case korrel: drawKorrel(canvas, tone); return true;
    case lesvane: drawLesvane(canvas, tone); return true;
    case mirkel: drawMirkel(canvas, tone); return true;
    case noxley: drawNoxley(canvas, tone); return true;
    case orvane: drawOrvane(canvas, tone); return true;
    case plessor: drawPlessor(canvas, tone); return true;
    case quiltan: drawQuiltan(canvas, tone); return true;
    case rusken: drawRusken(canvas, tone); return true;
    case selvor: drawSelvor(canvas, tone); return true;
    case tolvar: drawTolvar(canvas, tone); return true;
    case umbrin: drawUmbrin(canvas, tone); return true;
    case vellis: drawVellis(canvas, tone); return true;
    case wistrel: drawWistrel(canvas, tone); return true;
    case xerrin: drawXerrin(canvas, tone); return true;
    case yonvel: drawYonvel(canvas, tone); return true;
    case zandry: drawZandry(canvas, tone); return true;
    case arvessa: drawArvessa(canvas, tone); return true;
    default: return false;
  }
}

}  // namespace vorn::VornEmblemArtworkSystemNet
