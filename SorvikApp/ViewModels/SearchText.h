#pragma once
// How the search fields of the lists match an item's text: the query,
// already trimmed and lower-cased, must occur in the text once that is
// lower-cased (the language-independent mapping). The lists hold up to
// hundreds of thousands of items and are filtered again at every keystroke,
// so the text is compared as it stands, folding A–Z on the fly, instead of
// being copied lower-cased first; the mapping of ASCII is exactly that fold.
//
// With an ASCII query that is one pass over the text: a run of ASCII bytes
// that matches once folded is lowered to the same bytes whatever surrounds
// it, so it is a match. Only a text holding other bytes and no such run is
// lower-cased in full, since a character outside ASCII may lower to ASCII
// (the Kelvin sign to "k"). A query outside ASCII is looked for in a text of
// plain ASCII, which never holds it, or else in the lower-cased text.

#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace sorvik {

namespace searchtext_detail {

inline char foldedASCII(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

inline bool isASCII(std::string_view text) {
  unsigned char seen = 0;
  for (const char character : text) {
    seen |= static_cast<unsigned char>(character);
  }
  return seen < 0x80;
}

}  // namespace searchtext_detail

inline bool containsLoweredQuery(std::string_view text, std::string_view loweredQuery) {
  using searchtext_detail::foldedASCII;
  if (loweredQuery.empty()) {
    return true;
  }
  if (!searchtext_detail::isASCII(loweredQuery)) {
    return !searchtext_detail::isASCII(text) &&
           vorn::unicode::lowercased(text).find(loweredQuery) != std::string_view::npos;
  }
  // A byte outside ASCII never equals one of the query's, so no window that
  // holds one matches here.
  bool onlyASCII = true;
  const char first = loweredQuery.front();
  const std::string_view rest = loweredQuery.substr(1);
  for (size_t start = 0; start < text.size(); ++start) {
    const char character = text[start];
    if (static_cast<unsigned char>(character) >= 0x80) {
      onlyASCII = false;
    } else if (foldedASCII(character) == first && text.size() - start >= loweredQuery.size() &&
               std::equal(rest.begin(), rest.end(), text.begin() + static_cast<std::ptrdiff_t>(start + 1),
                          [](char inQuery, char inText) { return foldedASCII(inText) == inQuery; })) {
      return true;
    }
  }
  return !onlyASCII && vorn::unicode::lowercased(text).find(loweredQuery) != std::string_view::npos;
}

}  // namespace sorvik
