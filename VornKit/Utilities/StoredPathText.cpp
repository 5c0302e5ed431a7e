/*
 * Turns raw path bytes into text and back, using a mark to tell escaped paths from plain ones. The
 * reader checks its own work by encoding what it decoded, and gives the text back untouched if the
 * two differ.
 */
#include "VornKit/Utilities/StoredPathText.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {
namespace {

constexpr std::string_view bytesMark = "bytes:";

int hexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  // Lower-case digits are refused, because the writer makes only upper-case ones.
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string storedPathText(std::string_view path) {
  if (unicode::isValidUtf8(path)) {
    return std::string(path);
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text(bytesMark);
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    // "%" is escaped too, so that each "%" after the mark begins an escape.
    if (byte == '%' || byte >= 0x80) {
      text += '%';
      text += digits[byte >> 4];
      text += digits[byte & 0xF];
    } else {
      text += character;
    }
  }
  return text;
}

std::string pathOfStoredText(std::string_view text) {
  if (!text.starts_with(bytesMark)) {
    return std::string(text);
  }
  std::string path;
  for (size_t index = bytesMark.size(); index < text.size(); ++index) {
    if (text[index] != '%') {
      path += text[index];
      continue;
    }
    // A cut-off escape fails here: in "bytes:%E", index 6 + 2 equals the size 8.
    const int high = index + 2 < text.size() ? hexDigitValue(text[index + 1]) : -1;
    const int low = high >= 0 ? hexDigitValue(text[index + 2]) : -1;
    if (low < 0) {
      return std::string(text);
    }
    path += static_cast<char>(high * 16 + low);
    index += 2;
  }
  // "bytes:/a" decodes to "/a", which would be written without the mark, so the text itself is the
  // path.
  return storedPathText(path) == text ? path : std::string(text);
}

}  // namespace vorn
