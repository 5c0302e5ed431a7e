#pragma once
// The "[Desktop Entry]" group of a desktop entry file, read and changed in
// place. Every line that is not changed (comments, translations, other
// groups, the order of the keys) stays byte for byte, so a file the user
// edited keeps what they wrote. Keys compare exactly: "Name[de]" is a key of
// its own. A plain value; not thread-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class DesktopEntryFile {
 public:
  explicit DesktopEntryFile(std::string_view contents);

  bool hasEntryGroup() const { return header_.has_value(); }
  // Whether the file is plainly a desktop entry: the first line that is
  // neither blank nor a comment is the group's header.
  bool beginsWithEntryGroup() const;

  // The value of the key's first line in the group, spaces around it
  // trimmed and string escapes left as written; nothing without such a line.
  std::optional<std::string> value(std::string_view key) const;
  // Gives the key `value` (already escaped): its first line in the group is
  // rewritten and later lines of the key dropped; a new key goes after the
  // group's last key. A file without the group gets one in front.
  void set(std::string_view key, std::string_view value);
  // Drops every line of the key in the group.
  void remove(std::string_view key);

  // The file's text, each line ended by a line feed.
  std::string contents() const;

 private:
  // The group's lines: from its header to the next group or the end.
  size_t groupEnd() const;
  std::optional<size_t> lineOf(std::string_view key, size_t from) const;

  std::vector<std::string> lines_;
  std::optional<size_t> header_;
};

// A "string" value of a desktop entry: backslash, line breaks and tab escaped.
std::string escapedDesktopValue(std::string_view text);
// Undoes escapedDesktopValue, and the "\s" for a space other writers use.
std::string unescapedDesktopValue(std::string_view text);

}  // namespace vorn
