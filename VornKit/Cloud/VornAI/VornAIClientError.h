#pragma once
// The error of every AI call, with its English and Turkish message. The
// message follows the interface language at the moment it is read; what()
// gives the English one. A server's message is shown as it stands.

#include "VornKit/Localization/VornLanguage.h"

#include <exception>
#include <optional>
#include <string>

namespace vorn {

class VornAIClientError : public std::exception {
 public:
  enum class Kind {
    // The gateway refused the call because of this application's spending cap.
    appBudgetExceeded,
    // Any other refusal for payment (402).
    insufficientCredits,
    // Any other status outside 200-299.
    httpError,
    // The endpoint is no http or https address.
    invalidEndpoint,
    // No key for a provider that needs one, or no saved credit token for
    // the endpoint's origin.
    missingAPIKey,
    // No HTTP answer, or no text in it.
    emptyResponse,
    // A key or token would travel over plain http to another machine.
    insecureEndpoint,
    // The key holds control characters and cannot go into a header.
    invalidAPIKey,
    // A streamed answer sent a line longer than the decoder reads.
    streamLineTooLong,
  };

  static VornAIClientError appBudgetExceeded(std::optional<std::string> appName, std::optional<std::string> message);
  static VornAIClientError insufficientCredits(std::optional<std::string> message);
  static VornAIClientError httpError(int status, std::string message);
  static VornAIClientError invalidEndpoint() { return VornAIClientError(Kind::invalidEndpoint); }
  static VornAIClientError missingAPIKey() { return VornAIClientError(Kind::missingAPIKey); }
  static VornAIClientError emptyResponse() { return VornAIClientError(Kind::emptyResponse); }
  static VornAIClientError insecureEndpoint() { return VornAIClientError(Kind::insecureEndpoint); }
  static VornAIClientError invalidAPIKey() { return VornAIClientError(Kind::invalidAPIKey); }
  static VornAIClientError streamLineTooLong() { return VornAIClientError(Kind::streamLineTooLong); }

  Kind kind() const { return kind_; }
  // appBudgetExceeded only.
  const std::optional<std::string>& appName() const { return appName_; }
  // appBudgetExceeded and insufficientCredits (optional), httpError (always).
  const std::optional<std::string>& message() const { return message_; }
  // httpError only.
  int status() const { return status_; }

  std::string localizedDescription(VornLanguage language) const;
  // In the current interface language.
  std::string errorDescription() const;
  const char* what() const noexcept override { return english_.c_str(); }

  friend bool operator==(const VornAIClientError& left, const VornAIClientError& right) {
    return left.kind_ == right.kind_ && left.appName_ == right.appName_ && left.message_ == right.message_ &&
           left.status_ == right.status_;
  }

 private:
  explicit VornAIClientError(Kind kind, std::optional<std::string> appName = std::nullopt,
                             std::optional<std::string> message = std::nullopt, int status = 0);

  Kind kind_;
  std::optional<std::string> appName_;
  std::optional<std::string> message_;
  int status_ = 0;
  std::string english_;
};

}  // namespace vorn
