/*
 * Measures, cuts, compares and converts UTF-8 text, mostly through ICU. Functions that cut return
 * views into the caller's bytes, while those that change text return new strings. The loops over
 * code points rely on U8_NEXT, which moves the offset on and yields a negative value for
 * ill-formed bytes; each loop then decides whether to drop, replace or copy them. The break
 * iterator and the collator are made once per thread on first use, and when ICU cannot supply one,
 * the functions fall back to plain bytes.
 */
#include "VornKit/Utilities/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorn::unicode {
namespace {

// Plain ASCII without a carriage return has one character per byte ("\r\n"
// is a single cluster), which spares ICU on the common path.
bool isSimpleAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x80 && byte != '\r';
  });
}

// One break iterator per thread: ICU iterators are not shareable.
icu::BreakIterator* characterIterator() {
  // The initializer runs once per thread, so a failure is remembered as well: the pointer then
  // stays null and that thread goes on with the byte fallback.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return iterator.get();
}

// Byte offsets of every grapheme boundary after the start, in order.
std::vector<size_t> graphemeBoundaries(std::string_view text) {
  std::vector<size_t> boundaries;
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  // Without a working iterator each byte counts as a character. The last boundary is still the
  // text's size, so the callers' index arithmetic holds.
  if (iterator == nullptr || U_FAILURE(status)) {
    utext_close(utext);
    for (size_t offset = 1; offset <= text.size(); ++offset) {
      boundaries.push_back(offset);
    }
    return boundaries;
  }
  iterator->setText(utext, status);
  // Over a UTF-8 UText the boundaries are byte offsets. The first next() already passes offset 0,
  // so "éa" with a two-byte "é" gives 2 and 3.
  for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE;
       boundary = iterator->next()) {
    boundaries.push_back(static_cast<size_t>(boundary));
  }
  // Detach before the UText goes away.
  iterator->setText(icu::UnicodeString());
  utext_close(utext);
  return boundaries;
}

// The calling thread's collator, or null if ICU could not make or configure it. Comparison and
// sort keys both use it, which is what keeps their orders in step.
icu::Collator* standardCollator() {
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      return std::unique_ptr<icu::Collator>();
    }
    // Secondary strength ignores case but keeps accents apart; numeric
    // collation compares runs of digits by value.
    made->setStrength(icu::Collator::SECONDARY);
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return U_SUCCESS(status) ? std::move(made) : std::unique_ptr<icu::Collator>();
  }();
  return collator.get();
}

}  // namespace

size_t graphemeCount(std::string_view text) {
  if (isSimpleAscii(text)) {
    return text.size();
  }
  // The start is not among the boundaries, so there is exactly one for each character.
  return graphemeBoundaries(text).size();
}

std::string_view graphemePrefix(std::string_view text, size_t count) {
  if (count == 0) {
    return text.substr(0, 0);
  }
  if (isSimpleAscii(text)) {
    return text.substr(0, count);
  }
  const auto boundaries = graphemeBoundaries(text);
  if (count >= boundaries.size()) {
    return text;
  }
  // Entry count - 1 is where the last wanted character ends. For "éab" the boundaries are 2, 3 and
  // 4, so a count of 2 takes 3 bytes.
  return text.substr(0, boundaries[count - 1]);
}

std::string_view graphemeSuffix(std::string_view text, size_t count) {
  if (count == 0) {
    return text.substr(text.size());
  }
  if (isSimpleAscii(text)) {
    // Without the min, a count above the size would wrap the unsigned subtraction.
    return text.substr(text.size() - std::min(count, text.size()));
  }
  const auto boundaries = graphemeBoundaries(text);
  if (count >= boundaries.size()) {
    return text;
  }
  // The suffix begins where the character before it ends. For "éab" with a count of 1, entry 3 - 1
  // - 1 = 1 is offset 3, which leaves "b". The check above keeps the index from going below zero.
  return text.substr(boundaries[boundaries.size() - count - 1]);
}

std::string_view firstGrapheme(std::string_view text) { return graphemePrefix(text, 1); }

