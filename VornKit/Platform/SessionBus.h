#pragma once
// The user's D-Bus session bus for the kit's platform services (file-manager
// reveal). Each reference is a connection of its own to the bus of the
// moment: GLib's shared connection stays tied to the first bus it met, and
// once that bus is gone (a session bus restarted) every later question would
// go nowhere. Losing the bus does not end the process: the services then
// fail with an error instead. Internal to the Platform sources (it exposes
// GLib types).

#include <gio/gio.h>

#include <optional>
#include <string>

namespace vorn {

// $DBUS_SESSION_BUS_ADDRESS, else the socket the user's session manager
// keeps at $XDG_RUNTIME_DIR/bus. Never an address that would start a bus
// (GLib's autolaunch).
std::optional<std::string> sessionBusAddress();

class SessionBusReference {
 public:
  // Connecting is given up when `cancellable` is cancelled.
  explicit SessionBusReference(GCancellable* cancellable = nullptr);
  ~SessionBusReference();
  SessionBusReference(const SessionBusReference&) = delete;
  SessionBusReference& operator=(const SessionBusReference&) = delete;

  // Nothing when there is no session bus; error() then says why.
  GDBusConnection* get() const { return connection_; }
  const std::string& error() const { return error_; }

 private:
  GDBusConnection* connection_ = nullptr;
  std::string error_;
};

}  // namespace vorn
