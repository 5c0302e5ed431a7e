#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Utilities/PathText.h"

namespace sorvik {

TrashedAppLeftoverAlert::TrashedAppLeftoverAlert(std::string appName, std::string bundleIdentifier,
                                                 std::string trashedAppURL, std::vector<AppLeftoverItem> leftovers,
                                                 Date detectedAt)
    : id(bundleIdentifier + ":" + std::string(vorn::lastPathComponent(trashedAppURL))),
      appName(std::move(appName)),
      bundleIdentifier(std::move(bundleIdentifier)),
      trashedAppURL(std::move(trashedAppURL)),
      leftovers(std::move(leftovers)),
      detectedAt(detectedAt) {}

int64_t TrashedAppLeftoverAlert::totalLeftoverBytes() const {
  // What moving them all frees, as the confirmation the banner leads to
  // counts it: a file two of them hold names of, once.
  RemovalTally total;
  for (const AppLeftoverItem& leftover : leftovers) {
    total.add(leftover.blocks);
  }
  return total.bytes();
}

}  // namespace sorvik
