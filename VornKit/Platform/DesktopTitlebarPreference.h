#pragma once
// What the desktop does on a double click in a window's title bar, in the
// kit's words: "Minimize", "None" or "Maximize". The desktop's setting
// ("action-double-click-titlebar" of the window-manager preferences) says
// "minimize", "none", "toggle-maximize" and a few more; the others (lower,
// menu, shade) have no counterpart in a header and read as "Maximize", as
// does a desktop without the setting. Reading it starts the desktop's
// settings tool and waits for it: call it off the GUI thread.

#include <string>
#include <string_view>

namespace vorn::desktopTitlebar {

// The kit's word for the desktop's value, quoted or not.
std::string doubleClickPreferenceFrom(std::string_view desktopValue);
// This session's setting; "Maximize" without one.
std::string readDoubleClickPreference();

}  // namespace vorn::desktopTitlebar
