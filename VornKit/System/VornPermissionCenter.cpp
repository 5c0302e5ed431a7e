#include "VornKit/System/VornPermissionCenter.h"

#include "VornKit/Platform/ApplicationLauncher.h"
#include "VornKit/Platform/DesktopSession.h"

namespace vorn::VornPermissionCenter {

bool isAccessibilityGranted(bool /*prompt*/) { return currentDesktopSession() == DesktopSessionKind::x11; }

bool isScreenRecordingGranted() { return currentDesktopSession() == DesktopSessionKind::x11; }

bool openSystemSettings(VornSystemPermissionKind kind) {
  // The desktop's settings program is the launcher's to know and find.
  return ApplicationLauncher::desktop()->openSettingsPanel(settingsPanel(kind));
}

}  // namespace vorn::VornPermissionCenter
