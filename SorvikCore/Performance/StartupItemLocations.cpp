/*
 * Builds the ordered folder lists for two platforms, tagging each folder with a scope and a file
 * format. The Linux list without arguments reads the environment, then hands its results to the
 * one with arguments, which does no lookup of its own. Paths passed in are standardised before a
 * subfolder is appended, while the fixed system paths are used as written. Nothing here checks
 * that a folder exists.
 */
#include "SorvikCore/Performance/StartupItemLocations.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"

#include <cstdlib>
#include <string_view>

namespace sorvik {

StartupItemLocations StartupItemLocations::linuxDesktop(const std::string& configHome,
                                                        const std::vector<std::string>& configDirectories) {
  using enum StartupItemScope;
  using enum StartupItemFormat;
  StartupItemLocations locations;
  const std::string home = vorn::standardizedPath(configHome);
  locations.folders.push_back({vorn::appendingPathComponent(home, "systemd/user"), userLaunchAgent, systemdUnit});
  locations.folders.push_back({vorn::appendingPathComponent(home, "autostart"), userLaunchAgent, autostartEntry});
  locations.folders.push_back({"/etc/systemd/user", globalLaunchAgent, systemdUnit});
  for (const std::string& folder : configDirectories) {
    // Keeps the order of the given list, and a folder named twice is added twice.
    locations.folders.push_back(
        {vorn::appendingPathComponent(vorn::standardizedPath(folder), "autostart"), globalLaunchAgent, autostartEntry});
  }
  locations.folders.push_back({"/etc/systemd/system", globalLaunchDaemon, systemdUnit});
  return locations;
}

StartupItemLocations StartupItemLocations::linuxDesktop() {
  // Relative entries are ignored, as the XDG convention asks.
  std::vector<std::string> configDirectories;
  const char* variable = ::getenv("XDG_CONFIG_DIRS");
  const std::string_view list = variable != nullptr ? variable : "";
  size_t start = 0;
  // Using <= gives an empty list one pass, with an empty entry that is dropped. For "/a::b" the
  // entries are "/a", "" and "b", and only the first is kept; start then becomes 6, past the size
  // of 5, which ends the loop.
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    const std::string_view entry = list.substr(start, end - start);
    if (entry.starts_with('/')) {
      configDirectories.emplace_back(entry);
    }
    start = end + 1;
  }
  // Also reached when the variable is set but holds no absolute entry.
  if (configDirectories.empty()) {
    configDirectories.emplace_back("/etc/xdg");
  }
  return linuxDesktop(vorn::configHomeDirectory().string(), configDirectories);
}

StartupItemLocations StartupItemLocations::launchd(const std::string& homeDirectory) {
  using enum StartupItemScope;
  StartupItemLocations locations;
  const std::string home = vorn::standardizedPath(homeDirectory);
  locations.folders.push_back({vorn::appendingPathComponent(home, "Library/LaunchAgents"), userLaunchAgent,
                               StartupItemFormat::launchdPropertyList});
  locations.folders.push_back(
      {"/Library/LaunchAgents", globalLaunchAgent, StartupItemFormat::launchdPropertyList});
  locations.folders.push_back(
      {"/Library/LaunchDaemons", globalLaunchDaemon, StartupItemFormat::launchdPropertyList});
  return locations;
}

}  // namespace sorvik
