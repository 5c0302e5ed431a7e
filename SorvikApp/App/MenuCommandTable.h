#pragma once
// Every menu command of the main window as one table: where it goes, its
// English and Turkish titles, its shortcut (written as on the Mac, with
// Command, and read here with Ctrl in its place), what it does, and when it
// is enabled and shown. ApplicationMenus builds the menu bar from it.

#include "SorvikApp/App/WorkspaceCommands.h"

#include <span>
#include <string>
#include <string_view>

namespace sorvik {

enum class MenuPlace { file, edit, navigate, help };

struct MenuCommand {
  std::string_view id;        // the QAction's object name; empty for a separator
  MenuPlace place;
  std::string_view english;
  std::string_view turkish;
  std::string_view shortcut;  // "Shift-Command-S", "Command-comma"; empty for none
  void (*perform)(WorkspaceCommands&);
  bool (*enabled)(const WorkspaceCommands&);
  bool (*visible)(const WorkspaceCommands&);

  bool isSeparator() const { return id.empty(); }
};

// In menu order within each place.
std::span<const MenuCommand> menuCommands();

// The menus' own titles.
std::string_view menuTitle(MenuPlace place, bool turkish);

// "Shift-Command-S" → "Ctrl+Shift+S", "Command-comma" → "Ctrl+,",
// "Command-period" → "Ctrl+."; Option reads as Alt, Control as Meta (the
// key that is not Ctrl here). Empty for an empty or unreadable shortcut.
std::string qtShortcut(std::string_view macShortcut);

}  // namespace sorvik
