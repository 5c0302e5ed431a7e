/*
 * Splits an AppImage's file name into a name and an optional version by its text alone. parse cuts
 * the extension, then trims platform words from the end, and only then searches from the left for
 * a version. The trimming has to come first: in "Tool-x86_64" the search would otherwise take "64"
 * for the version and "Tool-x86" for the name.
 */
#include "SorvikCore/Uninstaller/AppImageName.h"

#include "VornKit/Utilities/AsciiText.h"

#include <array>
#include <cctype>

namespace sorvik {
namespace {

constexpr std::string_view extension = ".appimage";

bool isDigit(char character) { return std::isdigit(static_cast<unsigned char>(character)) != 0; }
bool isSeparator(char character) { return character == '-' || character == '_'; }

// How many bytes a processor or system word takes at the end of `stem`,
// with the separator before it; 0 when it ends in none.
size_t platformSuffixLength(std::string_view stem) {
  static constexpr std::array<std::string_view, 12> words{"x86_64", "x86-64", "amd64", "x64",   "aarch64", "arm64",
                                                          "armhf",  "i386",   "i686",  "linux", "x86",     "64bit"};
  const std::string lowered = vorn::ascii::lowercased(stem);
  for (const std::string_view word : words) {
    // The stem must be longer than the word and its separator, so trimming never empties it:
    // "linux-x86_64" becomes "linux" and stays so.
    if (lowered.size() > word.size() + 1 && lowered.ends_with(word) &&
        isSeparator(lowered[lowered.size() - word.size() - 1])) {
      return word.size() + 1;
    }
  }
  return 0;
}

}  // namespace

bool AppImageName::isAppImageFileName(std::string_view fileName) {
  return fileName.size() > extension.size() &&
         vorn::ascii::lowercased(fileName.substr(fileName.size() - extension.size())) == extension;
}

AppImageName AppImageName::parse(std::string_view fileName) {
  std::string_view stem = fileName;
  if (isAppImageFileName(stem)) {
    stem.remove_suffix(extension.size());
  }
  while (const size_t suffix = platformSuffixLength(stem)) {
    stem.remove_suffix(suffix);
  }
  // Starting at 2 keeps at least one character before the separator, so a version found here never
  // leaves an empty name.
  for (size_t index = 2; index < stem.size(); ++index) {
    if (!isSeparator(stem[index - 1])) {
      continue;
    }
    std::string_view part = stem.substr(index);
    part = part.substr(0, std::min(part.find('-'), part.find('_')));
    std::string_view version = part;
    if (version.size() >= 2 && (version[0] == 'v' || version[0] == 'V') && isDigit(version[1])) {
      version.remove_prefix(1);
    }
    if (!version.empty() && isDigit(version[0])) {
      return AppImageName{std::string(stem.substr(0, index - 1)), std::string(version)};
    }
  }
  return AppImageName{std::string(stem), std::nullopt};
}

}  // namespace sorvik
