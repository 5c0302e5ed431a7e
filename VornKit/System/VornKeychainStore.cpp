/*
 * Checks the texts of a request, hands it to secretService and turns a refusal into a
 * VornKeychainError. save and removeOrThrow throw on a bad name before the keychain is asked, and
 * errorOf picks the error's kind from the problem and the operation. load answers with nothing
 * instead of throwing its own error, and remove is removeOrThrow with the VornKeychainError
 * dropped.
 */
#include "VornKit/System/VornKeychainStore.h"

#include "VornKit/Platform/SecretServiceKeychain.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn::VornKeychainStore {
namespace {

using Kind = VornKeychainError::Kind;
using Operation = VornKeychainError::Operation;

// The keychain's refusal in the user's words, for what was asked of it.
VornKeychainError errorOf(const secretService::Failure& failure, Operation operation) {
  using Problem = secretService::Failure::Problem;
  const bool saving = operation == Operation::save;
  switch (failure.problem) {
    case Problem::unavailable: return VornKeychainError(Kind::keychainUnavailable, failure.detail, operation);
    case Problem::locked: return VornKeychainError(Kind::keychainLocked, failure.detail, operation);
    // A missing keyring has a kind of its own only for a save; a removal leaves the switch and
    // ends as removeFailed.
    case Problem::noKeyring:
      if (saving) {
        return VornKeychainError(Kind::noKeyring, failure.detail, operation);
      }
      break;
    case Problem::refused: break;
  }
  return VornKeychainError(saving ? Kind::saveFailed : Kind::removeFailed, failure.detail, operation);
}

}  // namespace

void save(std::string_view secret, std::string_view service, std::string_view account) {
  // Reported, not skipped: a save that does nothing must not look like success.
  if (!unicode::isValidUtf8(secret) || secret.find('\0') != std::string_view::npos) {
    // NUL is well-formed UTF-8, so the validity check lets it through and it needs its own search.
    throw VornKeychainError(Kind::invalidSecret, "");
  }
  if (!secretService::acceptsName(service) || !secretService::acceptsName(account)) {
    throw VornKeychainError(Kind::invalidServiceOrAccount, "");
  }
  // An empty result means success; a value is the failure.
  if (const auto failure = secretService::store(service, account, secret)) {
    throw errorOf(*failure, Operation::save);
  }
}

std::optional<std::string> load(std::string_view service, std::string_view account) {
  auto secret = secretService::lookup(service, account);
  // A stored value that is not UTF-8 reads as absent, so the caller cannot tell the two apart.
  if (!secret || !unicode::isValidUtf8(*secret)) {
    return std::nullopt;
  }
  return secret;
}

void remove(std::string_view service, std::string_view account) {
  try {
    removeOrThrow(service, account);
  } catch (const VornKeychainError&) {
    // Nothing to tell: the caller asked for a removal that never fails.
  }
}

void removeOrThrow(std::string_view service, std::string_view account) {
  if (!secretService::acceptsName(service) || !secretService::acceptsName(account)) {
    throw VornKeychainError(Kind::invalidServiceOrAccount, "", Operation::remove);
  }
  if (const auto failure = secretService::clear(service, account)) {
    throw errorOf(*failure, Operation::remove);
  }
}

}  // namespace vorn::VornKeychainStore
