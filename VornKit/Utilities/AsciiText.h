// Case mapping of ASCII letters that never follows the process locale: under a
// Turkish locale the C library maps neither 'i' to 'I' nor 'I' to 'i', which
// breaks language codes, file extensions and identifiers.
#pragma once

#include <string>
#include <string_view>

namespace vorn::ascii {

constexpr char lowercased(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

constexpr char uppercased(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

inline std::string lowercased(std::string_view text) {
  std::string result(text);
  for (char& character : result) {
    character = lowercased(character);
  }
  return result;
}

inline std::string uppercased(std::string_view text) {
  std::string result(text);
  for (char& character : result) {
    character = uppercased(character);
  }
  return result;
}

}  // namespace vorn::ascii
