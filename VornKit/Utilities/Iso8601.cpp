/*
 * Converts between clock times and ISO 8601 text, writing UTC only and reading UTC or a numeric
 * offset. Parsing consumes a view from the front through readDigits and expect, collects date,
 * time, fraction and offset in turn, and refuses whatever text is left over. The parts are joined
 * only after a range check in whole seconds. parseInternetDateTime checks the layout first and
 * leaves the rest to parse.
 */
#include "VornKit/Utilities/Iso8601.h"

#include <charconv>
#include <cstdio>

namespace vorn::iso8601 {
namespace {

using namespace std::chrono;

std::string format(Clock::time_point time, bool withMilliseconds) {
  // Floor rather than truncation keeps times before 1970 right: half a millisecond before the
  // epoch becomes -1 ms, which falls on day -1 and prints as 1969-12-31T23:59:59.999Z.
  const auto milliseconds = floor<std::chrono::milliseconds>(time);
  const auto day = floor<days>(milliseconds);
  const year_month_day date{day};
  const hh_mm_ss clock{milliseconds - day};
  char buffer[40];
  const int year = static_cast<int>(date.year());
  const unsigned month = static_cast<unsigned>(date.month());
  const unsigned dayOfMonth = static_cast<unsigned>(date.day());
  const int hours = static_cast<int>(clock.hours().count());
  const int minutes = static_cast<int>(clock.minutes().count());
  const int seconds = static_cast<int>(clock.seconds().count());
  if (withMilliseconds) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year, month,
                  dayOfMonth, hours, minutes, seconds,
                  static_cast<int>(clock.subseconds().count()));
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", year, month, dayOfMonth,
                  hours, minutes, seconds);
  }
  return buffer;
}

// Takes exactly `count` digits off the front. On failure both `text` and `value` are left
// unchanged.
bool readDigits(std::string_view& text, size_t count, int& value) {
  if (text.size() < count) {
    return false;
  }
  for (size_t index = 0; index < count; ++index) {
    if (text[index] < '0' || text[index] > '9') {
      return false;
    }
  }
  std::from_chars(text.data(), text.data() + count, value);
  text.remove_prefix(count);
  return true;
}

// Consumes the character only when it matches, so a failed call can also serve as a test for an
// optional one.
bool expect(std::string_view& text, char character) {
  if (text.empty() || text.front() != character) {
    return false;
  }
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string formatSeconds(Clock::time_point time) { return format(time, false); }

std::string formatMilliseconds(Clock::time_point time) { return format(time, true); }

std::optional<Clock::time_point> parse(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readDigits(text, 4, year) || !expect(text, '-') || !readDigits(text, 2, month) ||
      !expect(text, '-') || !readDigits(text, 2, day) || !expect(text, 'T') ||
      !readDigits(text, 2, hour) || !expect(text, ':') || !readDigits(text, 2, minute) ||
      !expect(text, ':') || !readDigits(text, 2, second)) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // Second 60 is let through for leap seconds and carries over in the sum below: 23:59:60 becomes
  // 00:00:00 of the next day.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }

  nanoseconds fraction{0};
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    size_t digits = 0;
    // Nanoseconds that one unit of the first decimal is worth. ".25" adds 2 * 100,000,000 and 5 *
    // 10,000,000, giving 250,000,000. After nine digits the scale is 0, so further digits are
    // consumed but add nothing.
    long long scale = 100'000'000;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      fraction += nanoseconds{(text[digits] - '0') * scale};
      scale /= 10;
      ++digits;
    }
    if (digits == 0) {
      return std::nullopt;
    }
    text.remove_prefix(digits);
  }

  minutes offset{0};
  if (expect(text, 'Z') || expect(text, 'z')) {
    // UTC
  } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    int offsetHours = 0, offsetMinutes = 0;
    if (!readDigits(text, 2, offsetHours)) {
      return std::nullopt;
    }
    // Accepts "+02", "+0230" and "+02:30". Once a colon or any other text follows the hours, two
    // minute digits are required.
    const bool colon = expect(text, ':');
    if ((colon || !text.empty()) && !readDigits(text, 2, offsetMinutes)) {
      return std::nullopt;
    }
    if (offsetHours > 23 || offsetMinutes > 59) {
      return std::nullopt;
    }
    // Local time minus UTC, hence subtracted below: 12:00:00+02:00 gives 120 minutes and so
    // 10:00:00 UTC.
    offset = minutes{sign * (offsetHours * 60 + offsetMinutes)};
  } else {
    return std::nullopt;
  }
  if (!text.empty()) {
    return std::nullopt;
  }
  // Four-digit years reach far beyond what the clock's nanosecond ticks can hold (1677 to 2262):
  // settle the whole seconds first and refuse a time the clock cannot represent rather than let it
  // wrap to an unrelated date.
  const sys_seconds whole = sys_days{date} + hours{hour} + minutes{minute} + seconds{second} - offset;
  // The bounds are pulled in by a second because the fraction, always under one second, is added
  // after the check and must not push the sum past the clock's maximum.
  const auto earliest = ceil<seconds>(Clock::time_point::min()) + seconds{1};
  const auto latest = floor<seconds>(Clock::time_point::max()) - seconds{1};
  if (whole < earliest || whole > latest) {
    return std::nullopt;
  }
  return time_point_cast<Clock::duration>(whole) + duration_cast<Clock::duration>(fraction);
}

std::optional<Clock::time_point> parseInternetDateTime(std::string_view text) {
  // "YYYY-MM-DDThh:mm:ss" and then "Z" or "+hh:mm"; the general reader
  // checks the digits and ranges.
  constexpr size_t dateTimeLength = 19;
  // Total length is 20 with "Z" or 25 with "+hh:mm". Fractions and the short offsets that parse
  // takes are thereby refused: "10:20:30.1234Z" after a date also makes 25 characters, but has a
  // dot where the sign belongs.
  const bool utc = text.size() == dateTimeLength + 1 && (text.back() == 'Z' || text.back() == 'z');
  const bool offset = text.size() == dateTimeLength + 6 &&
                      (text[dateTimeLength] == '+' || text[dateTimeLength] == '-') &&
                      text[dateTimeLength + 3] == ':';
  if (!utc && !offset) {
    return std::nullopt;
  }
  return parse(text);
}

}  // namespace vorn::iso8601
