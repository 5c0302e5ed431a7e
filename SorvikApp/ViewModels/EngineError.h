#pragma once
// How an engine the workspace runs fails: a cancellation (vorn::
// CancellationError, which the workspace ends in silence) or this error,
// which carries the text shown to the user in English and Turkish.

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Localization/VornText.h"

#include <exception>
#include <string>
#include <utility>

namespace sorvik {

class EngineError : public std::exception {
 public:
  EngineError(std::string english, std::string turkish) : text_(std::move(english), std::move(turkish)) {}

  std::string localizedDescription(vorn::VornLanguage language) const { return text_.in(language); }
  // Both texts, for what is shown until after a change of language.
  const vorn::VornBilingualText& text() const { return text_; }
  const char* what() const noexcept override { return text_.english.c_str(); }

 private:
  vorn::VornBilingualText text_;
};

}  // namespace sorvik
