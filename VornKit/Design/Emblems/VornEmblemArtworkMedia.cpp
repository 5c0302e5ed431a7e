/*
 * Draws the emblems of the media applications out of simple shapes. The entry point wraps the
 * caller's painter in a canvas, picks a drawing by identity and returns false when the identity
 * has none here. Within a drawing later shapes cover earlier ones, so the order of calls is part
 * of the picture. Colours are asked of the tone by role, which lets one set of shapes serve each
 * tone, and many shapes are placed around the point (50, 50).
 */
#include "VornKit/Design/Emblems/VornEmblemArtworkMedia.h"

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"
#include "VornKit/Design/Emblems/VornFlatDraw.h"

#include <array>

namespace vorn::VornEmblemArtworkMedia {
namespace {

using namespace emblem;
using P = QPointF;
using Canvas = VornEmblemCanvas;
using Tone = VornEmblemTone;

void drawBrevan(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(22, 25, 56, 50, 9), tone.primary());
  // Both triangles stand on y = 69 and overlap between x = 47 and 57, where the fainter one lies
  // on top.
  canvas.fill(polygon({P(28, 69), P(44, 46), P(57, 69)}), tone.cutout(0.88));
  canvas.fill(polygon({P(47, 69), P(60, 52), P(72, 69)}), tone.cutout(0.54));
  canvas.fill(circle(63, 38, 5.8), tone.onPrimaryAccent());
}

void drawCaldris(Canvas& canvas, const Tone& tone) {
  // The four corners are joined into one path for a single stroke. Each arm is 13 units long, 24
  // to 37 or 63 to 76, mirrored about 50.
  canvas.stroke(united({polyline({P(24, 37), P(24, 24), P(37, 24)}), polyline({P(63, 24), P(76, 24), P(76, 37)}),
                        polyline({P(76, 63), P(76, 76), P(63, 76)}), polyline({P(37, 76), P(24, 76), P(24, 63)})}),
                tone.primary(), 4.6);
  canvas.fill(circle(50, 50, 14), tone.mid());
  canvas.fill(circle(50, 50, 7.5), tone.highlight());
}

void drawDresk(Canvas& canvas, const Tone& tone) {
  const P centre(50, 50);
  canvas.fill(circle(50, 50, 26), tone.primary());
  // The blades are 60 degrees apart, and each outer end is turned 48 degrees past its inner end,
  // so the lines slant instead of pointing at the centre: blade 1 runs from 60 to 108 degrees.
  for (int blade = 0; blade < 6; ++blade) {
    const double angle = 60.0 * blade;
    canvas.stroke(line(pointAt(centre, 10.5, angle), pointAt(centre, 25.5, angle + 48)), tone.cutout(1), 2.6);
  }
  // Has the radius at which the blades begin, so it covers their inner ends; it must follow them
  // and precede the accent dot.
  canvas.fill(circle(50, 50, 10.5), tone.cutout(1));
  canvas.fill(circle(50, 50, 6.5), tone.accent());
}

void drawFalvor(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(21, 31, 21, 11, 3.4), tone.primary());
  canvas.fill(rect(50, 31, 29, 11, 3.4), tone.primaryAlpha(0.38));
  canvas.fill(rect(21, 46.5, 21, 11, 3.4), tone.primaryAlpha(0.32));
  canvas.fill(rect(50, 46.5, 29, 11, 3.4), tone.primary());
  canvas.fill(rect(28, 62, 44, 8, 3), tone.primaryAlpha(0.24));
  // Drawn last because it crosses the bottom bar. Its stem, 44.5 to 47.5, runs in the gap between
  // the columns (42 to 50), and the triangle's tip reaches down into the stem, making one shape.
  canvas.fill(united({rect(44.5, 26.5, 3, 48, 1.5), polygon({P(40.6, 22.5), P(51.4, 22.5), P(46, 29.8)})}),
              tone.highlight());
}

void drawGrenlo(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(21, 26, 58, 48, 9), tone.primary());
  canvas.fill(polygon({P(43, 38), P(62, 48.5), P(43, 59)}), tone.cutout(1));
  canvas.fill(rect(29, 65, 42, 3.6, 1.8), tone.cutout(0.45));
  // Shares the track's origin and height, so it covers the first 22 of its 42 units and has to
  // come after it.
  canvas.fill(rect(29, 65, 22, 3.6, 1.8), tone.onPrimaryAccent());
}

