#pragma once
// Text prepared for a case-insensitive "contains" search: white space and
// line breaks trimmed from both ends, and full Unicode lower-casing (root
// locale, so "I" becomes "i" in every interface language). Safe from any
// thread.

#include <string>
#include <string_view>

namespace vorn::search {

// `text` without Unicode white space (line breaks included) at either end.
// Ill-formed bytes are kept as they are.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);

// `text` in lower case; ill-formed UTF-8 sequences become U+FFFD first.
std::string lowercased(std::string_view text);

}  // namespace vorn::search
