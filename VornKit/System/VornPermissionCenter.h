#pragma once
// The privacy permissions a suite application may need, as this system
// grants them. In an X11 session every program of the user may watch and
// send input and read the screen, so both checks answer true; a Wayland
// session gives neither globally (screen capture goes through the desktop
// portal's own prompt each time), and without a graphical session there is
// nothing to grant: both answer false. No check ever shows a dialog.

#include "VornKit/System/VornSystemPermissionKind.h"

namespace vorn::VornPermissionCenter {

// `prompt` is accepted for callers written for systems that ask the user;
// no request dialog exists here.
bool isAccessibilityGranted(bool prompt = false);
bool isScreenRecordingGranted();

// Opens the desktop settings program at the permission's panel; false when
// no settings program is installed.
bool openSystemSettings(VornSystemPermissionKind kind);

}  // namespace vorn::VornPermissionCenter
