/*
 * Reads and edits desktop entry text passed in as strings, keeping no state between calls. Reading
 * a key goes through DesktopEntryFile, while setting one splices the original text by byte
 * offsets, so everything outside the changed line is carried over as it was, even a missing final
 * line feed. Exec values and lists are split by small scanners: an Exec value must be unescaped
 * before the split, whereas list items are unescaped here after it.
 */
#include "VornKit/Platform/DesktopEntry.h"

#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Utilities/CommandProgram.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <filesystem>

namespace vorn::DesktopEntry {
namespace {

constexpr std::string_view entryGroup = "[Desktop Entry]";

struct Line {
  size_t start = 0;
  size_t end = 0;  // before the line feed
};

// Offsets rather than copies, so that settingValue can cut the original text with them. A final
// line feed adds no empty line: "a\nb\n" gives {0, 1} and {2, 3}, as does "a\nb".
std::vector<Line> linesOf(std::string_view contents) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = std::min(contents.find('\n', start), contents.size());
    lines.push_back({start, end});
    start = end + 1;
  }
  return lines;
}

std::string_view keyOf(std::string_view line) {
  const size_t equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view() : unicode::trimmingWhitespace(line.substr(0, equals));
}

}  // namespace

std::optional<std::string> value(std::string_view contents, std::string_view key) {
  return DesktopEntryFile(contents).value(key);
}

std::string settingValue(std::string_view contents, std::string_view key, std::string_view rawValue) {
  const std::string newLine = std::string(key) + "=" + std::string(rawValue);
  const std::vector<Line> lines = linesOf(contents);
  bool inEntry = false;
  std::optional<size_t> groupEnd;  // where a line for the key goes when the group has none
  for (const Line& span : lines) {
    const std::string_view line = contents.substr(span.start, span.end - span.start);
    if (!line.empty() && line.front() == '[') {
      if (inEntry) {
        break;
      }
      inEntry = line == entryGroup;
      if (inEntry) {
        groupEnd = span.end;
      }
      continue;
    }
    if (!inEntry) {
      continue;
    }
    // The test for '=' matters for an empty key, because keyOf also returns empty text for a line
    // without one.
    if (line.find('=') != std::string_view::npos && keyOf(line) == key) {
      return std::string(contents.substr(0, span.start)) + newLine + std::string(contents.substr(span.end));
    }
    // Comments count as content here, so a new line lands after them but before trailing blank
    // lines.
    if (!unicode::trimmingWhitespace(line).empty()) {
      groupEnd = span.end;
    }
  }
  if (!groupEnd) {
    return std::string(entryGroup) + "\n" + newLine + "\n" + std::string(contents);
  }
  // The cut falls just before a line feed or at the end of the text, so the new line brings its
  // own line feed in front.
  return std::string(contents.substr(0, *groupEnd)) + "\n" + newLine + std::string(contents.substr(*groupEnd));
}

std::string escaped(std::string_view text) { return escapedDesktopValue(text); }

std::string unescaped(std::string_view text) { return unescapedDesktopValue(text); }

std::vector<std::string> execArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  size_t index = 0;
  while (index < exec.size()) {
    if (exec[index] == ' ') {
      ++index;
      continue;
    }
    std::string argument;
    if (exec[index] == '"') {
      for (++index; index < exec.size() && exec[index] != '"'; ++index) {
        if (exec[index] == '\\' && index + 1 < exec.size()) {
          ++index;
        }
        argument.push_back(exec[index]);
      }
      // Steps over the closing quote; without one the index passes the end, which also stops the
      // outer loop.
      ++index;
    } else {
      for (; index < exec.size() && exec[index] != ' '; ++index) {
        argument.push_back(exec[index]);
      }
    }
    // Searching on from after the kept "%" stops it from pairing again: "%%%%" becomes "%%", not
    // "%".
    for (size_t at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at + 1)) {
      argument.erase(at, 1);
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string execProgram(std::string_view exec) { return vorn::programOrFirstArgument(execArguments(exec)); }

std::vector<std::string> listItems(std::string_view value) {
  std::vector<std::string> items;
  std::string current;
  for (size_t index = 0; index < value.size(); ++index) {
    // Handled during the split, because this ";" must not end the item and unescaped would leave
    // "\;" as it stands.
    if (value[index] == '\\' && index + 1 < value.size() && value[index + 1] == ';') {
      current.push_back(';');
      ++index;
    } else if (value[index] == ';') {
      if (!current.empty()) {
        items.push_back(unescaped(current));
      }
      current.clear();
    } else {
      current.push_back(value[index]);
    }
  }
  if (!current.empty()) {
    items.push_back(unescaped(current));
  }
  return items;
}

}  // namespace vorn::DesktopEntry
