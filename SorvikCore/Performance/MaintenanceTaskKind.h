#pragma once
// The nine one-click maintenance chores, in the order the performance panel
// shows them, with their titles, one-sentence descriptions and symbols. A
// plain enumeration; its raw value and identity are the case name.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class MaintenanceTaskKind {
  flushDNSCache,
  thinLocalSnapshots,
  rebuildLaunchServices,
  resetQuickLookCache,
  clearUserFontCache,
  verifySpotlightIndex,
  pruneUnavailableSimulators,
  emptyUserTrash,
  optimizeRAM,
};

// In declaration order.
const std::array<MaintenanceTaskKind, 9>& allMaintenanceTaskKinds();

std::string_view rawValue(MaintenanceTaskKind kind);
// Exact and case-sensitive; nothing for any other text.
std::optional<MaintenanceTaskKind> maintenanceTaskKindFromRawValue(std::string_view raw);

std::string title(MaintenanceTaskKind kind, vorn::VornLanguage language);
std::string description(MaintenanceTaskKind kind, vorn::VornLanguage language);
std::string_view symbolName(MaintenanceTaskKind kind);

}  // namespace sorvik
