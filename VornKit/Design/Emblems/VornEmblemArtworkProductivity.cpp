/*
 * Draws the emblems of the productivity applications. The entry point puts a canvas over the
 * caller's painter and runs the one drawing that belongs to the identity, or returns false if
 * there is none. A drawing is a fixed sequence of fills and strokes, placed roughly between 20 and
 * 80 on both axes, in which later shapes cover earlier ones. Where a halo is used, it is slightly
 * larger than the shape it belongs to and is drawn just before it. The tone supplies each paint by
 * role, and no state is kept between calls.
 */
#include "VornKit/Design/Emblems/VornEmblemArtworkProductivity.h"

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"

#include <array>

namespace vorn::VornEmblemArtworkProductivity {
namespace {

using namespace emblem;
using P = QPointF;
using Canvas = VornEmblemCanvas;
using Tone = VornEmblemTone;

void drawAmbrel(Canvas& canvas, const Tone& tone) {
  // The two rows swap their widths, 32 and 18 above, 18 and 32 below, with a gap of 4 between
  // tiles; both rows therefore span 23 to 77.
  canvas.fill(rect(23, 23, 32, 24.5, 6), tone.primary());
  canvas.fill(rect(28, 28.5, 15, 3.2, 1.6), tone.cutout(0.65));
  canvas.fill(rect(59, 23, 18, 24.5, 6), tone.accent());
  canvas.fill(rect(23, 52.5, 18, 24.5, 6), tone.mid());
  canvas.fill(rect(45, 52.5, 32, 24.5, 6), tone.mid());
  canvas.fill(rect(50, 58, 18, 3.2, 1.6), tone.cutout(0.65));
}

void drawBexlin(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(23, 22, 36, 42, 7), tone.mid());
  canvas.fill(rect(41, 36, 36, 42, 7), tone.primary());
  canvas.fill(rect(48, 46, 22, 3.8, 1.9), tone.cutout(0.75));
  canvas.fill(rect(48, 54.5, 16, 3.8, 1.9), tone.cutout(0.6));
  // The badge lies over the front sheet's upper right corner: it ends at y = 37, one unit below
  // the sheet's top, and at x = 77, level with its right edge.
  canvas.fill(rect(61, 21, 16, 16, 5), tone.accent());
  // Shaft and head meet at the tip (72.5, 29) and are stroked as one path, centred in the badge at
  // (69, 29).
  canvas.stroke(united({line(P(65.5, 29), P(72.5, 29)), polyline({P(69.5, 26), P(72.5, 29), P(69.5, 32)})}),
                tone.cutout(1), 2.6);
}

void drawCorvady(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(circle(50, 50, 25), tone.soft(), tone.primary(), 4.5);
  canvas.fill(circle(50, 50, 12.5), tone.mid());
  canvas.fill(circle(50, 50, 5.5), tone.primary());
  const QPainterPath slash = line(P(27, 73), P(73, 27));
  // The same path is stroked twice, first 8.6 wide as a cut-out and then 4.4 wide, which leaves
  // 2.1 units clear on either side. The wide stroke has to come first.
  canvas.stroke(slash, tone.cutout(1), 8.6);
  canvas.stroke(slash, tone.highlight(), 4.4);
}

void drawDunmire(Canvas& canvas, const Tone& tone) {
  // Each layer is 8 units wider than the one behind it (40, 48, 56) and begins above that one's
  // foot, so the stack shows no gaps; all are centred on x = 50.
  canvas.fill(rect(30, 24, 40, 14, 5), tone.primaryAlpha(0.28));
  canvas.fill(rect(26, 33, 48, 16, 6), tone.mid());
  canvas.fill(rect(22, 44, 56, 32, 8), tone.primary());
  canvas.fill(rect(38, 55, 24, 5.5, 2.75), tone.onPrimaryAccent());
}

void drawElvask(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(rect(22, 25, 56, 20, 7), tone.soft(), tone.primary(), 3);
  canvas.fill(rect(30, 33, 18, 4.2, 2.1), tone.primary());
  canvas.fill(rect(52, 29.5, 3.4, 11, 1.7), tone.accent());
  canvas.fill(rect(22, 52, 56, 9.5, 4.5), tone.primary());
  // The two pieces and their gap fill the width of the bar above: 42 + 4 + 10 = 56.
  canvas.fill(rect(22, 66, 42, 9.5, 4.5), tone.mid());
  canvas.fill(rect(68, 66, 10, 9.5, 4.5), tone.accent());
}

void drawFennor(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(34, 22, 32, 28, 6), tone.mid());
  canvas.stroke(united({line(P(50, 31), P(50, 52)), polyline({P(42, 45), P(50, 53.5), P(58, 45)})}),
                tone.highlight(), 4.2);
  // The path is left open, so the tray has no top edge. Its lower corners curve over 8 units with
  // control points 4.5 along, which is close to a quarter circle.
  QPainterPath tray(P(23, 54));
  tray.lineTo(23, 68);
  tray.cubicTo(23, 72.5, 26.5, 76, 31, 76);
  tray.lineTo(69, 76);
  tray.cubicTo(73.5, 76, 77, 72.5, 77, 68);
  tray.lineTo(77, 54);
  canvas.stroke(tray, tone.primary(), 5.5);
}

