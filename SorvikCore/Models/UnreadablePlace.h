#pragma once
// A place an engine looked at and could not read, with the reason: the
// engine lists it in its result instead of leaving it out without a word,
// so that a user whose figures look too small learns why. A plain value.

#include <string>

namespace sorvik {

struct UnreadablePlace {
  std::string path;    // standardised
  std::string reason;  // the system's error text, or the engine's own remark in the interface language

  friend bool operator==(const UnreadablePlace&, const UnreadablePlace&) = default;
};

}  // namespace sorvik
