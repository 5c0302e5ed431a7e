#pragma once
// The user's D-Bus session bus for the kit's platform services (file-manager
// reveal, keychain). Unlike GLib's default, losing the bus does not end the
// process: the services then fail with an error instead. Hold the reference
// across the calls that use the bus, so that libraries which take GLib's
// shared connection themselves (libsecret) get this one. Internal to the
// Platform sources (it exposes GLib types).

#include <gio/gio.h>

#include <string>

namespace vorn {

class SessionBusReference {
 public:
  SessionBusReference();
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
