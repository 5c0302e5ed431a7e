#pragma once
// How an engine the workspace runs fails: a cancellation (vorn::
// CancellationError, which the workspace ends in silence) or this error,
// which carries the text shown to the user in English and Turkish.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Localization/VornText.h"

#include <exception>
#include <string>
#include <utility>

namespace sorvik {

class EngineError : public std::exception {
 public:
  EngineError(std::string english, std::string turkish) : english_(std::move(english)), turkish_(std::move(turkish)) {}

  std::string localizedDescription(vorn::VornLanguage language) const {
    return vorn::vornText(english_, turkish_, language);
  }
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  std::string english_;
  std::string turkish_;
};

}  // namespace sorvik
