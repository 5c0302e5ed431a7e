#pragma once
// The freedesktop.org key files that describe Linux applications: desktop
// entries ("*.desktop", group "Desktop Entry") and Flatpak's "metadata"
// (group "Application"). Only what the application engines read: plain
// (unlocalised) keys of one group, and the program an entry's Exec starts.
// Plain values; parsing never fails (unknown lines are passed over).

#include "VornKit/Utilities/CommandProgram.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// The keys of `group` in a key file: "key=value" lines (blanks around "="
// removed), values with the escapes \s \n \t \r \\ decoded; localised keys
// ("Name[tr]") and comments left out; the first occurrence of a key wins.
std::map<std::string, std::string> keyFileGroup(std::string_view text, std::string_view group);
// The names of the groups of a key file ("Installation \"extra\"" for a
// line "[Installation "extra"]"), in the order they first appear.
std::vector<std::string> keyFileGroupNames(std::string_view text);

struct DesktopEntry {
  std::string name;  // Name
  std::string type;  // Type ("Application")
  std::string exec;  // Exec, as decoded from the file
  // TryExec: the program whose absence tells that the application is not
  // installed (a path, or a name for the search path).
  std::optional<std::string> tryExec;
  std::string icon;  // Icon: a name of the icon theme, or an image file's path
  bool hidden = false;     // Hidden=true: the entry counts as deleted
  bool noDisplay = false;  // NoDisplay=true: not shown in menus
  std::optional<std::string> appImageVersion;  // X-AppImage-Version

  // Nothing when the text has no "Desktop Entry" group.
  static std::optional<DesktopEntry> parse(std::string_view text);

  // The program Exec starts: its first argument after the desktop-entry
  // quoting rules, or, behind a leading env, the program env starts after
  // its options and variables (vorn::commandProgram); nothing when Exec is
  // empty or unbalanced, or names no program that can be told.
  std::optional<std::string> program() const;
  // The same, with the arguments Exec hands that program.
  std::optional<vorn::CommandProgram> command() const;

  // Type is "Application" and the entry is neither hidden nor kept out of
  // menus.
  bool isShownApplication() const;
};

}  // namespace sorvik
