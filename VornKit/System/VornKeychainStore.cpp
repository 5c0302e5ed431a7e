#include "VornKit/System/VornKeychainStore.h"

#include "VornKit/Platform/SecretServiceKeychain.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn::VornKeychainStore {

void save(std::string_view secret, std::string_view service, std::string_view account) {
  // Reported, not skipped: a save that does nothing must not look like success.
  if (!unicode::isValidUtf8(secret) || secret.find('\0') != std::string_view::npos) {
    throw VornKeychainError(VornKeychainError::Kind::invalidSecret, "");
  }
  if (!secretService::acceptsName(service) || !secretService::acceptsName(account)) {
    throw VornKeychainError(VornKeychainError::Kind::invalidServiceOrAccount, "");
  }
  if (const auto failure = secretService::store(service, account, secret)) {
    throw VornKeychainError(failure->serviceUnavailable ? VornKeychainError::Kind::keychainUnavailable
                                                        : VornKeychainError::Kind::saveFailed,
                            failure->detail);
  }
}

std::optional<std::string> load(std::string_view service, std::string_view account) {
  auto secret = secretService::lookup(service, account);
  if (!secret || !unicode::isValidUtf8(*secret)) {
    return std::nullopt;
  }
  return secret;
}

void remove(std::string_view service, std::string_view account) { secretService::clear(service, account); }

}  // namespace vorn::VornKeychainStore
