#pragma once
// Reading and editing freedesktop desktop entries (".desktop" files, as the
// autostart folders hold them): the keys of the [Desktop Entry] group, the
// string escapes, the quoting of "Exec" values and ";"-separated lists.
// Pure text functions; nothing here touches the disk.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::DesktopEntry {

// Desktop entries are a few kilobytes; a larger file is not one, and is not
// read whole.
inline constexpr size_t largestFileBytes = size_t{1} << 20;

// The value of `key` in the [Desktop Entry] group, trimmed, escapes kept;
// localised variants ("Name[tr]") are other keys.
std::optional<std::string> value(std::string_view contents, std::string_view key);

// The entry with `key` set to `rawValue` (already escaped): the key's line
// in the [Desktop Entry] group replaced, or a line added at the group's end
// when it has none. A document without that group gets one at its top.
std::string settingValue(std::string_view contents, std::string_view key, std::string_view rawValue);

// A "string" value: backslash, tab and line breaks escaped, and back; "\s"
// reads as a space.
std::string escaped(std::string_view text);
std::string unescaped(std::string_view text);

// The arguments of an Exec value whose string escapes are already undone:
// a double-quoted argument keeps its spaces and a backslash in it takes the
// next character as it is; "%%" is one "%".
std::vector<std::string> execArguments(std::string_view exec);

// The program the session ends up running for an Exec value (escapes
// undone): behind env, the program env starts after its options and
// variables (vorn::commandProgram); env itself where that cannot be told.
// Empty for an empty value.
std::string execProgram(std::string_view exec);

// The items of a ";"-separated list ("GNOME;KDE;"), escapes undone, empty
// items dropped.
std::vector<std::string> listItems(std::string_view value);

}  // namespace vorn::DesktopEntry
