#pragma once
// One secret text per service and account pair in the user's keychain (the
// Secret Service; see secretService). Saving replaces the pair's item by
// deleting and adding it. Without a keychain, saving fails with
// VornKeychainError and the secret is stored nowhere: there is no plaintext
// fallback. No state; callable from any thread. Two saves of the same pair
// at once may leave either secret.

#include "VornKit/System/VornKeychainError.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::VornKeychainStore {

// Throws VornKeychainError. A service or account that is not UTF-8 text or
// holds a NUL is refused (invalidServiceOrAccount); `load` gives nothing for
// it and `remove` leaves everything as it was.
void save(std::string_view secret, std::string_view service, std::string_view account);
// The secret; nothing when there is none, the keychain is unavailable or
// denies the read, or the stored value is not UTF-8 text.
std::optional<std::string> load(std::string_view service, std::string_view account);
// Never fails towards the caller.
void remove(std::string_view service, std::string_view account);
// The same for a caller that tells the user whether the secret is gone:
// throws VornKeychainError (its texts saying "not removed") when the
// keychain is missing, stays locked or refuses. Nothing to remove is no
// failure.
void removeOrThrow(std::string_view service, std::string_view account);

}  // namespace vorn::VornKeychainStore
