/*
 * Tells the kind of graphical session from environment variables, counting an empty display
 * variable as unset.
 */
#include "VornKit/Platform/DesktopSession.h"

#include <cstdlib>
#include <string_view>

namespace vorn {

DesktopSessionKind currentDesktopSession() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
  };
  const char* type = std::getenv("XDG_SESSION_TYPE");
  // Tested before DISPLAY, which a Wayland session running Xwayland usually sets as well.
  if (set("WAYLAND_DISPLAY") || (type != nullptr && std::string_view(type) == "wayland")) {
    return DesktopSessionKind::wayland;
  }
  return set("DISPLAY") ? DesktopSessionKind::x11 : DesktopSessionKind::none;
}

}  // namespace vorn
