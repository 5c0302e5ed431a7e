#pragma once
// The user's D-Bus session bus for the kit's platform services (file-manager
// reveal, keychain). Unlike GLib's default, losing the bus does not end the
// process: the services then fail with an error instead. Internal to the
// Platform sources (it exposes GLib types).

#include <gio/gio.h>

#include <string>

namespace vorn::sessionBus {

// The shared connection (not to be unreferenced), or nothing with `error`
// describing why there is no session bus.
GDBusConnection* connection(std::string& error);

}  // namespace vorn::sessionBus
