#pragma once
// The version that is running: the marketing version ("1.1.2") and the build
// number ("107") read from a bundle's information, with fallbacks for every
// missing or unusable value, and the ways they are shown ("v1.1.2",
// "v1.1.2 (107)").

#include "VornKit/System/VornBundle.h"
#include "VornKit/System/VornSemVer.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct VornAppVersion {
  std::string shortVersion;
  std::string buildNumber;

  // "CFBundleShortVersionString" and "CFBundleVersion" of the bundle, trimmed;
  // a missing, non-text or blank value gives its fallback. Never fails.
  static VornAppVersion current(const VornBundle& bundle, std::string_view fallbackVersion,
                                std::string_view fallbackBuild);

  // "v" + shortVersion.
  std::string tag() const;
  // "v" + shortVersion + " (" + buildNumber + ")".
  std::string detailedDisplay() const;
  // shortVersion as a version, when it is one.
  std::optional<VornSemVer> semVer() const;

  friend bool operator==(const VornAppVersion&, const VornAppVersion&) = default;
};

}  // namespace vorn