void drawGalvit(Canvas& canvas, const Tone& tone) {
  for (const P corner : {P(25, 25), P(58, 25), P(25, 58), P(58, 58)}) {
    canvas.stroke(rect(corner.x(), corner.y(), 17, 17, 6.5), tone.primary(), 4.6);
  }
  // The corner squares end at 42 and begin again at 58, so this 16-unit square fits exactly
  // between them and meets their bounds at the corners.
  canvas.fillAndOutline(rect(42, 42, 16, 16, 3.5),
                        tone.either(tone.mid(), VornFlatPaint::color(tone.accentColor)), tone.primary(),
                        4.6);
}

void drawHemvix(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(26, 27, 48, 51, 8), tone.primary());
  // Comes after the board and before the clip, as it has to lie between them. It is 2 units wider
  // than the clip on either side and 1 higher.
  canvas.halo(rect(35, 20, 30, 13.5, 6.5), tone);
  canvas.fill(rect(37, 21, 26, 11, 5.5), tone.accent());
  canvas.fill(rect(44, 25, 12, 3, 1.5), tone.cutout(0.85));
  canvas.fill(rect(35, 43, 30, 4.2, 2.1), tone.cutout(0.7));
  canvas.fill(rect(35, 53, 24, 4.2, 2.1), tone.cutout(0.55));
  canvas.fill(rect(35, 63, 18, 4.2, 2.1), tone.cutout(0.55));
}

void drawIbrenn(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(25, 22, 50, 56, 8.5), tone.primary());
  canvas.fill(rect(33, 33, 26, 4.2, 2.1), tone.cutout(0.75));
  canvas.fill(rect(33, 42, 19, 4.2, 2.1), tone.cutout(0.55));
  canvas.fill(rect(33, 55.5, 11, 3.4, 1.7), tone.cutout(0.9));
  canvas.fill(rect(33, 62, 11, 3.4, 1.7), tone.cutout(0.9));
  // Spans 54.5 to 66.5, about a unit past the two short lines to its left (55.5 to 65.4) above and
  // below.
  canvas.fill(rect(49, 54.5, 18, 12, 4.5), tone.onPrimaryAccent());
}

