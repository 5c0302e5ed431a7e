#pragma once
// A transient notice the main window shows over its content: its text, and
// whether it reports a failure or refusal. Every toast made gets a fresh
// random id, so two toasts of the same text and flag are different notices
// (a copy of one toast equals it).

#include <string>

namespace sorvik {

struct ToastMessage {
  std::string id;  // a random UUID
  std::string text;
  bool isError = false;

  static ToastMessage make(std::string text, bool isError);

  friend bool operator==(const ToastMessage&, const ToastMessage&) = default;
};

}  // namespace sorvik
