/*
 * Reads and switches the login start through a LoginItemService; the overloads without a service
 * ask XdgAutostartLoginItem for the running application's item on each call.
 */
#include "VornKit/System/VornLaunchAtLogin.h"

namespace vorn::VornLaunchAtLogin {

bool isEnabled(const LoginItemService& service) {
  return service.status() == LoginItemService::Status::enabled;
}

bool isEnabled() { return isEnabled(*XdgAutostartLoginItem::forRunningApplication()); }

bool setEnabled(LoginItemService& service, bool enabled) {
  return enabled ? service.registerItem() : service.unregisterItem();
}

bool setEnabled(bool enabled) { return setEnabled(*XdgAutostartLoginItem::forRunningApplication(), enabled); }

}  // namespace vorn::VornLaunchAtLogin