void drawJovalt(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(25, 22, 46, 54, 8), tone.primary());
  canvas.fill(rect(33, 34, 28, 4.2, 2.1), tone.cutout(0.72));
  canvas.fill(rect(33, 44, 22, 4.2, 2.1), tone.cutout(0.56));
  canvas.fill(rect(33, 54, 15, 4.2, 2.1), tone.cutout(0.56));
  // Exceeds the badge by 2 units on each side, 52 to 80 against 54 to 78, and must come after the
  // page and its lines.
  canvas.halo(rect(52, 52, 28, 28, 8.5), tone);
  canvas.fill(rect(54, 54, 24, 24, 7), tone.accent());
  // The two strokes cross at (66, 66), the badge's centre, and reach 5.5 units each way.
  canvas.stroke(united({line(P(66, 60.5), P(66, 71.5)), line(P(60.5, 66), P(71.5, 66))}), tone.cutout(1),
                3.4);
}

void drawKestril(Canvas& canvas, const Tone& tone) {
  // The handle starts about 19.8 units from the lens's centre, just within its radius of 20, so
  // the outline drawn next covers that end.
  canvas.stroke(line(P(59, 59), P(75, 75)), tone.primary(), 7.5);
  canvas.fillAndOutline(circle(45, 45, 20), tone.soft(), tone.primary(), 5.5);
  canvas.stroke(arc(P(45, 45), 11.5, 210, 270), tone.accent(), 3.6);
}

void drawLirwen(Canvas& canvas, const Tone& tone) {
  QPainterPath links(P(38, 50));
  links.cubicTo(50, 50, 49, 34, 61, 34);
  // Opens a second branch in the same path from the same start. The two mirror each other about y
  // = 50, ending at 34 and 66, the middles of the right-hand blocks.
  links.moveTo(38, 50);
  links.cubicTo(50, 50, 49, 66, 61, 66);
  canvas.stroke(links, tone.mid(), 4);
  // The blocks come after the links to hide their ends: the links start at x = 38 inside this
  // block and end at 61 inside the others.
  canvas.fill(rect(22, 40, 20, 20, 6), tone.primary());
  canvas.fill(rect(58, 24, 20, 20, 6), tone.accent());
  canvas.fill(rect(58, 56, 20, 20, 6), tone.primary());
}

void drawMorvent(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(22, 24, 26, 52, 6.5), tone.primary());
  // The right column matches the left tile's height of 52: 24, a gap of 4, and 24 again.
  canvas.fill(rect(52, 24, 26, 24, 6.5), tone.accent());
  canvas.fill(rect(52, 52, 26, 24, 6.5), tone.mid());
}

void drawNesbil(Canvas& canvas, const Tone& tone) {
  // Each sheet lies 4 units further left and 10 lower than the one behind it, and the rearmost is
  // the faintest.
  canvas.fill(rect(31, 24, 46, 28, 7), tone.primaryAlpha(0.26));
  canvas.fill(rect(27, 34, 46, 28, 7), tone.mid());
  canvas.fill(rect(23, 44, 46, 31, 7.5), tone.primary());
  canvas.fill(rect(29.5, 50.5, 18, 4.4, 2.2), tone.onPrimaryAccent());
  canvas.fill(rect(29.5, 60, 32, 3.6, 1.8), tone.cutout(0.7));
}

void drawOrlath(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(22, 28, 56, 22, 11), tone.primary());
  canvas.fill(circle(36, 39, 3.4), tone.cutout(1));
  canvas.fill(circle(50, 39, 3.4), tone.onPrimaryAccent());
  canvas.fill(circle(64, 39, 3.4), tone.cutout(1));
  // The tail begins at y = 49, one unit inside the bubble, whose lower edge is at 50, so no gap
  // shows where they join.
  canvas.fill(polygon({P(45, 49), P(55, 49), P(50, 56)}), tone.primary());
  canvas.fill(rect(26, 61, 48, 6.5, 3.25), tone.mid());
  canvas.fill(rect(36, 71, 28, 4.5, 2.25), tone.accent());
}

