#pragma once
// The folders the startup list is read from, each with the scope its items
// get and the format of its files. The Linux profile reads systemd units and
// XDG autostart entries: the user's own (~/.config/systemd/user,
// ~/.config/autostart), those the system starts in every user's session
// (/etc/systemd/user, the autostart folder of each XDG config folder) and
// the system's services (/etc/systemd/system). The folders the distribution
// fills (/usr/lib/systemd) are not listed, as the system's own launchd
// folders are not. The launchd profile holds the three launchd folders and
// reads their property lists. A plain value.

#include "SorvikCore/Performance/StartupItemScope.h"

#include <string>
#include <vector>

namespace sorvik {

enum class StartupItemFormat {
  launchdPropertyList,  // "*.plist" in any letter case
  systemdUnit,          // "*.service"
  autostartEntry,       // "*.desktop"
};

struct StartupItemFolder {
  std::string path;  // absolute, standardised
  StartupItemScope scope;
  StartupItemFormat format;
};

struct StartupItemLocations {
  std::vector<StartupItemFolder> folders;  // in scanning order

  // `configHome` is the user's XDG config folder; `configDirectories` the
  // XDG config folders of the system ($XDG_CONFIG_DIRS, /etc/xdg when unset).
  static StartupItemLocations linuxDesktop(const std::string& configHome,
                                           const std::vector<std::string>& configDirectories);
  // The current user's folders, read from the environment now.
  static StartupItemLocations linuxDesktop();
  // ~/Library/LaunchAgents, /Library/LaunchAgents, /Library/LaunchDaemons.
  static StartupItemLocations launchd(const std::string& homeDirectory);
};

}  // namespace sorvik
