#pragma once
// A place an engine looked at and could not read, with the reason: whatever
// it holds is missing from the engine's findings, and the user is told so
// rather than shown a result that looks complete. A plain value.

#include <string>

namespace sorvik {

struct UnreadablePlace {
  std::string path;    // standardised
  std::string reason;  // the system's error text, or the engine's own remark in the interface language

  friend bool operator==(const UnreadablePlace&, const UnreadablePlace&) = default;
};

}  // namespace sorvik
