#pragma once
// A folder or file that a scan could not read, with the reason: whatever it
// holds is missing from the scan's findings, and the user is told so rather
// than shown a result that looks complete.

#include <string>

namespace sorvik {

struct UnreadablePlace {
  std::string path;
  std::string reason;  // the system's description of the error

  friend bool operator==(const UnreadablePlace&, const UnreadablePlace&) = default;
};

}  // namespace sorvik
