/*
 * Builds the tables of folders that the application engines search, for a macOS or a Linux home.
 * On Linux, forHome first settles the base folders from defaults and environment variables, and
 * linuxHome then derives the Flatpak, desktop entry, leftover and orphan tables from them;
 * forThisSystem picks between the two layouts at run time. Paths pass through absoluteFolderPath
 * or the standardising helpers, so that duplicates can be found by comparing plain strings.
 */
#include "SorvikCore/Uninstaller/AppLocationProfile.h"

#include "SorvikCore/Uninstaller/FlatpakApplication.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace sorvik {
namespace {

using Category = AppLeftoverCategory;

std::string inside(const std::string& folder, std::string_view name) {
  return vorn::appendingPathComponent(folder, name);
}

// The path is made absolute before the comparison, so two spellings of one folder count as one.
// The first occurrence keeps its position, which lets callers set the order by what they append
// first.
void appendOnce(std::vector<std::string>& list, std::string path) {
  path = absoluteFolderPath(path);
  if (std::find(list.begin(), list.end(), path) == list.end()) {
    list.push_back(std::move(path));
  }
}

void makeAbsolute(std::string& path) { path = absoluteFolderPath(path); }

void makeAbsolute(std::vector<std::string>& paths) {
  for (std::string& path : paths) {
    makeAbsolute(path);
  }
}

}  // namespace

std::string absoluteFolderPath(std::string_view path) {
  // Empty means "not given", as userLibraryURL is in the Linux profile and packageDatabaseRoot in
  // the macOS one, so it must not turn into a real folder.
  return path.empty() ? std::string() : vorn::absolutePath(path);
}

LinuxApplicationFolders LinuxApplicationFolders::defaults(const std::string& home) {
  const std::string absoluteHome = absoluteFolderPath(home);
  LinuxApplicationFolders folders;
  folders.configHome = inside(absoluteHome, ".config");
  folders.cacheHome = inside(absoluteHome, ".cache");
  folders.dataHome = inside(absoluteHome, ".local/share");
  folders.stateHome = inside(absoluteHome, ".local/state");
  return folders;
}

LinuxApplicationFolders LinuxApplicationFolders::forHome(const std::string& home) {
  const std::string standardized = absoluteFolderPath(home);
  LinuxApplicationFolders folders = defaults(standardized);
  // The environment variables describe the calling process's own user. Applied to another home,
  // they would mix this user's folders into that home's profile, so the defaults are returned
  // before any variable is read.
  if (standardized != vorn::standardizedPath(vorn::homeDirectory().native())) {
    return folders;
  }
  folders.configHome = vorn::standardizedPath(vorn::configHomeDirectory().native());
  folders.cacheHome = vorn::standardizedPath(vorn::cacheHomeDirectory().native());
  folders.dataHome = vorn::standardizedPath(vorn::dataHomeDirectory().native());
  folders.stateHome = vorn::standardizedPath(vorn::stateHomeDirectory().native());
  if (const char* dataDirs = std::getenv("XDG_DATA_DIRS"); dataDirs != nullptr && *dataDirs != '\0') {
    std::vector<std::string> listed;
    std::string_view rest = dataDirs;
    // Empty and relative entries are skipped. With "/opt/share::data:/usr/share" the loop lists
    // "/opt/share" and "/usr/share"; the usual folders are then appended, which adds only
    // "/usr/local/share", at the end.
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (entry.starts_with('/')) {
        appendOnce(listed, std::string(entry));
      }
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    // An own list may leave the usual places out; they still hold owners.
    for (const std::string& usual : folders.systemDataFolders) {
      appendOnce(listed, usual);
    }
    folders.systemDataFolders = std::move(listed);
  }
  // Flatpak's own variables move its installations, as the flatpak command
  // and the session's launchers here see them. A relative value would be
  // taken from wherever that command was started: none is read.
  const auto absoluteVariable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // An empty value fails the second test too, so a variable set to nothing counts as unset.
    if (value == nullptr || *value != '/') {
      return std::nullopt;
    }
    return vorn::standardizedPath(value);
  };
  if (const std::optional<std::string> system = absoluteVariable("FLATPAK_SYSTEM_DIR")) {
    // This replaces the default system installation instead of adding to it. Installations named
    // in the configuration folder are still added later, by linuxHome.
    folders.systemFlatpakInstallations = {*system};
  }
  if (const std::optional<std::string> configuration = absoluteVariable("FLATPAK_CONFIG_DIR")) {
    folders.flatpakInstallationsConfigFolder = inside(*configuration, "installations.d");
  }
  // When the variable gives nothing, the field stays empty and linuxHome falls back to "flatpak"
  // in the data folder, which follows a moved XDG data home.
  if (const std::optional<std::string> user = absoluteVariable("FLATPAK_USER_DIR")) {
    folders.userFlatpakInstallation = *user;
  }
  return folders;
}