void drawParvex(Canvas& canvas, const Tone& tone) {
  canvas.fillAndOutline(rect(21, 26, 58, 44, 8.5), tone.soft(), tone.primary(), 3.2);
  // Shares the frame's top edge at y = 26 and is centred on x = 50, hanging into the frame.
  canvas.fill(rect(34, 26, 32, 12.5, 5.5), tone.primary());
  canvas.fill(circle(43, 32.5, 2.6), tone.onPrimaryAccent());
  canvas.fill(rect(49, 30.8, 10.5, 3.4, 1.7), tone.cutout(0.85));
  canvas.fill(rect(35, 74, 30, 4.2, 2.1), tone.mid());
}

void drawQuenby(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(43, 21, 14, 5.5, 2.75), tone.primary());
  canvas.fillAndOutline(circle(50, 53, 23), tone.soft(), tone.mid(), 4.8);
  // Uses the ring's own centre and radius with a slightly wider pen, 5.2 against 4.8, so the ring
  // does not show along its edges.
  canvas.stroke(arc(P(50, 53), 23, -90, 35), tone.highlight(), 5.2);
  canvas.stroke(line(P(50, 53), P(50, 39)), tone.primary(), 3.8);
  canvas.stroke(line(P(50, 53), P(60, 58)), tone.primary(), 3.6);
  // Painted last to cover the point where both hands begin.
  canvas.fill(circle(50, 53, 3.5), tone.accent());
}

void drawRilmor(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(29, 21, 48, 52, 8), tone.mid());
  // One unit larger than the front page on each side; it has to be drawn between the two pages.
  canvas.halo(rect(21, 27, 50, 52, 9), tone);
  canvas.fill(rect(22, 28, 48, 50, 8), tone.primary());
  struct Row {
    double y;
    VornFlatPaint dot;
    double lineWidth;
    VornFlatPaint line;
  };
  // The lines get shorter from row to row to stay clear of the round badge: the last ends at 39 +
  // 13 = 52, left of the badge's halo, which begins at 54.5.
  const std::array<Row, 3> rows{{
      {40, tone.onPrimaryAccent(), 23, tone.cutout(0.88)},
      {53, tone.cutout(0.75), 19, tone.cutout(0.72)},
      {66, tone.cutout(0.55), 13, tone.cutout(0.55)},
  }};
  for (const Row& row : rows) {
    // A row's y is its middle: for 40 the dot is centred there and the line, 4 high, runs from 38
    // to 42.
    canvas.fill(circle(32, row.y, 3.4), row.dot);
    canvas.fill(rect(39, row.y - 2, row.lineWidth, 4, 2), row.line);
  }
  canvas.halo(circle(69, 67, 14.5), tone);
  canvas.fill(circle(69, 67, 12.2), tone.accent());
  canvas.stroke(polyline({P(63.5, 67.2), P(67.4, 71.2), P(75.2, 62.8)}), tone.cutout(1), 3.4);
}

void drawSevrin(Canvas& canvas, const Tone& tone) {
  // The lines end together at y = 33, 6 units above the cup, and the middle one starts 3 units
  // higher than its neighbours.
  for (const auto& [x, top] : {std::pair{40.0, 23.0}, std::pair{50.0, 20.0}, std::pair{60.0, 23.0}}) {
    canvas.stroke(line(P(x, top), P(x, 33)), tone.accent(), 3.6);
  }
  // The handle is stroked before the cup, whose right edge at 67 then hides the handle's left side
  // at 63.
  canvas.stroke(rect(63, 44, 13, 16, 6), tone.primary(), 4.2);
  canvas.fill(rect(25, 39, 42, 29, 9), tone.primary());
  canvas.fill(rect(23, 72, 50, 5.2, 2.6), tone.mid());
}

