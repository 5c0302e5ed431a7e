/*
 * Holds a desktop entry as a list of lines plus the index of its first [Desktop Entry] header, and
 * finds keys by scanning that list. lineOf is the shared search behind reading, setting and
 * removing a key, bounded by groupEnd so that other groups are left alone. Edits happen below the
 * header or put a new one in front, so the stored index stays right without another scan. The two
 * escape functions work on single values and are left to the caller.
 */
#include "VornKit/Platform/DesktopEntryFile.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {
namespace {

constexpr std::string_view entryHeader = "[Desktop Entry]";

bool isGroupHeader(std::string_view line) { return !line.empty() && line.front() == '['; }

// The key of a "Key=Value" line ("Key = Value" too); nothing for comments,
// blank lines and headers.
std::optional<std::string_view> keyOf(std::string_view line) {
  if (line.empty() || line.front() == '#' || isGroupHeader(line)) {
    return std::nullopt;
  }
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  return unicode::trimmingWhitespace(line.substr(0, equals));
}

}  // namespace

// Line feeds are dropped here and contents() puts one after each line, so a text whose last line
// lacked one gains it.
DesktopEntryFile::DesktopEntryFile(std::string_view contents) {
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = std::min(contents.find('\n', start), contents.size());
    lines_.emplace_back(contents.substr(start, end - start));
    start = end + 1;
  }
  for (size_t index = 0; index < lines_.size(); ++index) {
    if (lines_[index] == entryHeader) {
      header_ = index;
      break;
    }
  }
}

bool DesktopEntryFile::beginsWithEntryGroup() const {
  for (size_t index = 0; index < lines_.size(); ++index) {
    const std::string_view line = lines_[index];
    if (unicode::trimmingWhitespace(line).empty() || line.front() == '#') {
      continue;
    }
    // The first line that is neither blank nor a comment decides; an empty header_ compares
    // unequal to any index.
    return header_ == index;
  }
  return false;
}

// header_ must be set, since it is dereferenced unchecked. The result is one past the group's last
// line, which is lines_.size() when no other group follows.
size_t DesktopEntryFile::groupEnd() const {
  size_t index = *header_ + 1;
  while (index < lines_.size() && !isGroupHeader(lines_[index])) {
    ++index;
  }
  return index;
}

std::optional<size_t> DesktopEntryFile::lineOf(std::string_view key, size_t from) const {
  if (!header_) {
    return std::nullopt;
  }
  const size_t end = groupEnd();
  // A `from` of 0 still starts just below the header, so a key above the group is not found.
  for (size_t index = std::max(from, *header_ + 1); index < end; ++index) {
    if (keyOf(lines_[index]) == key) {
      return index;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DesktopEntryFile::value(std::string_view key) const {
  const auto line = lineOf(key, 0);
  if (!line) {
    return std::nullopt;
  }
  // lineOf only returns lines that hold '=', so find succeeds. Cutting at the first one keeps the
  // rest: "Exec = a=b" gives "a=b".
  const std::string_view text = lines_[*line];
  return std::string(unicode::trimmingWhitespace(text.substr(text.find('=') + 1)));
}

void DesktopEntryFile::set(std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  if (!header_) {
    lines_.insert(lines_.begin(), {std::string(entryHeader), std::move(line)});
    header_ = 0;
    return;
  }
  if (const auto first = lineOf(key, 0)) {
    lines_[*first] = std::move(line);
    // Each erase moves the later lines up, so the search runs again; starting past *first spares
    // the line just written.
    while (const auto duplicate = lineOf(key, *first + 1)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*duplicate));
    }
    return;
  }
  // After the last key of the group, before the blank lines and comments
  // that lead to the next group.
  size_t after = *header_;
  // In a group without keys, `after` stays on the header. With the header at 0, a key at 1 and a
  // blank line at 2, the new line goes in at 2.
  for (size_t index = *header_ + 1; index < groupEnd(); ++index) {
    if (keyOf(lines_[index])) {
      after = index;
    }
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(line));
}

void DesktopEntryFile::remove(std::string_view key) {
  while (const auto line = lineOf(key, 0)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
  }
}

std::string DesktopEntryFile::contents() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text.push_back('\n');
  }
  return text;
}

std::string escapedDesktopValue(std::string_view text) {
  std::string escaped;
  for (const char character : text) {
    switch (character) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default: escaped.push_back(character);
    }
  }
  return escaped;
}

std::string unescapedDesktopValue(std::string_view text) {
  std::string unescaped;
  for (size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '\\' || index + 1 == text.size()) {
      unescaped.push_back(text[index]);
      continue;
    }
    // Moving past the escaped character keeps it from being read twice: an escaped backslash
    // followed by "n" yields a backslash and an "n", not a line feed.
    switch (text[++index]) {
      case '\\': unescaped.push_back('\\'); break;
      case 'n': unescaped.push_back('\n'); break;
      case 'r': unescaped.push_back('\r'); break;
      case 't': unescaped.push_back('\t'); break;
      case 's': unescaped.push_back(' '); break;
      default:
        unescaped.push_back('\\');
        unescaped.push_back(text[index]);
    }
  }
  return unescaped;
}

}  // namespace vorn
