#pragma once
// The colouring of an emblem. An emblem is drawn in two colours, a primary
// for the main shapes and an accent for the highlights, in one of two tones:
// white glass (white shapes with parts knocked out of them, for dark glass
// grounds) or flat light (the given colours, knock-outs painted in a light
// grey). Each part of an emblem names one of the paints a tone offers.
// Values; safe to share between threads.

#include "VornKit/Design/VornQtColor.h"

#include <QColor>

namespace vorn {

// How one part is painted: with a colour, or by erasing that fraction
// (0 to 1) of what the emblem drew beneath it.
class VornFlatPaint {
 public:
  static VornFlatPaint color(const QColor& color) { return VornFlatPaint(color, 0, false); }
  static VornFlatPaint cutout(double strength) { return VornFlatPaint(QColor(), strength, true); }

  bool isCutout() const { return isCutout_; }
  // The colour of a colour paint (invalid for a cut-out).
  const QColor& paintColor() const { return color_; }
  // The strength of a cut-out (0 for a colour paint).
  double strength() const { return strength_; }

  friend bool operator==(const VornFlatPaint&, const VornFlatPaint&) = default;

 private:
  VornFlatPaint(const QColor& color, double strength, bool isCutout)
      : color_(color), strength_(strength), isCutout_(isCutout) {}

  QColor color_;
  double strength_;
  bool isCutout_;
};

struct VornEmblemTone {
  QColor primaryColor;
  QColor accentColor;
  bool isWhiteGlass = true;

  // White at alpha 0.98 with a white accent at alpha 0.72, knock-outs erased.
  static const VornEmblemTone& whiteGlass();
  // The given colours; knock-outs are painted in knockoutColor().
  static VornEmblemTone flatLight(const QColor& primary, const QColor& accent);
  // The light grey of a flat-light knock-out, #EEF1F7.
  static QColor knockoutColor();
  // The strength with which white glass erases a knock-out of alpha `alpha`:
  // min(max(alpha × 1.15, 0.55), 1).
  static double glassCutoutStrength(double alpha);

  VornFlatPaint primary() const;
  VornFlatPaint accent() const;
  VornFlatPaint mid() const;     // primary at alpha 0.46
  VornFlatPaint soft() const;    // primary at 0.16 on glass, 0.11 in flat light
  VornFlatPaint stroke() const;  // primary at 0.42 on glass, 0.28 in flat light
  // An accent detail set into a primary shape: a cut-out of strength 0.86 on
  // glass, the accent colour in flat light.
  VornFlatPaint onPrimaryAccent() const;
  // A knock-out (slot, hole, text line, tick) of alpha `alpha`.
  VornFlatPaint cutout(double alpha) const;
  VornFlatPaint primaryAlpha(double alpha) const;
  VornFlatPaint accentAlpha(double alpha) const;
  // The artwork's highlight: the primary colour on glass, the accent colour
  // in flat light.
  VornFlatPaint highlight() const;
  // A part painted one way on glass and another in flat light.
  VornFlatPaint either(const VornFlatPaint& onGlass, const VornFlatPaint& inFlatLight) const {
    return isWhiteGlass ? onGlass : inFlatLight;
  }

  friend bool operator==(const VornEmblemTone&, const VornEmblemTone&) = default;
};

}  // namespace vorn
