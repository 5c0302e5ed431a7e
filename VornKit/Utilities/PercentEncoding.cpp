/*
 * Copies text byte by byte, turning each "%XX" into the byte it names and giving up on the first
 * malformed escape. The decoded bytes aren't checked, so they may include zero or invalid UTF-8.
 */
#include "VornKit/Utilities/PercentEncoding.h"

namespace vorn {
namespace {

int hexValue(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '%') {
      decoded.push_back(text[index]);
      continue;
    }
    if (index + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hexValue(text[index + 1]);
    const int low = hexValue(text[index + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // "%2F" gives 2 * 16 + 15 = 47, a "/".
    decoded.push_back(static_cast<char>(high * 16 + low));
    // Skips the two digits; the loop's own step passes the "%".
    index += 2;
  }
  return decoded;
}

}  // namespace vorn
