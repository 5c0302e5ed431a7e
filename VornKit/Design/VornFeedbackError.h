#pragma once
// Why a feedback submission failed, with its text in the interface language.
// A server's rejection carries the server's own text, unchanged; it is
// outside text and is shown as plain text only.

#include "VornKit/Localization/VornLanguage.h"

#include <exception>
#include <string>

namespace vorn {

class VornFeedbackError : public std::exception {
 public:
  enum class Kind {
    tooManyScreenshots,
    screenshotTooLarge,
    serverRejected,
    networkFailure,
    invalidEndpoint,
    invalidEmail,
    messageTooShort,
  };

  static VornFeedbackError tooManyScreenshots(int limit);
  static VornFeedbackError screenshotTooLarge(int megabytes);
  static VornFeedbackError serverRejected(std::string text);
  static VornFeedbackError networkFailure(std::string detail);
  static VornFeedbackError invalidEndpoint();
  static VornFeedbackError invalidEmail();
  static VornFeedbackError messageTooShort();

  Kind kind() const { return kind_; }
  // The number of the first two kinds.
  int number() const { return number_; }
  // The server's text or the failure's detail.
  const std::string& text() const { return text_; }

  std::string localizedDescription(VornLanguage language) const;
  // In the current interface language.
  std::string localizedDescription() const;
  const char* what() const noexcept override { return english_.c_str(); }

  friend bool operator==(const VornFeedbackError& left, const VornFeedbackError& right) {
    return left.kind_ == right.kind_ && left.number_ == right.number_ && left.text_ == right.text_;
  }

 private:
  VornFeedbackError(Kind kind, int number, std::string text);

  Kind kind_;
  int number_ = 0;
  std::string text_;
  std::string english_;
};

}  // namespace vorn
