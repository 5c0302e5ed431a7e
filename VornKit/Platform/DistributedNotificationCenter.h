#pragma once
// Notifications between the suite's applications, carried as broadcast
// signals on the user's D-Bus session bus. One rule maps a notification name
// onto a signal: its last dot-separated piece is the signal's member, the
// pieces before it the interface, and the interface with "/" for "." the
// object path ("com.velmora.suite.command.tindle" is the member "tindle" of
// "com.velmora.suite.command" at "/com/velmora/suite/command"). A name the
// rule cannot carry (fewer than three pieces, or a piece that is empty,
// starts with a digit or holds anything but ASCII letters, digits and "_")
// is never posted and never observed.
//
// A notification carries at most one text, its object. Delivery is
// immediate and unacknowledged: without a session bus posting sends nothing
// and observers never fire. Thread-safe; observers run on the bus client's
// delivery thread, one at a time.

#include "VornKit/Platform/SessionBusClient.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

std::optional<DBusSignalAddress> distributedNotificationAddress(std::string_view name);

class DistributedNotificationCenter {
 public:
  using Observer = std::function<void(const std::optional<std::string>& object)>;
  // Removes the observer when destroyed or reset.
  using Observation = SessionBusClient::Token;

  explicit DistributedNotificationCenter(std::shared_ptr<SessionBusClient> bus = SessionBusClient::shared());

  // On the process's bus client.
  static const DistributedNotificationCenter& shared();

  // False when nothing was sent (no bus, or a name the rule cannot carry).
  bool post(std::string_view name, const std::optional<std::string>& object = std::nullopt) const;
  [[nodiscard]] Observation addObserver(std::string_view name, Observer observer) const;

 private:
  std::shared_ptr<SessionBusClient> bus_;
};

}  // namespace vorn