void drawTarvel(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(23, 27, 54, 20, 10), tone.primary());
  // The knob sits 10 units from the right end, the pill's own radius, so it is centred in the
  // rounded end. The lower pill has its knob at the left in the same way, at 33.
  canvas.fill(circle(67, 37, 7.2), tone.cutout(1));
  canvas.fill(circle(67, 37, 3.2), tone.accent());
  canvas.fill(rect(23, 53, 54, 20, 10), tone.primaryAlpha(0.32));
  canvas.fill(circle(33, 63, 7.2), tone.cutout(1));
}

void drawUlveth(Canvas& canvas, const Tone& tone) {
  canvas.stroke(line(P(29, 29), P(71, 71)), tone.accent(), 6.5);
  canvas.fill(circle(29, 29, 5.5), tone.accent());
  // Clears only the crossing, along the line of the next stroke. Being 11 wide against 7.8, it
  // leaves 1.6 units on either side, so that stroke seems to pass over the first; it must lie
  // between them.
  canvas.stroke(line(P(43, 57), P(57, 43)), tone.cutout(1), 11);
  canvas.stroke(line(P(29, 71), P(66, 34)), tone.primary(), 7.8);
  canvas.fill(circle(67, 33, 10.5), tone.primary());
  // In the turned frame 0 is the middle of the round head. The slot runs from 2 to 14, past the
  // radius of 10.5, so it opens the rim.
  canvas.rotated(P(67, 33), -45, [&] { canvas.fill(rect(2, -4.2, 12, 8.4, 2), tone.cutout(1)); });
}

void drawVarnol(Canvas& canvas, const Tone& tone) {
  canvas.stroke(arc(P(50, 50), 24, -42, 242), tone.primary(), 5.2);
  canvas.fill(polygon({P(72.5, 25.5), P(73.5, 38.5), P(60.8, 35.2)}), tone.primary());
  canvas.stroke(united({line(P(50, 62), P(50, 39)), polyline({P(41, 47), P(50, 37.5), P(59, 47)})}),
                tone.accent(), 5);
}

void drawWexlor(Canvas& canvas, const Tone& tone) {
  // The tops are 18.5 apart and each bar is 15 high, which leaves gaps of 3.5.
  for (const auto& [y, paint] : {std::pair{24.0, tone.primary()}, std::pair{42.5, tone.mid()},
                                 std::pair{61.0, tone.primary()}}) {
    canvas.fill(rect(23, y, 54, 15, 5), paint);
  }
  // Clears 2.5 units to the left and right of the upright and 1 above and below; it has to follow
  // the bars and precede the upright.
  canvas.halo(rect(40.5, 21, 19, 58, 5), tone);
  canvas.fill(rect(43, 22, 14, 56, 4), tone.accent());
  // Centred on (50, 50) within the upright, leaving 3.5 units at each side.
  canvas.fill(rect(46.5, 44.5, 7, 11, 2.5), tone.cutout(1));
}

void drawXandril(Canvas& canvas, const Tone& tone) {
  const P hub(50, 50);
  constexpr std::array<double, 6> angles{-90, -30, 30, 90, 150, 210};
  QPainterPath spokes;
  // The spokes are gathered into one path and stroked once; the hub disc painted later covers
  // their common start.
  for (const double angle : angles) {
    spokes.addPath(line(hub, pointAt(hub, 23.5, angle)));
  }
  canvas.stroke(spokes, tone.mid(), 3);
  for (size_t index = 0; index < angles.size(); ++index) {
    const P end = pointAt(hub, 23.5, angles[index]);
    // The angles are 60 degrees apart, so the parity of the index alternates the paints: -90, 30
    // and 150 get the primary one, the other three the accent.
    canvas.fill(circle(end.x(), end.y(), 5.5), index % 2 == 0 ? tone.primary() : tone.accent());
  }
  canvas.fill(circle(50, 50, 9.5), tone.primary());
  canvas.fill(circle(50, 50, 3.8), tone.cutout(1));
}

