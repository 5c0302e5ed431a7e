#pragma once
// The failures of the credits services, each with its text in English and
// Turkish. The text follows the interface language at the moment it is read.
// A server error's message is shown as it stands, so whoever raises one passes
// a message that is safe to show (see creditsReplyExcerpt).

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace vorn {

class VornCreditsError : public std::exception {
 public:
  enum class Kind {
    insufficientCredits,
    serverError,
    signInFailed,
    invalidGatewayURL,
    notSignedIn,
    unauthorized,
    signInTimedOut,
    signInCancelled,
  };

  static VornCreditsError insufficientCredits(std::optional<int64_t> amount = std::nullopt);
  static VornCreditsError serverError(int status, std::string message);
  static VornCreditsError signInFailed(std::string message);
  static VornCreditsError invalidGatewayURL() { return VornCreditsError(Kind::invalidGatewayURL); }
  static VornCreditsError notSignedIn() { return VornCreditsError(Kind::notSignedIn); }
  static VornCreditsError unauthorized() { return VornCreditsError(Kind::unauthorized); }
  static VornCreditsError signInTimedOut() { return VornCreditsError(Kind::signInTimedOut); }
  static VornCreditsError signInCancelled() { return VornCreditsError(Kind::signInCancelled); }

  Kind kind() const { return kind_; }
  // insufficientCredits only.
  std::optional<int64_t> amount() const { return amount_; }
  // serverError only.
  int status() const { return status_; }
  // serverError and signInFailed.
  const std::string& message() const { return message_; }

  std::string errorDescription(VornLanguage language) const;
  std::string errorDescription() const;
  // The English description.
  const char* what() const noexcept override { return english_.c_str(); }

  friend bool operator==(const VornCreditsError& left, const VornCreditsError& right) {
    return left.kind_ == right.kind_ && left.amount_ == right.amount_ && left.status_ == right.status_ &&
           left.message_ == right.message_;
  }

 private:
  explicit VornCreditsError(Kind kind, std::optional<int64_t> amount = std::nullopt, int status = 0,
                            std::string message = {});

  Kind kind_;
  std::optional<int64_t> amount_;
  int status_ = 0;
  std::string message_;
  std::string english_;
};

// A reply body as it may be shown in an error: valid UTF-8 only (else the
// empty text), control characters removed, and at most `limit` characters
// with "…" added when it was cut.
std::string creditsReplyExcerpt(std::string_view body, size_t limit = 512);

// The text a user is shown for any failure of the credits services: the
// bilingual description of the kit's own errors, else a generic sentence.
std::string creditsFailureDescription(const std::exception_ptr& failure, VornLanguage language);
std::string creditsFailureDescription(const std::exception_ptr& failure);

}  // namespace vorn
