#pragma once
// The App Trash Guard's notice that an application was moved to the Trash
// and left files behind: which application, where it lies in the Trash,
// and its leftovers (never empty, largest first). A plain immutable value;
// its identity is the identifier, ":" and the name the application has in
// the Trash.

#include "SorvikCore/Models/AppLeftover.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct TrashedAppLeftoverAlert {
  TrashedAppLeftoverAlert(std::string appName, std::string bundleIdentifier, std::string trashedAppURL,
                          std::vector<AppLeftoverItem> leftovers, Date detectedAt);

  std::string id;
  std::string appName;
  std::string bundleIdentifier;
  std::string trashedAppURL;
  std::vector<AppLeftoverItem> leftovers;
  Date detectedAt;

  // The sum of the leftovers' sizes; stops at the 64-bit limits.
  int64_t totalLeftoverBytes() const;

  friend bool operator==(const TrashedAppLeftoverAlert&, const TrashedAppLeftoverAlert&) = default;
};

}  // namespace sorvik
