#pragma once
// What the workspace's t() gives: a text in English and Turkish that reads as
// a plain string in the interface language of the moment it was made (a
// label, a prompt, a progress line), and keeps both texts where it outlives a
// change of language: a toast takes it whole and is rendered at display.
// A plain value.

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Localization/VornLanguage.h"

#include <string>
#include <utility>

namespace sorvik {

class WorkspaceText : public vorn::VornBilingualText {
 public:
  WorkspaceText(vorn::VornBilingualText text, vorn::VornLanguage language)
      : vorn::VornBilingualText(std::move(text)), language_(language) {}

  // NOLINTNEXTLINE(google-explicit-constructor): a text made now reads as the string it is now
  operator std::string() const { return in(language_); }

 private:
  vorn::VornLanguage language_;
};

}  // namespace sorvik