void drawHoskar(Canvas& canvas, const Tone& tone) {
  canvas.stroke(arc(P(50, 50), 24, -145, -20), tone.primary(), 5);
  canvas.fill(polygon({P(74, 34), P(73, 47), P(62, 41)}), tone.primary());
  // This arc and its triangle are the first pair turned by 180 degrees about (50, 50): the angles
  // are 180 larger and (74, 34) becomes (26, 66). Change both pairs together.
  canvas.stroke(arc(P(50, 50), 24, 35, 160), tone.mid(), 5);
  canvas.fill(polygon({P(26, 66), P(27, 53), P(38, 59)}), tone.mid());
  canvas.fill(polygon({P(50, 40.5), P(59.5, 50), P(50, 59.5), P(40.5, 50)}), tone.accent());
}

void drawIstrel(Canvas& canvas, const Tone& tone) {
  VornFlatDraw::foldedSheet(canvas, tone);
  // The lines are cut into the sheet, so the sheet has to be drawn before them; their tops are 8.5
  // apart.
  canvas.fill(united({rect(35, 47.5, 22, 4.2, 2.1), rect(35, 56, 30, 4.2, 2.1), rect(35, 64.5, 17, 4.2, 2.1)}),
              tone.cutout(0.55));
}

void drawJandor(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(22, 27, 26, 46, 6), tone.primary());
  canvas.fill(rect(28, 40, 14, 3.6, 1.8), tone.cutout(0.7));
  canvas.fill(rect(28, 49, 14, 3.6, 1.8), tone.cutout(0.55));
  canvas.fill(rect(28, 58, 10, 3.6, 1.8), tone.cutout(0.55));
  canvas.fill(rect(52, 27, 26, 46, 6), tone.mid());
  // The top edge lies on the page's own at y = 27, and the middle point at 43.5, above the corners
  // at 48, makes the notch.
  canvas.fill(polygon({P(59, 27), P(69, 27), P(69, 48), P(64, 43.5), P(59, 48)}), tone.highlight());
}

void drawKalvern(Canvas& canvas, const Tone& tone) {
  struct Fader {
    double x;
    double levelTop;
    VornFlatPaint level;
    double knobTop;
  };
  const std::array<Fader, 3> faders{{
      {29.8, 42, tone.accent(), 37.5},
      {47.8, 57, tone.primaryAlpha(0.8), 53.5},
      {65.8, 36, tone.accent(), 32},
  }};
  // Tracks, levels and knobs are painted in three passes, so that each layer lies over the one
  // before it.
  for (const Fader& fader : faders) {
    canvas.fill(rect(fader.x, 25, 4.4, 50, 2.2), tone.primaryAlpha(0.24));
  }
  for (const Fader& fader : faders) {
    // A level reaches down to 75, the foot of the track (25 + 50); the first one, starting at 42,
    // is 33 high.
    canvas.fill(rect(fader.x, fader.levelTop, 4.4, 75 - fader.levelTop, 2.2), fader.level);
  }
  for (const Fader& fader : faders) {
    // Starting 4.8 to the left centres the 14-wide knob on the 4.4-wide track. In each entry the
    // knob spans the level's top: 37.5 to 44.9 around 42 in the first.
    canvas.fill(rect(fader.x - 4.8, fader.knobTop, 14, 7.4, 2.6), tone.primary());
  }
}

void drawLunder(Canvas& canvas, const Tone& tone) {
  canvas.fill(united({rect(37, 29, 5.5, 38, 2.75), rect(65, 24, 5.5, 37, 2.75)}), tone.primary());
  canvas.fill(polygon({P(37, 29), P(70.5, 22), P(70.5, 31), P(37, 38)}), tone.accent());
  // The heads are centred at the height where their stems end, 67 and 61, and cover those ends.
  canvas.fill(united({circle(33.5, 67, 8.8), circle(61.5, 61, 8.8)}), tone.primary());
}

void drawMestral(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(41.5, 23, 17, 30, 8.5), tone.primary());
  canvas.stroke(arc(P(50, 46), 15, 10, 170), tone.mid(), 4.2);
  // Begins at y = 61, the lowest point of the arc around (50, 46) with radius 15, so the two join.
  canvas.stroke(line(P(50, 61), P(50, 72)), tone.primary(), 4.2);
  canvas.stroke(line(P(40, 73), P(60, 73)), tone.primary(), 4.4);
  canvas.fill(united({rect(23, 37, 4.8, 18, 2.4), rect(72.2, 37, 4.8, 18, 2.4)}), tone.accent());
}

void drawNimbrel(Canvas& canvas, const Tone& tone) {
  struct Bar {
    double x;
    double height;
    bool strong;
  };
  constexpr std::array<Bar, 7> bars{{
      {24, 18, false},
      {32.5, 32, true},
      {41, 46, true},
      {49.5, 38, false},
      {58, 50, true},
      {66.5, 28, false},
      {75, 16, false},
  }};
  for (const Bar& bar : bars) {
    // A bar's x is its middle, and its height is split evenly about y = 50: 46 spans 27 to 73. The
    // radius is half the width, which rounds the ends fully.
    canvas.fill(rect(bar.x - 2.6, 50 - bar.height / 2, 5.2, bar.height, 2.6),
                bar.strong ? tone.primary() : tone.mid());
  }
  // Centred on the middle bar at 49.5 and drawn over it; it runs from 21 to 79, past the tallest
  // bar's 25 to 75.
  canvas.fill(rect(48.1, 21, 2.8, 58, 1.4), tone.highlight());
}

