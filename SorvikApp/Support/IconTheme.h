#pragma once
// Makes QIcon::fromTheme find the freedesktop icon theme everywhere. A
// desktop session names its theme and folders to Qt through the platform
// theme; without one (a bare window manager, the offscreen tests) Qt looks
// nowhere but its resources. Then the XDG data folders are searched and
// Adwaita, which the install script brings, stands in. GUI thread; cheap to
// call again.

namespace sorvik {

void ensureIconTheme();

}  // namespace sorvik
