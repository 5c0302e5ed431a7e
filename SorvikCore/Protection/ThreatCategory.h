#pragma once
// What kind of threat a finding reports. The browser-extension and
// hidden-payload kinds exist for display only: no scan rule produces them
// (extensions are reported as extension findings). A plain enumeration; its
// raw value is the case name.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <string>
#include <string_view>

namespace sorvik {

enum class ThreatCategory {
  adwareOrPUP,
  suspiciousPersistence,
  brokenOrUnsignedBinary,
  riskyBrowserExtension,
  hiddenPayload,
};

// In declaration order.
const std::array<ThreatCategory, 5>& allThreatCategories();

std::string_view rawValue(ThreatCategory category);
std::string displayName(ThreatCategory category, vorn::VornLanguage language);

}  // namespace sorvik
