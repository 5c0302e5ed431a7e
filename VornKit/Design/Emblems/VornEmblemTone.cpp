/*
 * Turns the named roles of an emblem's parts into paints. Colour roles start from the tone's two
 * colours, and where glass and flat light differ, isWhiteGlass picks the branch. On glass a
 * knock-out erases what lies beneath it, while in flat light it is painted over in a fixed grey.
 */
#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <algorithm>

namespace vorn {

const VornEmblemTone& VornEmblemTone::whiteGlass() {
  // Built once on first use; callers share the one instance by reference.
  static const VornEmblemTone tone{QColor::fromRgbF(1, 1, 1, 0.98f), QColor::fromRgbF(1, 1, 1, 0.72f),
                                   true};
  return tone;
}

VornEmblemTone VornEmblemTone::flatLight(const QColor& primary, const QColor& accent) {
  return VornEmblemTone{primary, accent, false};
}

QColor VornEmblemTone::knockoutColor() { return QColor(0xEE, 0xF1, 0xF7); }

double VornEmblemTone::glassCutoutStrength(double alpha) {
  // The floor keeps faint knock-outs visible: alpha 0.4 gives 0.46 and is raised to 0.55, while
  // 0.9 gives 1.035 and is held to 1, the most a cut-out can erase.
  return std::min(std::max(alpha * 1.15, 0.55), 1.0);
}

VornFlatPaint VornEmblemTone::primary() const { return VornFlatPaint::color(primaryColor); }

VornFlatPaint VornEmblemTone::accent() const { return VornFlatPaint::color(accentColor); }

VornFlatPaint VornEmblemTone::mid() const { return primaryAlpha(0.46); }

VornFlatPaint VornEmblemTone::soft() const { return primaryAlpha(isWhiteGlass ? 0.16 : 0.11); }

VornFlatPaint VornEmblemTone::stroke() const { return primaryAlpha(isWhiteGlass ? 0.42 : 0.28); }

VornFlatPaint VornEmblemTone::onPrimaryAccent() const {
  return isWhiteGlass ? VornFlatPaint::cutout(0.86) : accent();
}

VornFlatPaint VornEmblemTone::cutout(double alpha) const {
  return isWhiteGlass ? VornFlatPaint::cutout(glassCutoutStrength(alpha))
                      : VornFlatPaint::color(withAlpha(knockoutColor(), alpha));
}

VornFlatPaint VornEmblemTone::primaryAlpha(double alpha) const {
  return VornFlatPaint::color(withAlpha(primaryColor, alpha));
}

VornFlatPaint VornEmblemTone::accentAlpha(double alpha) const {
  return VornFlatPaint::color(withAlpha(accentColor, alpha));
}

VornFlatPaint VornEmblemTone::highlight() const { return isWhiteGlass ? primary() : accent(); }

}  // namespace vorn