void drawYestral(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(30, 24, 40, 20, 5), tone.either(tone.mid(), VornFlatPaint::color(tone.accentColor)));
  // Reaches 2 units above the envelope but ends level with its foot at y = 74, so the gap shows
  // where the card sticks out behind.
  canvas.halo(rect(21, 32, 58, 42, 8.5), tone);
  canvas.fill(rect(22, 34, 56, 40, 8), tone.primary());
  canvas.stroke(polyline({P(26, 39), P(50, 56), P(74, 39)}), tone.cutout(1), 3.6);
}

void drawZelbin(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(22, 24, 56, 13, 5), tone.primary());
  // Two cells of 26 and a gap of 4 make up the header's width of 56. The rows start at 41 and 60,
  // which keeps gaps of 4 between them too.
  canvas.fill(rect(22, 41, 26, 15, 4.5), tone.mid());
  canvas.fill(rect(52, 41, 26, 15, 4.5), tone.accent());
  canvas.fill(rect(22, 60, 26, 15, 4.5), tone.primaryAlpha(0.28));
  canvas.fill(rect(52, 60, 26, 15, 4.5), tone.mid());
}

void drawArkenn(Canvas& canvas, const Tone& tone) {
  // Tab and back overlap, so they are united and filled as one shape; filled separately, a
  // translucent paint would be darker where they meet.
  canvas.fill(united({rect(22, 25, 24, 16, 5), rect(22, 31, 56, 14, 6)}), tone.mid());
  canvas.fill(rect(22, 37, 26.5, 38, 6.5), tone.primary());
  // The two halves of 26.5 and the gap of 3 between them add up to 56, the width of the back.
  canvas.fill(rect(51.5, 37, 26.5, 38, 6.5), tone.primaryAlpha(0.75));
  canvas.fill(rect(56.5, 46, 16.5, 4.2, 2.1), tone.onPrimaryAccent());
  canvas.fill(rect(56.5, 54.5, 12, 3.8, 1.9), tone.cutout(0.7));
}

}  // namespace

bool draw(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone) {
  using enum VornAppIdentity;
  VornEmblemCanvas canvas(painter);
  switch (identity) {
    case ambrel: drawAmbrel(canvas, tone); return true;
    case bexlin: drawBexlin(canvas, tone); return true;
    case corvady: drawCorvady(canvas, tone); return true;
    case dunmire: drawDunmire(canvas, tone); return true;
    case elvask: drawElvask(canvas, tone); return true;
    case fennor: drawFennor(canvas, tone); return true;
    case galvit: drawGalvit(canvas, tone); return true;
    case hemvix: drawHemvix(canvas, tone); return true;
    case ibrenn: drawIbrenn(canvas, tone); return true;
    case jovalt: drawJovalt(canvas, tone); return true;
    case kestril: drawKestril(canvas, tone); return true;
    case lirwen: drawLirwen(canvas, tone); return true;
    case morvent: drawMorvent(canvas, tone); return true;
    case nesbil: drawNesbil(canvas, tone); return true;
    case orlath: drawOrlath(canvas, tone); return true;
    case parvex: drawParvex(canvas, tone); return true;
    case quenby: drawQuenby(canvas, tone); return true;
    case rilmor: drawRilmor(canvas, tone); return true;
    case sevrin: drawSevrin(canvas, tone); return true;
    case tarvel: drawTarvel(canvas, tone); return true;
    case ulveth: drawUlveth(canvas, tone); return true;
    case varnol: drawVarnol(canvas, tone); return true;
    case wexlor: drawWexlor(canvas, tone); return true;
    case xandril: drawXandril(canvas, tone); return true;
    case yestral: drawYestral(canvas, tone); return true;
    case zelbin: drawZelbin(canvas, tone); return true;
    case arkenn: drawArkenn(canvas, tone); return true;
    // Reached by identities of the other groups, and by a productivity identity added to the enum
    // without a case here.
    default: return false;
  }
}

}  // namespace vorn::VornEmblemArtworkProductivity
