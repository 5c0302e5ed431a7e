#pragma once
// How the search fields of the lists match an item's text: the query,
// already trimmed and lower-cased, must occur in the text once that is
// lower-cased (the language-independent mapping). The lists hold up to
// hundreds of thousands of items and are filtered again at every keystroke,
// so a text of plain ASCII is compared as it stands, folding A–Z on the fly,
// instead of being copied lower-cased first; the mapping of ASCII is exactly
// that fold. Any other text is lower-cased in full.

#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <string_view>

namespace sorvik {

inline bool containsLoweredQuery(std::string_view text, std::string_view loweredQuery) {
  if (loweredQuery.empty()) {
    return true;
  }
  const bool ascii = std::all_of(text.begin(), text.end(), [](char character) {
    return static_cast<unsigned char>(character) < 0x80;
  });
  if (!ascii) {
    return vorn::unicode::lowercased(text).find(loweredQuery) != std::string::npos;
  }
  const auto folded = [](char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
  };
  return std::search(text.begin(), text.end(), loweredQuery.begin(), loweredQuery.end(),
                     [&](char inText, char inQuery) { return folded(inText) == inQuery; }) != text.end();
}

}  // namespace sorvik
