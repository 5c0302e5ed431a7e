#pragma once
// The emblems of the suite's system and network applications, the identities
// at positions 43 to 74, this application's own (`sorvik`) among them.

#include "VornKit/Design/Emblems/VornAppIdentity.h"
#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <QPainter>

namespace vorn::VornEmblemArtworkSystemNet {

// Draws the emblem of an identity at positions 43 to 74 on `painter`, which is
// in design space, and returns true; draws nothing and returns false for any
// other identity.
bool draw(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone);

}  // namespace vorn::VornEmblemArtworkSystemNet