AppLocationProfile AppLocationProfile::macOSHome(const std::string& home,
                                                 std::optional<std::vector<std::string>> applicationDirectories,
                                                 std::optional<std::string> userLibraryURL) {
  AppLocationProfile profile;
  profile.kind = AppProfileKind::macOS;
  profile.homeDirectory = absoluteFolderPath(home);
  // The default is built from homeDirectory, which therefore has to be set before this line.
  profile.userLibraryURL = absoluteFolderPath(userLibraryURL.value_or(inside(profile.homeDirectory, "Library")));
  profile.applicationDirectories = applicationDirectories.value_or(
      std::vector<std::string>{"/Applications", inside(profile.homeDirectory, "Applications")});
  makeAbsolute(profile.applicationDirectories);
  profile.systemApplicationFolders = {"/System/Applications"};
  const std::string& library = profile.userLibraryURL;
  // The last value is matchesByName. Where it is false, only the bundle identifier can tie an
  // entry to an application; where it is true, the application's name can do so as well.
  profile.leftoverFolders = {
      {inside(library, "Application Support"), Category::applicationSupport, true},
      {inside(library, "Caches"), Category::caches, true},
      {inside(library, "Preferences"), Category::preferences, false},
      {inside(library, "Logs"), Category::logs, true},
      {inside(library, "Containers"), Category::containers, false},
      {inside(library, "Group Containers"), Category::groupContainers, false},
      {inside(library, "Saved Application State"), Category::savedState, true},
      {inside(library, "HTTPStorages"), Category::httpStorages, false},
      {inside(library, "WebKit"), Category::webKit, true},
      {inside(library, "LaunchAgents"), Category::launchAgents, false},
      {inside(library, "Application Scripts"), Category::applicationScripts, true},
      {inside(library, "Cookies"), Category::cookies, false},
  };
  // These rows leave holdsApplicationIdentifiersOnly at its default of false, even for
  // "Containers", so the tests that tell identifiers from other names apply to all five folders.
  profile.orphanFolders = {
      {inside(library, "Containers"), Category::containers},
      {inside(library, "Saved Application State"), Category::savedState},
      {inside(library, "HTTPStorages"), Category::httpStorages},
      {inside(library, "Caches"), Category::caches},
      {inside(library, "Application Support"), Category::applicationSupport},
  };
  return profile;
}

