#pragma once
// Whether the running application starts at login, through the desktop's
// autostart entry (see XdgAutostartLoginItem). Called on the main thread.

#include "VornKit/Platform/LoginItemService.h"

namespace vorn::VornLaunchAtLogin {

// True only while the entry is registered and enabled.
bool isEnabled();
bool isEnabled(const LoginItemService& service);

// Enables the entry or hides it; false when that failed (the caller reads
// isEnabled() again and tells the user).
bool setEnabled(bool enabled);
bool setEnabled(LoginItemService& service, bool enabled);

}  // namespace vorn::VornLaunchAtLogin