void drawOstwin(Canvas& canvas, const Tone& tone) {
  canvas.stroke(line(P(29, 32), P(71, 68)), tone.mid(), 2.6);
  // The control points lie straight above the start and straight below the end, so the curve
  // leaves and arrives vertically. The squares drawn afterwards hide both of its ends.
  QPainterPath curve(P(26, 71));
  curve.cubicTo(26, 32, 74, 68, 74, 29);
  canvas.stroke(curve, tone.primary(), 4.8);
  canvas.fill(united({circle(29, 32, 5.2), circle(71, 68, 5.2)}), tone.accent());
  canvas.fill(united({rect(21, 66, 10.5, 10.5, 2.6), rect(68.5, 23.5, 10.5, 10.5, 2.6)}), tone.primary());
}

void drawPellar(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(23, 23, 24, 24, 5.5), tone.mid());
  canvas.fill(rect(53, 53, 24, 24, 5.5), tone.mid());
  canvas.fill(rect(53, 23, 24, 24, 5.5), tone.accent());
  // Inside this call the coordinates are relative to the pivot (50, 50) and turned with it, which
  // is why they run on both sides of 0.
  canvas.rotated(P(50, 50), -45, [&] {
    // The cut-out is 2 units larger than the bar on each side, which parts the bar from the
    // squares beneath; it must be painted before the bar.
    canvas.fill(rect(-34, -9.5, 68, 19, 5.8), tone.cutout(1));
    canvas.fill(rect(-32, -7.5, 64, 15, 4.5), tone.primary());
    for (const double x : {-20.0, -10.0, 0.0, 10.0, 20.0}) {
      canvas.fill(rect(x - 1.2, -7.5, 2.4, 5.5, 1), tone.cutout(0.88));
    }
  });
}

void drawQuorrin(Canvas& canvas, const Tone& tone) {
  canvas.fill(rect(37, 25, 26, 10, 4), tone.mid());
  // Overlaps the lowest 3 units of the hump above, so no gap shows between them.
  canvas.fill(rect(21, 32, 58, 41, 9), tone.primary());
  canvas.fill(circle(50, 52.5, 13.5), tone.cutout(1));
  // Each circle is smaller than the one before and shares its centre, so the cut-out stays visible
  // as a ring 4.7 wide.
  canvas.fill(circle(50, 52.5, 8.8), tone.primary());
  canvas.fill(circle(50, 52.5, 4.4), tone.onPrimaryAccent());
  canvas.fill(circle(69, 40, 2.8), tone.onPrimaryAccent());
}

}  // namespace

bool draw(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone) {
  using enum VornAppIdentity;
  VornEmblemCanvas canvas(painter);
  switch (identity) {
    case brevan: drawBrevan(canvas, tone); return true;
    case caldris: drawCaldris(canvas, tone); return true;
    case dresk: drawDresk(canvas, tone); return true;
    case embrin:
      // The shared screen with a play triangle and a dot in the tone's own
      // colours, which never become knock-outs.
      VornFlatDraw::displayFrame(canvas, tone);
      canvas.fill(polygon({P(44, 36.5), P(60, 44.5), P(44, 52.5)}), VornFlatPaint::color(tone.primaryColor));
      canvas.fill(circle(31, 33.5, 3.2), VornFlatPaint::color(tone.accentColor));
      return true;
    case falvor: drawFalvor(canvas, tone); return true;
    case grenlo: drawGrenlo(canvas, tone); return true;
    case hoskar: drawHoskar(canvas, tone); return true;
    case istrel: drawIstrel(canvas, tone); return true;
    case jandor: drawJandor(canvas, tone); return true;
    case kalvern: drawKalvern(canvas, tone); return true;
    case lunder: drawLunder(canvas, tone); return true;
    case mestral: drawMestral(canvas, tone); return true;
    case nimbrel: drawNimbrel(canvas, tone); return true;
    case ostwin: drawOstwin(canvas, tone); return true;
    case pellar: drawPellar(canvas, tone); return true;
    case quorrin: drawQuorrin(canvas, tone); return true;
    // A media identity added to the enum without a case of its own would end here too, and its
    // emblem would not be drawn.
    default: return false;
  }
}

}  // namespace vorn::VornEmblemArtworkMedia