int localizedStandardCompare(std::string_view left, std::string_view right) {
  icu::Collator* collator = standardCollator();
  if (collator == nullptr) {
    return left.compare(right);
  }
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator->compareUTF8(
      icu::StringPiece(left.data(), static_cast<int32_t>(left.size())),
      icu::StringPiece(right.data(), static_cast<int32_t>(right.size())), status);
  if (U_FAILURE(status)) {
    return left.compare(right);
  }
  if (result == UCOL_EQUAL) {
    // Names that only differ in case still need a fixed order.
    return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
  }
  return result == UCOL_LESS ? -1 : 1;
}

std::string localizedStandardSortKey(std::string_view text) {
  icu::Collator* collator = standardCollator();
  // Plain bytes as the key match the byte order that localizedStandardCompare falls back to
  // without a collator.
  if (collator == nullptr) {
    return std::string(text);
  }
  const icu::UnicodeString unicodeText =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string key(64, '\0');
  int32_t length = collator->getSortKey(unicodeText, reinterpret_cast<uint8_t*>(key.data()),
                                        static_cast<int32_t>(key.size()));
  // getSortKey returns the length it needs, final zero included, even when the buffer is too
  // small. A key longer than 64 bytes is therefore made a second time, in a buffer of that exact
  // size.
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    length = collator->getSortKey(unicodeText, reinterpret_cast<uint8_t*>(key.data()), length);
  }
  // The key ends with a zero byte, and no other byte of it is zero.
  key.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
  return key;
}

std::string uppercased(std::string_view text) {
  // Ill-formed sequences become U+FFFD in this conversion, before the case mapping.
  icu::UnicodeString unicodeText = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicodeText.toUpper(icu::Locale::getRoot());
  std::string result;
  unicodeText.toUTF8String(result);
  return result;
}

bool isValidUtf8(std::string_view bytes) {
  size_t index = 0;
  while (index < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[index]);
    if (lead < 0x80) {
      ++index;
      continue;
    }
    int32_t offset = static_cast<int32_t>(index);
    UChar32 codePoint = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(bytes.data()), offset,
            static_cast<int32_t>(bytes.size()), codePoint);
    // U8_NEXT also rejects overlong forms, encoded surrogates and sequences cut off by the end of
    // the bytes.
    if (codePoint < 0) {
      return false;
    }
    index = static_cast<size_t>(offset);
  }
  return true;
}

std::string displayText(std::string_view bytes) {
  if (isValidUtf8(bytes)) {
    return std::string(bytes);
  }
  std::string text;
  // A replacement takes three bytes and may stand for a single one, so the text can outgrow this
  // reserve; it only saves reallocations.
  text.reserve(bytes.size() + 8);
  int32_t offset = 0;
  const auto length = static_cast<int32_t>(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  while (offset < length) {
    const int32_t start = offset;
    UChar32 codePoint = 0;
    U8_NEXT(data, offset, length, codePoint);
    if (codePoint < 0) {
      text.append("\xEF\xBF\xBD");
    } else {
      text.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
  }
  return text;
}

std::string oneLineText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 8);
  int32_t offset = 0;
  const auto length = static_cast<int32_t>(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // U8_APPEND_UNSAFE checks no bounds. The buffer has room for the longest encoding, and only
  // valid code points are passed in.
  const auto append = [&text](UChar32 codePoint) {
    char encoded[U8_MAX_LENGTH];
    int32_t size = 0;
    U8_APPEND_UNSAFE(encoded, size, codePoint);
    text.append(encoded, static_cast<size_t>(size));
  };
  while (offset < length) {
    const int32_t start = offset;
    UChar32 codePoint = 0;
    U8_NEXT(data, offset, length, codePoint);
    // This must come before the C0 range, which would turn a line feed into U+240A instead.
    if (codePoint == '\n') {
      append(0x2424);
    } else if (codePoint >= 0 && codePoint < 0x20) {
      append(0x2400 + codePoint);
    } else if (codePoint == 0x7F) {
      append(0x2421);
    } else if (codePoint < 0 || (codePoint >= 0x80 && codePoint < 0xA0) || codePoint == 0x2028 ||
               codePoint == 0x2029) {
      append(0xFFFD);
    } else {
      text.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
  }
  return text;
}

size_t leadingWhitespaceLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) {
    return u_isUWhiteSpace(lead) ? 1 : 0;
  }
  int32_t offset = 0;
  UChar32 codePoint = 0;
  // No character is longer than four bytes, so the cap cuts none short and keeps the length within
  // int32_t for text of any size.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset,
          static_cast<int32_t>(std::min<size_t>(text.size(), 4)), codePoint);
  return codePoint >= 0 && u_isUWhiteSpace(codePoint) ? static_cast<size_t>(offset) : 0;
}

