#pragma once
// Shapes that several emblems share: a screen on a stand, a sheet of paper
// with a folded corner, a shield split down the middle, and the whole shield's
// outline. Drawn on a canvas in design space, in the given tone.

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"
#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <QPainterPath>

namespace vorn::VornFlatDraw {

// A screen (58 × 39 at (21, 25)) filled `soft` and outlined in the primary
// colour, on a stand in the primary colour at alpha 0.82.
void displayFrame(VornEmblemCanvas& canvas, const VornEmblemTone& tone);
// A sheet in the primary colour with its top-right corner folded: the fold
// is a cut-out of strength 0.55 on glass, the accent colour in flat light.
void foldedSheet(VornEmblemCanvas& canvas, const VornEmblemTone& tone);
// A shield split by a 2.6-unit gap: the left half in the primary colour, the
// right half in the primary colour at alpha 0.46.
void splitShield(VornEmblemCanvas& canvas, const VornEmblemTone& tone);
// The whole shield's outline, from (50, 22.5) down to (50, 76.5).
QPainterPath shieldOutline();

}  // namespace vorn::VornFlatDraw