AppLocationProfile AppLocationProfile::linuxHome(const std::string& home, const LinuxApplicationFolders& folders) {
  AppLocationProfile profile;
  profile.kind = AppProfileKind::linuxDesktop;
  profile.homeDirectory = absoluteFolderPath(home);
  const std::string& homePath = profile.homeDirectory;
  profile.applicationDirectories = {"/Applications", inside(homePath, "Applications")};

  // Collected in the order system, configured, user, without repeats. Both the "app" folders and
  // the exported desktop entry folders below are derived from this one list, so an installation
  // added here reaches both tables.
  std::vector<std::string> installations;
  for (const std::string& installation : folders.systemFlatpakInstallations) {
    appendOnce(installations, installation);
  }
  if (!folders.flatpakInstallationsConfigFolder.empty()) {
    for (const std::string& installation :
         FlatpakApplication::configuredInstallations(absoluteFolderPath(folders.flatpakInstallationsConfigFolder))) {
      appendOnce(installations, installation);
    }
  }
  // With a data folder of "/home/u/.local/share" and no folder of its own given, the user's
  // installation is "/home/u/.local/share/flatpak", and its applications are looked for in
  // "/home/u/.local/share/flatpak/app".
  appendOnce(installations, folders.userFlatpakInstallation.empty() ? inside(folders.dataHome, "flatpak")
                                                                     : folders.userFlatpakInstallation);
  for (const std::string& installation : installations) {
    appendOnce(profile.flatpakApplicationFolders, inside(installation, "app"));
  }
  profile.appImageFolders = {inside(homePath, "Applications"), inside(homePath, ".local/bin")};
  profile.desktopEntryFolders = {absoluteFolderPath(inside(folders.dataHome, "applications"))};
  for (const std::string& dataFolder : folders.systemDataFolders) {
    appendOnce(profile.systemDesktopEntryFolders, inside(dataFolder, "applications"));
  }
  // Appended after the system data folders, so an exports folder that is already listed through
  // XDG_DATA_DIRS keeps its earlier place and is not read twice.
  for (const std::string& installation : installations) {
    appendOnce(profile.systemDesktopEntryFolders, inside(installation, "exports/share/applications"));
  }

  profile.packageDatabaseRoot = absoluteFolderPath(folders.packageDatabaseRoot);

  const std::string varApp = inside(homePath, ".var/app");
  const std::string config = absoluteFolderPath(folders.configHome);
  const std::string cache = absoluteFolderPath(folders.cacheHome);
  const std::string data = absoluteFolderPath(folders.dataHome);
  // The Flatpak data folder is matched by identifier only, the XDG folders by name as well, since
  // programs often name their folders there after themselves.
  profile.leftoverFolders = {
      {varApp, Category::containers, false},
      {config, Category::preferences, true},
      {cache, Category::caches, true},
      {data, Category::applicationSupport, true},
  };
  // The last value answers a different question here than in the table above: true says that
  // entries are named by application identifiers only, which holds for ".var/app" but not for the
  // shared XDG folders.
  profile.orphanFolders = {
      {varApp, Category::containers, true},
      {config, Category::preferences, false},
      {cache, Category::caches, false},
      {data, Category::applicationSupport, false},
  };
  // Folders given without a state folder have none looked through.
  if (!folders.stateHome.empty()) {
    const std::string state = absoluteFolderPath(folders.stateHome);
    profile.leftoverFolders.push_back({state, Category::savedState, true});
    profile.orphanFolders.push_back({state, Category::savedState, false});
  }
  return profile;
}

AppLocationProfile AppLocationProfile::forThisSystem(const std::string& home) {
  struct utsname system {};
  // If uname fails, the Linux layout is used.
  if (::uname(&system) == 0 && std::string_view(system.sysname) == "Darwin") {
    return macOSHome(home);
  }
  return linuxHome(home, LinuxApplicationFolders::forHome(home));
}

// Works on a copy, so the profile it is called on stays as it was. Each path field is listed by
// hand: a new one needs its own line here, or a relative value in it would reach the engines
// unchanged.
AppLocationProfile AppLocationProfile::madeAbsolute() const {
  AppLocationProfile profile = *this;
  makeAbsolute(profile.homeDirectory);
  makeAbsolute(profile.userLibraryURL);
  makeAbsolute(profile.applicationDirectories);
  makeAbsolute(profile.flatpakApplicationFolders);
  makeAbsolute(profile.appImageFolders);
  makeAbsolute(profile.desktopEntryFolders);
  makeAbsolute(profile.systemApplicationFolders);
  makeAbsolute(profile.systemDesktopEntryFolders);
  makeAbsolute(profile.packageDatabaseRoot);
  for (AppLeftoverFolder& folder : profile.leftoverFolders) {
    makeAbsolute(folder.path);
  }
  for (OrphanLeftoverFolder& folder : profile.orphanFolders) {
    makeAbsolute(folder.path);
  }
  return profile;
}

}  // namespace sorvik