std::string_view trimmingWhitespace(std::string_view text) {
  while (const size_t length = leadingWhitespaceLength(text)) {
    text.remove_prefix(length);
  }
  // White space is at most three bytes long in UTF-8; try each length from
  // the end.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (size_t length = 1; length <= std::min<size_t>(3, text.size()); ++length) {
      const auto tail = text.substr(text.size() - length);
      // The tail must be one white-space character of exactly this length. For U+3000 (E3 80 80),
      // lengths 1 and 2 start on a continuation byte and give 0, and length 3 matches.
      if (leadingWhitespaceLength(tail) == length) {
        text.remove_suffix(length);
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

std::string lowercased(std::string_view text) {
  std::string lowered;
  // The ICU conversion below would replace ill-formed bytes with U+FFFD; this branch keeps them
  // and changes only A to Z.
  if (!isValidUtf8(text)) {
    lowered.assign(text);
    for (char& character : lowered) {
      if (character >= 'A' && character <= 'Z') {
        character = static_cast<char>(character - 'A' + 'a');
      }
    }
    return lowered;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

std::string alphanumericsOnly(std::string_view text) {
  // Marks are kept so that a letter written as a base and a combining accent does not lose the
  // accent.
  constexpr uint32_t kept = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
  std::string result;
  result.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 scalar = 0;
    U8_NEXT(text.data(), offset, length, scalar);
    if (scalar >= 0 && (U_GET_GC_MASK(scalar) & kept) != 0) {
      result.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
  }
  return result;
}

std::string digitsAsAscii(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 scalar = 0;
    U8_NEXT(text.data(), offset, length, scalar);
    // Only category Nd passes, so the value is 0 to 9 and fits one ASCII digit: "٣" becomes "3". A
    // superscript "²" is in another category and is copied.
    if (scalar >= 0 && u_charType(scalar) == U_DECIMAL_DIGIT_NUMBER) {
      result.push_back(static_cast<char>('0' + u_charDigitValue(scalar)));
    } else {
      result.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
  }
  return result;
}

std::string withoutInvisibles(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 scalar = 0;
    U8_NEXT(text.data(), offset, length, scalar);
    // The tests overlap, and one is enough to drop a character: U+200B is not White_Space but is a
    // format character, while U+00A0 is White_Space but fails u_isWhitespace. Ill-formed bytes
    // have a negative scalar, so they count as visible and are copied.
    const bool invisible =
        scalar >= 0 && (u_isUWhiteSpace(scalar) || u_isWhitespace(scalar) || u_isspace(scalar) ||
                        u_charType(scalar) == U_CONTROL_CHAR || u_charType(scalar) == U_FORMAT_CHAR ||
                        u_hasBinaryProperty(scalar, UCHAR_DEFAULT_IGNORABLE_CODE_POINT));
    if (!invisible) {
      result.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
  }
  return result;
}

namespace {

// `status` comes from the caller's lookup of the normalizer, and the pointer is used only after
// that status has been checked.
std::string normalized(std::string_view text, const icu::Normalizer2* normalizer, UErrorCode status) {
  if (U_FAILURE(status) || !isValidUtf8(text)) {
    return std::string(text);
  }
  std::string composed;
  icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(text.size()));
  normalizer->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  // On failure the sink may hold part of the output, so the input is returned instead.
  return U_SUCCESS(status) ? composed : std::string(text);
}

}  // namespace

std::string canonicallyComposed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be deleted. With it, "e" followed by U+0301
  // (three bytes) becomes "é" (two bytes).
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  return normalized(text, normalizer, status);
}

std::string compatibilityComposed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
  return normalized(text, normalizer, status);
}

}  // namespace vorn::unicode
