#pragma once
// Text as a user perceives it. Counts, prefixes and suffixes are taken in
// extended grapheme clusters (what a user calls a character), and names are
// ordered the way a file browser orders them: case-insensitively, with the
// digits in names compared as numbers ("file 9" before "file 10").
// All functions are safe to call from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::unicode {

// Number of user-perceived characters in UTF-8 text. Invalid bytes count as
// one character each.
size_t graphemeCount(std::string_view text);

// The first / last `count` user-perceived characters (all of them when the
// text has fewer).
std::string_view graphemePrefix(std::string_view text, size_t count);
std::string_view graphemeSuffix(std::string_view text, size_t count);

// The first user-perceived character (empty for empty text).
std::string_view firstGrapheme(std::string_view text);

// Negative, zero or positive as `left` orders before, with or after `right`
// in the user's ("localised standard") order of names.
int localizedStandardCompare(std::string_view left, std::string_view right);

inline bool localizedStandardLess(std::string_view left, std::string_view right) {
  return localizedStandardCompare(left, right) < 0;
}

// A key for sorting many names in that order: two keys compared as byte
// strings order as localizedStandardCompare orders their well-formed UTF-8
// names, except that names it orders only by their bytes (they differ in
// nothing the order looks at) get equal keys, so the caller compares those
// names' bytes. Making a key costs about as much as one comparison.
std::string localizedStandardSortKey(std::string_view text);

// The text upper-cased with the full Unicode mapping (so "ß" becomes "SS"),
// independent of the user's locale.
std::string uppercased(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The bytes as UTF-8 text for display, JSON and CSV: every ill-formed
// sequence becomes U+FFFD. File names stay raw bytes everywhere else.
std::string displayText(std::string_view bytes);

// A name or a path as one line of text to draw: displayText, with every
// control character that would break the line or show nothing drawn by a
// visible stand-in. A line feed becomes U+2424 "␤", the other C0 controls
// their symbols U+2400 to U+241F, DEL U+2421, and the C1 controls and the
// line and paragraph separators (U+2028, U+2029) U+FFFD. Only for showing:
// the name's own bytes are what operations use.
std::string oneLineText(std::string_view bytes);

// Byte length of the white-space character (Unicode White_Space: blanks, tabs,
// line breaks, no-break and other wide spaces) at the start of `text`, or 0
// when the text does not start with one.
size_t leadingWhitespaceLength(std::string_view text);

// `text` without white space and line breaks at either end.
std::string_view trimmingWhitespace(std::string_view text);

// Full Unicode lower case ("SAMPLE APP" → "sample app", "İ" → "i̇");
// ill-formed text is lowered byte by byte in ASCII only.
std::string lowercased(std::string_view text);

// Only the letters, marks and digits of any script (Unicode general
// categories L, M and N), in their order: spaces, punctuation, symbols and
// controls are dropped. Ill-formed bytes are dropped too.
std::string alphanumericsOnly(std::string_view text);

// `text` with every decimal digit of any script (Unicode general category
// Nd: "１", "١", "٣") written as the ASCII digit of its value; everything
// else, ill-formed bytes included, as it stands.
std::string digitsAsAscii(std::string_view text);

// `text` without the characters that show nothing, which many readers of a
// word skip wherever they stand: white space of every kind (Unicode
// White_Space and the separators other libraries count as space, such as
// U+001C to U+001F), controls, format characters (U+200B, U+2060, U+FEFF,
// U+00AD, ...) and the other default-ignorable code points. Ill-formed bytes
// stay as they are.
std::string withoutInvisibles(std::string_view text);

// Text in compatibility composed form (NFKC: full-width "１" and "ｘ" become
// "1" and "x", a superscript "¹" becomes "1"); ill-formed text is returned as
// it is.
std::string compatibilityComposed(std::string_view text);

// Text in canonical composed form (NFC); ill-formed text is returned as it is.
std::string canonicallyComposed(std::string_view text);

}  // namespace vorn::unicode
