#include "VornKit/System/VornPermissionCenter.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/DesktopSession.h"
#include "VornKit/System/VornBinaryLocator.h"

#include <string>

namespace vorn::VornPermissionCenter {

bool isAccessibilityGranted(bool /*prompt*/) { return currentDesktopSession() == DesktopSessionKind::x11; }

bool isScreenRecordingGranted() { return currentDesktopSession() == DesktopSessionKind::x11; }

bool openSystemSettings(VornSystemPermissionKind kind) {
  const auto program = VornBinaryLocator::locate("gnome-control-center");
  if (!program) {
    return false;
  }
  return ChildProcess::launchDetached(*program, {std::string(settingsPanel(kind))});
}

}  // namespace vorn::VornPermissionCenter
