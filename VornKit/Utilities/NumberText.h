#pragma once
// Numbers written the same way whatever the process locale: "." as the decimal
// separator and no grouping. Qt sets the C locale to the user's, so printf's
// "%.1f" would write "1,5" under a German or Turkish locale.

#include <cstdint>
#include <string>

namespace vorn::number {

// `value` with exactly `decimals` digits after the point, rounded to nearest
// (ties to even on the exact binary value, as printf does).
std::string fixed(double value, int decimals);

std::string integer(int64_t value);

// `value` with at most `digits` significant digits, as printf's "%.<digits>g"
// writes it in the C locale: 2.5, 0.15, 10, and 1.5e+02 for 150 at two digits.
std::string significant(double value, int digits);

// At least `width` digits, zero-padded ("%0*lld").
std::string zeroPadded(int64_t value, int width);

}  // namespace vorn::number
