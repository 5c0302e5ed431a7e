#pragma once
// How grave a protection finding is, most severe first, with its label and
// accent colour. A plain enumeration; its raw value is the case name.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik {

enum class ThreatSeverity { high, medium, low, info };

// In declaration order: most severe first.
const std::array<ThreatSeverity, 4>& allThreatSeverities();

std::string_view rawValue(ThreatSeverity severity);
std::string displayName(ThreatSeverity severity, vorn::VornLanguage language);
uint32_t accentHex(ThreatSeverity severity);  // 0xRRGGBB

// Whether `left` is graver than `right` (info < low < medium < high).
inline bool isMoreSevere(ThreatSeverity left, ThreatSeverity right) {
  return static_cast<int>(left) < static_cast<int>(right);
}

}  // namespace sorvik
