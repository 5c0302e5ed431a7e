#pragma once
// Splitting tool output into lines at every line break a text may hold: a
// line feed, a carriage return (with the line feed after it), a vertical
// tab, a form feed, and in UTF-8 the next-line (U+0085), line (U+2028) and
// paragraph (U+2029) separators. Pure; the lines view the given text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace vorn::text {

// The byte length of the line break at the start of `text`, or 0.
size_t lineBreakLength(std::string_view text);

// The lines between the breaks, empty ones dropped.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

}  // namespace vorn::text
