#pragma once
// Points in time as the whole system passes them around, and their
// conversion to and from seconds since 1970-01-01 00:00 UTC.

#include <chrono>
#include <cmath>
#include <limits>

namespace vorn {

using Date = std::chrono::system_clock::time_point;

inline double timeIntervalSince1970(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

// A point beyond what Date can hold (about 292 years either side of 1970)
// becomes the nearest one it can, so that it still sorts where it belongs;
// NaN, which names no point in time, becomes 1970 itself.
inline Date dateFromTimeInterval(double secondsSince1970) {
  using Ticks = Date::duration;
  if (std::isnan(secondsSince1970)) {
    return Date{};
  }
  const std::chrono::duration<double, Ticks::period> ticks = std::chrono::duration<double>(secondsSince1970);
  // As doubles the limits are -2^63 and 2^63 exactly (the largest count
  // rounds up to the first one the count cannot hold).
  if (ticks.count() >= static_cast<double>(std::numeric_limits<Ticks::rep>::max())) {
    return Date::max();
  }
  if (ticks.count() <= static_cast<double>(std::numeric_limits<Ticks::rep>::min())) {
    return Date::min();
  }
  return Date(std::chrono::duration_cast<Ticks>(ticks));
}

// Whole calendar days from `from` to `to` in local time, counting a day only
// once the same wall-clock time is reached again; 0 when `to` is earlier.
int64_t wholeDaysBetween(Date from, Date to);

}  // namespace vorn
