#pragma once
// The emblems of the suite's productivity applications, the identities at
// positions 0 to 26.

#include "VornKit/Design/Emblems/VornAppIdentity.h"
#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <QPainter>

namespace vorn::VornEmblemArtworkProductivity {

// Draws the emblem of an identity at positions 0 to 26 on `painter`, which is
// in design space, and returns true; draws nothing and returns false for any
// other identity.
bool draw(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone);

}  // namespace vorn::VornEmblemArtworkProductivity
