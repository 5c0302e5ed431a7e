#pragma once
// Which kind of graphical session the process runs in, read from the
// environment at each call: a Wayland session (WAYLAND_DISPLAY, or
// XDG_SESSION_TYPE "wayland"), an X11 session (DISPLAY), or none.

namespace vorn {

enum class DesktopSessionKind { none, x11, wayland };

DesktopSessionKind currentDesktopSession();

}  // namespace vorn
