/*
 * Cuts text into views by testing for a break at each byte position, stepping over a whole break
 * at once.
 */
#include "VornKit/Utilities/TextLines.h"

namespace vorn::text {

size_t lineBreakLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  switch (text[0]) {
    case '\r':
      // "\r\n" is one break of two bytes.
      return text.size() > 1 && text[1] == '\n' ? 2 : 1;
    case '\n':
    case '\v':
    case '\f':
      return 1;
    default:
      break;
  }
  if (text.starts_with("\xC2\x85")) {
    return 2;
  }
  if (text.starts_with("\xE2\x80\xA8") || text.starts_with("\xE2\x80\xA9")) {
    return 3;
  }
  return 0;
}

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  size_t index = 0;
  while (index < text.size()) {
    if (const size_t length = lineBreakLength(text.substr(index))) {
      if (index > start) {
        lines.push_back(text.substr(start, index - start));
      }
      index += length;
      start = index;
    } else {
      // Single steps are enough: the longer breaks begin with a lead byte, which never occurs
      // inside another well-formed character.
      ++index;
    }
  }
  // The last line may have no break after it.
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

}  // namespace vorn::text
