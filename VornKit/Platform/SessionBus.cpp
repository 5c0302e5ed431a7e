#include "VornKit/Platform/SessionBus.h"

namespace vorn::sessionBus {

GDBusConnection* connection(std::string& error) {
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (bus == nullptr) {
    error = failure != nullptr ? failure->message : "no D-Bus session bus";
    g_clear_error(&failure);
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  // g_bus_get_sync adds a reference to the process-wide singleton, which
  // keeps one of its own.
  g_object_unref(bus);
  return bus;
}

}  // namespace vorn::sessionBus
