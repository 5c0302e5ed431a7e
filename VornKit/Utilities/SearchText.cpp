/*
 * Prepares UTF-8 text for matching. Trimming walks inward from each end, one code point at a time,
 * and returns a view into the caller's bytes, which is valid only as long as they are.
 * Lower-casing builds a new string, by byte arithmetic for pure ASCII and through ICU's UTF-16
 * string for the rest. No state is kept between calls.
 */
#include "VornKit/Utilities/SearchText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace vorn::search {
namespace {

// The code point starting at `offset`, or a negative value for an ill-formed one.
UChar32 codePointAt(std::string_view text, size_t offset, size_t& next) {
  int32_t index = static_cast<int32_t>(offset);
  UChar32 codePoint = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), codePoint);
  next = static_cast<size_t>(index);
  return codePoint;
}

// The code point ending at `end` (exclusive), or a negative value.
UChar32 codePointBefore(std::string_view text, size_t end, size_t& start) {
  int32_t index = static_cast<int32_t>(end);
  UChar32 codePoint = 0;
  U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, codePoint);
  start = static_cast<size_t>(index);
  return codePoint;
}

}  // namespace

std::string_view trimmingWhitespaceAndNewlines(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t next = start;
    const UChar32 codePoint = codePointAt(text, start, next);
    // An ill-formed byte ends the trimming, so it and what lies beyond it stay.
    if (codePoint < 0 || !u_isUWhiteSpace(codePoint)) {
      break;
    }
    start = next;
  }
  size_t end = text.size();
  // Stopping at `start` keeps the scans from crossing: text made of white space alone has `start`
  // at its size already and gives an empty view.
  while (end > start) {
    size_t previous = end;
    const UChar32 codePoint = codePointBefore(text, end, previous);
    if (codePoint < 0 || !u_isUWhiteSpace(codePoint)) {
      break;
    }
    end = previous;
  }
  return text.substr(start, end - start);
}

std::string lowercased(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char character) { return static_cast<unsigned char>(character) < 0x80; });
  std::string result;
  if (ascii) {
    result.assign(text);
    for (char& character : result) {
      if (character >= 'A' && character <= 'Z') {
        character = static_cast<char>(character - 'A' + 'a');
      }
    }
    return result;
  }
  // The result may differ in length from the input: "İ" takes two bytes, its lower case "i̇"
  // three.
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  unicode.toUTF8String(result);
  return result;
}

}  // namespace vorn::search
