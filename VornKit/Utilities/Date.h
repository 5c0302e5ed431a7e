#pragma once
// Points in time as the whole system passes them around, and their
// conversion to and from seconds since 1970-01-01 00:00 UTC.

#include <chrono>
#include <cmath>

namespace vorn {

using Date = std::chrono::system_clock::time_point;

inline double timeIntervalSince1970(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

inline Date dateFromTimeInterval(double secondsSince1970) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(secondsSince1970)));
}

// Whole calendar days from `from` to `to` in local time, counting a day only
// once the same wall-clock time is reached again; 0 when `to` is earlier.
int64_t wholeDaysBetween(Date from, Date to);

}  // namespace vorn
