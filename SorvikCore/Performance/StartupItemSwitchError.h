#pragma once
// Why switching one of the user's own startup items failed: the item's
// entry could not be read or written, with the reason in English and
// Turkish for the one who shows it.

#include "VornKit/Localization/VornBilingualText.h"

#include <exception>
#include <utility>

namespace sorvik {

class StartupItemSwitchError : public std::exception {
 public:
  explicit StartupItemSwitchError(vorn::VornBilingualText text) : text_(std::move(text)) {}

  const vorn::VornBilingualText& text() const { return text_; }
  const char* what() const noexcept override { return text_.english.c_str(); }

 private:
  vorn::VornBilingualText text_;
};

}  // namespace sorvik
