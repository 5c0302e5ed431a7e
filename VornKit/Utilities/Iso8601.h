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

}  // namespace vorn::iso8601
