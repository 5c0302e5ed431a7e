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
    using Problem = secretService::Failure::Problem;
    using Kind = VornKeychainError::Kind;
    const Kind kind = failure->problem == Problem::unavailable ? Kind::keychainUnavailable
                      : failure->problem == Problem::locked    ? Kind::keychainLocked
                      : failure->problem == Problem::noKeyring ? Kind::noKeyring
                                                               : Kind::saveFailed;
    throw VornKeychainError(kind, failure->detail);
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
