#pragma once
// A transient notice the main window shows over its content: its text, and
// whether it reports a failure or refusal. Every toast made gets a fresh
// random id, so two toasts of the same text and flag are different notices
// (a copy of one toast equals it). The text is kept in English and Turkish
// and rendered when shown, so a toast on screen when the interface language
// changes reads in the new one.

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Localization/VornLanguage.h"

#include <string>

namespace sorvik {

struct ToastMessage {
  std::string id;  // a random UUID
  vorn::VornBilingualText text;
  bool isError = false;

  static ToastMessage make(vorn::VornBilingualText text, bool isError);

  std::string textIn(vorn::VornLanguage language) const { return text.in(language); }

  friend bool operator==(const ToastMessage&, const ToastMessage&) = default;
};

}  // namespace sorvik
