#pragma once
// How the credits and AI views write and read numbers: credits grouped and
// marked as the interface language writes them, context windows, byte
// sizes, and the cap editor's number fields. Texts that the views show as
// "%.2f" and the like are written with "." whatever the process locale is
// (Qt sets the C locale to the user's). Pure functions, safe on any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::VornCreditsUIFormatter {

// A number of credits in the language's locale: no fraction from 100 up;
// below that, at most one digit when the value is within 0.005 of a whole
// number (so 3.001 reads 3), else one or two. A value that is negative or
// not finite reads 0.
std::string formatCredits(double credits, VornLanguage language);

// "512 ctx", "128K ctx", "1M ctx", "1.5M ctx"; empty below 1.
std::string formatContextWindow(int64_t tokens);

// "8.0 GB" from 1 GiB up, else "500 MB", with the decimal sign of
// `language` ("8,0 GB" in Turkish); empty below 1 byte.
std::string formatBytes(int64_t bytes, VornLanguage language);

// A cap as typed: blank or zero is valid and means no cap; spaces are
// dropped and a comma is the decimal point ("1 000" is 1000, "2,5" is 2.5,
// "1,000" is 1). Negative, infinite or unreadable text is invalid.
struct LimitInput {
  bool valid = false;
  std::optional<double> value;

  friend bool operator==(const LimitInput&, const LimitInput&) = default;
};
LimitInput parseLimitInput(std::string_view text);

// A cap as the field shows it: empty for none, zero, negative or
// non-finite; a whole number without decimals when the value is within
// 0.005 of it (499.996 reads 500); else two decimals ("12.50").
std::string editableNumberText(std::optional<double> value);

}  // namespace vorn::VornCreditsUIFormatter
