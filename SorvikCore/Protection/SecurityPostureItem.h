#pragma once
// One of the five protections of the running system as the posture audit
// found it: its fixed id, texts in English and Turkish (the view renders
// them in the language shown, also for a scan made before a change of
// language), a symbol and a state. The state is what the security score
// reads. A plain value.

#include "VornKit/Localization/VornBilingualText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik {

enum class SecurityPostureState { protected_, warning, disabled, unknown };

const std::array<SecurityPostureState, 4>& allSecurityPostureStates();
// "protected", "warning", "disabled", "unknown".
std::string_view rawValue(SecurityPostureState state);
uint32_t accentHex(SecurityPostureState state);  // 0xRRGGBB

struct SecurityPostureItem {
  std::string id;  // "sip", "gatekeeper", "filevault", "firewall", "xprotect"
  vorn::VornBilingualText title;
  vorn::VornBilingualText statusText;
  vorn::VornBilingualText detail;
  std::string symbolName;
  SecurityPostureState state = SecurityPostureState::unknown;

  friend bool operator==(const SecurityPostureItem&, const SecurityPostureItem&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::SecurityPostureItem> {
  size_t operator()(const sorvik::SecurityPostureItem& item) const noexcept;
};
