#pragma once
// The user's keychain on this system: the Secret Service (GNOME Keyring,
// KWallet and others) reached over the D-Bus session bus. Items are generic
// passwords identified by the attributes "service" and "account" in the
// default collection (the login keyring, unlocked with the session); secrets
// cross the bus encrypted where the service offers it. There is no other
// store: without a Secret Service every call fails and nothing is written
// anywhere else.
//
// Every call opens a connection of its own to the bus named by the
// environment at that moment and closes it before returning, so nothing is
// shared between calls and a replaced session bus is simply used. Safe from
// any thread; a call waits while the service asks the user to unlock.

#include <optional>
#include <string>
#include <string_view>

namespace vorn::secretService {

struct Failure {
  enum class Problem {
    unavailable,  // no session bus, or no Secret Service on it
    locked,       // the keyring is locked and was not unlocked
    noKeyring,    // no default keyring, and none was made
    refused,      // the service refused or the user dismissed the request
  };
  Problem problem;
  std::string detail;  // the service's own message, or what went wrong on the way
};

// Whether a service or account name can identify an item: UTF-8 text
// without NUL (the bus carries names as such text). Every call below refuses
// other names before the Secret Service is reached.
bool acceptsName(std::string_view name);

// Stores the secret, replacing any item of the pair; the failure otherwise.
std::optional<Failure> store(std::string_view service, std::string_view account, std::string_view secret);
// The secret of the pair; nothing when absent or unreadable.
std::optional<std::string> lookup(std::string_view service, std::string_view account);
// Removes the pair's items; the failure, if any.
std::optional<Failure> clear(std::string_view service, std::string_view account);

}  // namespace vorn::secretService
