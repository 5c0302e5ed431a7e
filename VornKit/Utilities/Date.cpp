/*
 * Counts days by turning both instants into a local calendar day number and seconds since
 * midnight, so a 23- or 25-hour day still counts as one.
 */
#include "VornKit/Utilities/Date.h"

#include <ctime>

namespace vorn {
namespace {

struct LocalTime {
  int64_t dayNumber;      // days since 1970-01-01 of the local calendar date
  int64_t secondsOfDay;   // local wall-clock seconds since midnight
};

bool localTime(Date date, LocalTime& result) {
  // Rounds down, so half a second before 1970 is second -1, matching the never negative fraction
  // taken in wholeDaysBetween.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(date));
  std::tm parts{};
  if (localtime_r(&seconds, &parts) == nullptr) {
    return false;
  }
  const std::chrono::year_month_day day{std::chrono::year{parts.tm_year + 1900},
                                        std::chrono::month{static_cast<unsigned>(parts.tm_mon + 1)},
                                        std::chrono::day{static_cast<unsigned>(parts.tm_mday)}};
  result.dayNumber = std::chrono::sys_days{day}.time_since_epoch().count();
  result.secondsOfDay = parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
  return true;
}

}  // namespace

int64_t wholeDaysBetween(Date from, Date to) {
  if (to <= from) {
    return 0;
  }
  LocalTime start{}, end{};
  if (!localTime(from, start) || !localTime(to, end)) {
    return 0;
  }
  int64_t days = end.dayNumber - start.dayNumber;
  const auto fraction = [](Date date) {
    return (date - std::chrono::floor<std::chrono::seconds>(date)).count();
  };
  // Monday 18:00 to Wednesday 09:00 is two dates apart but one whole day; fractions decide only
  // within equal seconds.
  if (end.secondsOfDay < start.secondsOfDay ||
      (end.secondsOfDay == start.secondsOfDay && fraction(to) < fraction(from))) {
    --days;
  }
  // A clock set back within one date (02:50, then 02:10) gives -1 here.
  return days < 0 ? 0 : days;
}

}  // namespace vorn
