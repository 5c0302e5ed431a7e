/*
 * Works out the address of the user's session bus from the environment and opens a private
 * connection to it that lasts as long as the SessionBusReference. A failure leaves the connection
 * null and a message in its place.
 */
#include "VornKit/Platform/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>

namespace vorn {

std::optional<std::string> sessionBusAddress() {
  if (const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS"); value != nullptr && value[0] != '\0') {
    return std::string(value);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path counts as unset.
  if (runtime == nullptr || runtime[0] != '/') {
    return std::nullopt;
  }
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status {};
  // Only an existing socket yields an address, so callers can tell "no bus" without trying to
  // connect.
  if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
    return std::nullopt;
  }
  // Characters with a meaning in D-Bus addresses, such as commas, are percent-encoded;
  // "/run/user/1000/bus" stays as it is.
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

SessionBusReference::SessionBusReference(GCancellable* cancellable) {
  const std::optional<std::string> address = sessionBusAddress();
  if (!address) {
    error_ = "no D-Bus session bus";
    return;
  }
  GError* failure = nullptr;
  // The message-bus flag makes GLib register with the daemon, without which it would route nothing
  // for us.
  connection_ = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, &failure);
  if (connection_ == nullptr) {
    error_ = failure != nullptr ? failure->message : "no D-Bus session bus";
    g_clear_error(&failure);
    return;
  }
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

SessionBusReference::~SessionBusReference() {
  if (connection_ != nullptr) {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
}

}  // namespace vorn
