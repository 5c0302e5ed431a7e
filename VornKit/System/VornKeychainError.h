#pragma once
// Why a secret could not be saved, with its text in the interface language.
// There is no fallback store: a secret that cannot go to the keychain is not
// kept anywhere.

#include "VornKit/Localization/VornLanguage.h"

#include <stdexcept>
#include <string>

namespace vorn {

class VornKeychainError : public std::runtime_error {
 public:
  enum class Kind {
    keychainUnavailable,  // no session bus or no Secret Service
    saveFailed,           // the service refused (a locked keychain, a denied request)
    invalidSecret,        // the secret is not UTF-8 text
    invalidServiceOrAccount,  // a name is not UTF-8 text or holds a NUL
  };

  VornKeychainError(Kind kind, std::string detail);

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

  std::string localizedDescription(VornLanguage language) const;
  std::string localizedDescription() const;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vorn
