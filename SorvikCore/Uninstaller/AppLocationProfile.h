#pragma once
// Where the application engines look, for one layout of a home folder. The
// macOS profile holds the original tables: application bundles in
// "/Applications" and "~/Applications", leftovers in twelve folders of
// "~/Library", orphans in five of them, the system's own bundles in
// "/System/Applications". The Linux profile keeps the bundle folders and
// adds what stands for self-contained applications here: the Flatpak
// installations (system and user), AppImages in "~/Applications" and
// "~/.local/bin", and programs in the home folder that the user's own
// desktop entries start; leftovers and orphans lie in "~/.var/app" (a
// Flatpak's data, left behind by an uninstall) and in the XDG config, cache,
// data and state folders; which of those names the system's packages use, its
// package database tells. The engines read nothing but a profile and the
// places it names, so tests run
// either on a fixture home. Paths are absolute and standardised: a relative
// folder given to a profile or an engine is taken against the current
// folder, as a shell would take it, never left to match nothing. A plain
// value.

#include "SorvikCore/Models/AppLeftover.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// `path` made absolute against the current folder and standardised (a
// leading "~" stands for the current user's home); empty stays empty.
std::string absoluteFolderPath(std::string_view path);

enum class AppProfileKind { macOS, linuxDesktop };

// One folder the leftover scanner lists.
struct AppLeftoverFolder {
  std::string path;
  AppLeftoverCategory category;
  bool matchesByName = false;  // the application's name may identify an entry here

  friend bool operator==(const AppLeftoverFolder&, const AppLeftoverFolder&) = default;
};

// One folder the orphan scan lists.
struct OrphanLeftoverFolder {
  std::string path;
  AppLeftoverCategory category;
  // Every entry is named after an application identifier ("~/.var/app"):
  // the first-label and vendor-word tests, which tell identifiers from other
  // names, are not needed there.
  bool holdsApplicationIdentifiersOnly = false;

  friend bool operator==(const OrphanLeftoverFolder&, const OrphanLeftoverFolder&) = default;
};

// The user's folders on Linux, as the profile needs them.
struct LinuxApplicationFolders {
  std::string configHome;  // $XDG_CONFIG_HOME
  std::string cacheHome;   // $XDG_CACHE_HOME
  std::string dataHome;    // $XDG_DATA_HOME
  std::string stateHome;   // $XDG_STATE_HOME
  // $XDG_DATA_DIRS: where the system's desktop entries lie ("applications").
  std::vector<std::string> systemDataFolders{"/usr/local/share", "/usr/share"};
  // The system-wide Flatpak installations.
  std::vector<std::string> systemFlatpakInstallations{"/var/lib/flatpak"};
  // Where the system names further installations ("*.conf" files of
  // "[Installation ...]" groups: a card, a second disk); theirs are
  // installed applications as much as the others'.
  std::string flatpakInstallationsConfigFolder = "/etc/flatpak/installations.d";
  // The user's Flatpak installation; empty: "<dataHome>/flatpak".
  std::string userFlatpakInstallation;
  // The root of the system whose package database ("<root>/var/lib/dpkg")
  // tells which places its packages use; empty for none.
  std::string packageDatabaseRoot = "/";

  // Everything at its default place below `home`.
  static LinuxApplicationFolders defaults(const std::string& home);
  // For the calling process's own home: its XDG variables, and the
  // variables by which Flatpak places its installations there
  // (FLATPAK_SYSTEM_DIR for the system's, FLATPAK_CONFIG_DIR for the folder
  // of its configuration, FLATPAK_USER_DIR for the user's; each when set to
  // an absolute path); for another home the defaults.
  static LinuxApplicationFolders forHome(const std::string& home);
};

struct AppLocationProfile {
  AppProfileKind kind = AppProfileKind::macOS;
  std::string homeDirectory;
  // "~/Library" in the macOS profile; empty in the Linux one.
  std::string userLibraryURL;

  // Application bundles, searched two levels deep.
  std::vector<std::string> applicationDirectories;
  // "<installation>/app" of every Flatpak installation, system first.
  std::vector<std::string> flatpakApplicationFolders;
  // Folders whose "*.AppImage" files are applications.
  std::vector<std::string> appImageFolders;
  // The user's own desktop entries ("~/.local/share/applications").
  std::vector<std::string> desktopEntryFolders;
  // Read only to learn the owners of leftovers: the system's own bundles,
  // and the desktop entries of the system and of every Flatpak installation.
  std::vector<std::string> systemApplicationFolders;
  std::vector<std::string> systemDesktopEntryFolders;

  std::vector<AppLeftoverFolder> leftoverFolders;
  std::vector<OrphanLeftoverFolder> orphanFolders;

  // The root whose Debian package database ("<root>/var/lib/dpkg") tells
  // which names the system's packages use ("/" in the Linux profile); empty
  // in the macOS one: no package owns anything there.
  std::string packageDatabaseRoot;

  // `applicationDirectories` defaults to "/Applications" and
  // "<home>/Applications"; `userLibraryURL` to "<home>/Library".
  static AppLocationProfile macOSHome(const std::string& home,
                                      std::optional<std::vector<std::string>> applicationDirectories = std::nullopt,
                                      std::optional<std::string> userLibraryURL = std::nullopt);
  // Reads the further Flatpak installations that `folders` names.
  static AppLocationProfile linuxHome(const std::string& home, const LinuxApplicationFolders& folders);
  // The profile of the system the process runs on: the Linux one here.
  static AppLocationProfile forThisSystem(const std::string& home);

  // Every path of the profile through `absoluteFolderPath`: what the
  // engines hold, whoever built the profile.
  AppLocationProfile madeAbsolute() const;
};

}  // namespace sorvik
