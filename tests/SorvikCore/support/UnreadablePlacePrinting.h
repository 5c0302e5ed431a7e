#pragma once
// How a place a scan could not read appears in test failure messages.

#include "SorvikCore/Models/UnreadablePlace.h"

#include <ostream>

namespace sorvik {

inline void PrintTo(const UnreadablePlace& place, std::ostream* out) {
  *out << "{" << place.path << ": " << place.reason << "}";
}

}  // namespace sorvik
