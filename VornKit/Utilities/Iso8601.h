#pragma once
// ISO 8601 dates in UTC as every file of the system writes them:
// "2026-12-12T13:31:47Z" and, where milliseconds are asked for,
// "2026-12-12T13:31:47.123Z". Reading accepts both forms, any number of
// fractional digits, and a "Z" or a numeric offset.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::iso8601 {

using Clock = std::chrono::system_clock;

// Whole seconds (the fraction is cut off, never rounded up).
std::string formatSeconds(Clock::time_point time);

// Milliseconds (cut off, never rounded up).
std::string formatMilliseconds(Clock::time_point time);

std::optional<Clock::time_point> parse(std::string_view text);

// Only the internet date-time of RFC 3339 in whole seconds, as the suite's
// records carry it: "2026-01-31T09:15:00Z" or with an offset "+03:00". A
// fraction, an offset without its colon or anything after it is refused.
std::optional<Clock::time_point> parseInternetDateTime(std::string_view text);

}  // namespace vorn::iso8601
