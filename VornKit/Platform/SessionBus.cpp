#include "VornKit/Platform/SessionBus.h"

namespace vorn {

SessionBusReference::SessionBusReference() {
  GError* failure = nullptr;
  connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (connection_ == nullptr) {
    error_ = failure != nullptr ? failure->message : "no D-Bus session bus";
    g_clear_error(&failure);
    return;
  }
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

SessionBusReference::~SessionBusReference() {
  if (connection_ != nullptr) {
    g_object_unref(connection_);
  }
}

}  // namespace vorn
