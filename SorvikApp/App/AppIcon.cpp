#include "SorvikApp/App/AppIcon.h"

#include "VornKit/Design/Emblems/VornAppIcon.h"

namespace sorvik {

QIcon appIcon() {
  return vorn::VornAppIcon::icon(vorn::VornAppIdentity::sorvik, vorn::VornProductPalette::deepEmerald);
}

}  // namespace sorvik
