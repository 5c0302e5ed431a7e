#pragma once
// Where a startup item was found: the user's own folders, the system's
// folders for items that start in every user's session, or the system's
// background services. A plain enumeration; its raw value is the case name.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class StartupItemScope { userLaunchAgent, globalLaunchAgent, globalLaunchDaemon };

// In declaration order.
const std::array<StartupItemScope, 3>& allStartupItemScopes();

std::string_view rawValue(StartupItemScope scope);
// Exact and case-sensitive; nothing for any other text.
std::optional<StartupItemScope> startupItemScopeFromRawValue(std::string_view raw);

std::string displayName(StartupItemScope scope, vorn::VornLanguage language);

}  // namespace sorvik
