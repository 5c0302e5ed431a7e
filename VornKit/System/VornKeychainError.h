#pragma once
// Why a secret could not be saved, or removed, with its text in the
// interface language. There is no fallback store: a secret that cannot go to
// the keychain is not kept anywhere.

#include "VornKit/Localization/VornLanguage.h"

#include <stdexcept>
#include <string>

namespace vorn {

class VornKeychainError : public std::runtime_error {
 public:
  enum class Kind {
    keychainUnavailable,  // no session bus or no Secret Service
    keychainLocked,       // the keyring is locked and was not unlocked
    noKeyring,            // no keyring to save into, and none could be made
    saveFailed,           // the service refused (a denied request, a dismissed prompt)
    invalidSecret,        // the secret is not UTF-8 text
    invalidServiceOrAccount,  // a name is not UTF-8 text or holds a NUL
    removeFailed,         // the service refused to remove the secret
  };
  // What was asked of the keychain; the texts say what did not happen.
  enum class Operation { save, remove };

  VornKeychainError(Kind kind, std::string detail, Operation operation = Operation::save);

  Kind kind() const { return kind_; }
  Operation operation() const { return operation_; }
  // The keychain's own account of the failure, as it gave it (for logs);
  // the texts below say what is wrong in the user's words.
  const std::string& detail() const { return detail_; }

  std::string localizedDescription(VornLanguage language) const;
  std::string localizedDescription() const;

 private:
  Kind kind_;
  std::string detail_;
  Operation operation_;
};

}  // namespace vorn
