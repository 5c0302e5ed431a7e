#pragma once
// A D-Bus session bus of the test's own (CI runs without one): a
// dbus-daemon in a temporary folder with a minimal configuration, whose
// address is set in DBUS_SESSION_BUS_ADDRESS while the object lives. It
// starts services only from its own service folder (for D-Bus activation
// tests). With `otherUsersMayConnect` a process of another user (65534 in
// the tests) may connect too, as on a bus that trusts more than its owner.
// NoSessionBus takes every session bus away for a scope.

#include "support/TemporaryFolder.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace sorvik::testing {

class PrivateSessionBus {
 public:
  struct Options {
    bool otherUsersMayConnect = false;
  };

  PrivateSessionBus() : PrivateSessionBus(Options{}) {}
  explicit PrivateSessionBus(Options options);
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus();

  // Empty when the bus runs; otherwise why not (for GTEST_SKIP).
  const std::string& unavailableReason() const { return unavailable_; }
  const std::string& address() const { return address_; }
  // "<name>.service" files here make names activatable.
  std::filesystem::path serviceDirectory() const { return folder_ / "services"; }
  const TemporaryFolder& folder() const { return folder_; }

 private:
  TemporaryFolder folder_;
  pid_t daemon_ = 0;
  std::string address_;
  std::string unavailable_;
  std::optional<ScopedEnvironment> addressVariable_;
  std::optional<ScopedEnvironment> runtimeVariable_;
};

// Where SORVIK_REQUIRE_SESSION_BUS is "1" (scripts/test sets it, and
// installs dbus), a private bus that cannot start fails the test rather than
// skipping it, so CI never passes without having run the bus tests.
bool sessionBusRequired();

// In a test body or SetUp: skips (or, where a bus is required, fails) the
// test when `bus` did not start.
#define SORVIK_SKIP_WITHOUT_SESSION_BUS(bus)                                            \
  do {                                                                                  \
    if (!(bus).unavailableReason().empty()) {                                           \
      if (::sorvik::testing::sessionBusRequired()) {                                    \
        FAIL() << "a session bus is required here: " << (bus).unavailableReason();     \
      }                                                                                 \
      GTEST_SKIP() << (bus).unavailableReason();                                        \
    }                                                                                   \
  } while (false)

class NoSessionBus {
 private:
  ScopedEnvironment address_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

}  // namespace sorvik::testing
