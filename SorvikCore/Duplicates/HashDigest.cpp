/*
 * Converts a digest between its bytes and their hexadecimal text, high digit first, so each
 * function undoes the other.
 */
#include "SorvikCore/Duplicates/HashDigest.h"

namespace sorvik {

std::optional<HashDigest> digestOfHashText(std::string_view text) {
  const auto value = [](char digit) -> int {
    if (digit >= '0' && digit <= '9') {
      return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
      return digit - 'a' + 10;
    }
    return -1;
  };
  HashDigest digest{};
  // Checked first, so that the loop's indices, up to 63, lie inside the text.
  if (text.size() != 2 * digest.size()) {
    return std::nullopt;
  }
  for (size_t index = 0; index < digest.size(); ++index) {
    const int high = value(text[2 * index]);
    const int low = value(text[2 * index + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // For "a3", high is 10 and low is 3, giving 10 * 16 + 3 = 163.
    digest[index] = static_cast<uint8_t>(high * 16 + low);
  }
  return digest;
}

std::string hashTextOf(const HashDigest& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(2 * digest.size(), '0');
  for (size_t index = 0; index < digest.size(); ++index) {
    // 163 >> 4 is 10, written 'a'; 163 & 0xf is 3, written '3'.
    text[2 * index] = digits[digest[index] >> 4];
    text[2 * index + 1] = digits[digest[index] & 0xf];
  }
  return text;
}

}  // namespace sorvik
