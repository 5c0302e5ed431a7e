/*
 * Builds the list of places a protection scan looks at, for a macOS or a Linux home folder. On
 * Linux the user's folders are settled first, from the XDG directories or from defaults, and the
 * profile is then derived from them, with the system's own places below a separate root. The macOS
 * profile is put together from fixed tables and the home path alone, while the Linux one also
 * looks up Chromium profiles and reads Firefox's profiles.ini. Most entries are added without
 * checking that they exist; PrivacyTraceScan passes over absent trace places later.
 */
#include "SorvikCore/Protection/ProtectionLocationProfile.h"

#include "SorvikCore/Platform/ChromiumProfiles.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace sorvik {
namespace {

// The relative part may span several folders, such as "systemd/user". Standardising the result
// keeps the paths in one form, which the prefix tests and length-based cuts further down depend
// on.
std::string below(const std::string& folder, std::string_view relative) {
  return vorn::standardizedPath(vorn::appendingPathComponent(folder, relative));
}

// Gives an empty name when the user has no entry, the lookup fails or the entry does not fit the
// buffer. linuxHome then sets no crontab file.
std::string userNameOf(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when there is simply no such user and reports that by a null result,
  // so both must be checked.
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    // pw_name points into the local buffer; the conversion to std::string copies it before the
    // buffer goes away.
    return found->pw_name;
  }
  return {};
}

// One "[name]" block of an ini text with its keys in file order. It owns copies of its strings, so
// it does not depend on the text it was read from.
struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;

  // The first of several equal keys wins, and case matters. An absent key gives nothing, while
  // "Path=" gives an empty string; firefoxDefaultProfile treats the two differently for an Install
  // section's "Default".
  std::optional<std::string> value(std::string_view key) const {
    for (const auto& [name, value] : values) {
      if (name == key) {
        return value;
      }
    }
    return std::nullopt;
  }
};

// Splits the text line by line. "[Profile0]" followed by "Path=ab.default" gives one section named
// "Profile0" holding that pair. Keys before the first heading are dropped, as are lines that are
// neither a heading nor contain "=". Spaces around "=" are kept, so "Path =x" has the key "Path "
// and is not found as "Path".
std::vector<Section> iniSections(std::string_view text) {
  std::vector<Section> sections;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without this a file with CRLF line ends would have headings that do not end in "]" and
    // values with a stray "\r" at the end.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    if (line.starts_with('[') && line.ends_with(']')) {
      sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
    } else if (const size_t equals = line.find('='); equals != std::string_view::npos && !sections.empty()) {
      // The split is at the first "=", so a value may itself contain that sign.
      sections.back().values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    // The last line may lack a line break; there is then nothing left to move on to.
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return sections;
}

// The traces of a Chromium-family browser, in every one of its profiles
// (the first, "Default", and each one added after it): the history, the
// cookies and the web storage in the profile's folder below
// $XDG_CONFIG_HOME, and the HTTP cache in its twin below $XDG_CACHE_HOME.
// The profiles are those found when the profile is made.
void addChromiumTraces(ProtectionLocationProfile& profile, const std::string& configHome,
                       const std::string& cacheHome, std::string_view app, std::string_view prefix,
                       std::string_view folder, bool history, bool cookies, bool storage) {
  // The stored path and the shown one come from the same string, so the detail a user reads
  // matches the place that is measured.
  const auto add = [&](const std::string& base, PrivacyTraceCategory category, std::string_view relative) {
    const std::string path = below(base, relative);
    profile.privacyTraceSources.push_back(
        {std::string(app), std::string(prefix), category, path, profile.displayPath(path)});
  };
  const std::string configFolder = below(configHome, folder);
  for (const std::string& name : ChromiumProfiles::profileFolders(configFolder)) {
    const std::string base = below(configFolder, name);
    if (history) {
      add(base, PrivacyTraceCategory::browserHistory, "History");
    }
    if (cookies) {
      add(base, PrivacyTraceCategory::browserCookies, "Network/Cookies");
    }
    // Web storage goes under the browserCache category, the same one the HTTP cache gets below.
    if (storage) {
      add(base, PrivacyTraceCategory::browserCache, "Local Storage");
    }
  }
  // The cache folder is searched for profiles on its own, so its entries do not depend on what was
  // found below the configuration folder. The three flags do not apply to it: the HTTP cache is
  // offered for each browser passed in.
  const std::string cacheFolder = below(cacheHome, folder);
  for (const std::string& name : ChromiumProfiles::profileFolders(cacheFolder)) {
    add(below(cacheFolder, name), PrivacyTraceCategory::browserCache, "Cache");
  }
}

}  // namespace

// Uses no environment variables, so it also suits a home folder that is not the caller's.
LinuxProtectionFolders LinuxProtectionFolders::defaults(const std::string& home) {
  LinuxProtectionFolders folders;
  folders.configHome = below(home, ".config");
  folders.dataHome = below(home, ".local/share");
  folders.cacheHome = below(home, ".cache");
  struct stat status {};
  // The folder's owner names the crontab, so a process looking at another user's home gets that
  // user's name and not its own. The caller's uid stands in only when the folder cannot be
  // examined.
  folders.userName = userNameOf(::stat(home.c_str(), &status) == 0 ? status.st_uid : ::getuid());
  return folders;
}

// Starts from the defaults and replaces them only when `home` is the caller's own. The XDG
// variables describe the calling process, so applying them to another home would point the scan at
// the caller's folders.
LinuxProtectionFolders LinuxProtectionFolders::forHome(const std::string& home) {
  LinuxProtectionFolders folders = defaults(home);
  // Both sides are put through the same conversion first, so that a different spelling of the same
  // folder does not count as another home.
  if (absoluteFolderPath(home) == absoluteFolderPath(vorn::homeDirectory().string())) {
    folders.configHome = vorn::standardizedPath(vorn::configHomeDirectory().string());
    folders.dataHome = vorn::standardizedPath(vorn::dataHomeDirectory().string());
    folders.cacheHome = vorn::standardizedPath(vorn::cacheHomeDirectory().string());
    folders.userName = userNameOf(::getuid());
    // linuxHome needs this flag before it lets the crontab be read through the system's tool.
    folders.isCallersHome = true;
  }
  return folders;
}

// With the home "/home/user" (10 characters), "/home/user/.bashrc" is cut from position 11, past
// the slash, and becomes "~/.bashrc". The home folder itself has nothing after it to cut and is
// returned unchanged.
std::string ProtectionLocationProfile::displayPath(std::string_view path) const {
  if (vorn::pathLiesUnder(path, homeDirectory) && path.size() > homeDirectory.size()) {
    return "~/" + std::string(path.substr(homeDirectory.size() + 1));
  }
  return std::string(path);
}

// Looks in two rounds. The first Install section with a "Default" key decides; failing that, the
// Profile section marked "Default=1", or else the first Profile section. An Install section whose
// "Default" is empty still ends the search, and the result is then nothing.
std::optional<std::string> firefoxDefaultProfile(const std::string& firefoxFolder, std::string_view profilesIni) {
  const std::vector<Section> sections = iniSections(profilesIni);
  std::optional<std::string> chosen;
  bool relative = true;
  for (const Section& section : sections) {
    if (section.name.starts_with("Install")) {
      if (std::optional<std::string> path = section.value("Default")) {
        chosen = std::move(path);
        // Install sections are not asked for an "IsRelative" key here, so the leading slash tells
        // the two kinds of path apart.
        relative = !chosen->starts_with('/');
        break;
      }
    }
  }
  const Section* fallback = nullptr;
  for (const Section& section : sections) {
    if (chosen || !section.name.starts_with("Profile")) {
      continue;
    }
    // The first Profile section is kept as a stand-by and gives way to one marked as default. With
    // Profile1 unmarked and then Profile0 marked "Default=1", Profile0 is taken.
    if (fallback == nullptr || section.value("Default") == "1") {
      fallback = &section;
    }
    if (section.value("Default") == "1") {
      break;
    }
  }
  if (!chosen && fallback != nullptr) {
    chosen = fallback->value("Path");
    // A missing "IsRelative" counts as "1", so the path is then joined to the Firefox folder.
    relative = fallback->value("IsRelative").value_or("1") == "1";
  }
  if (!chosen || chosen->empty()) {
    return std::nullopt;
  }
  const std::string folder = vorn::standardizedPath(firefoxFolder);
  const std::string path =
      vorn::standardizedPath(relative ? vorn::appendingPathComponent(folder, *chosen) : *chosen);
  // The folder itself is refused too: linuxHome cuts the folder's length plus one from this path
  // to get the profile's name, which needs a path strictly below the folder.
  if (!vorn::pathLiesUnder(path, folder) || path == folder) {
    return std::nullopt;
  }
  return path;
}

// Works on strings only and does not touch the disk. For the browsers it covers just the "Default"
// profile, and it leaves the crontab and the shell start-up files unset.
ProtectionLocationProfile ProtectionLocationProfile::macOSHome(const std::string& home) {
  ProtectionLocationProfile profile;
  profile.kind = ProtectionProfileKind::macOS;
  profile.homeDirectory = absoluteFolderPath(home);
  const std::string& root = profile.homeDirectory;
  profile.userLaunchItemFolders = {below(root, "Library/LaunchAgents")};
  profile.systemLaunchItemFolders = {"/Library/LaunchAgents", "/Library/LaunchDaemons"};
  profile.dataFolders = {{below(root, "Library/Application Support"), "Application Support"}};
  profile.extensionRoots = {
      {"Google Chrome", below(root, "Library/Application Support/Google/Chrome/Default/Extensions"),
       ExtensionStoreKind::chromium},
      {"Brave", below(root, "Library/Application Support/BraveSoftware/Brave-Browser/Default/Extensions"),
       ExtensionStoreKind::chromium},
      {"Arc", below(root, "Library/Application Support/Arc/User Data/Default/Extensions"),
       ExtensionStoreKind::chromium},
      {"Microsoft Edge", below(root, "Library/Application Support/Microsoft Edge/Default/Extensions"),
       ExtensionStoreKind::chromium},
      {"Vivaldi", below(root, "Library/Application Support/Vivaldi/Default/Extensions"), ExtensionStoreKind::chromium},
  };
  // Holds views so that the table can be constexpr; the loop below makes the owned strings.
  struct Row {
    std::string_view app;
    std::string_view prefix;
    PrivacyTraceCategory category;
    std::string_view relative;
  };
  // Prefixes are in lower case because PrivacyTraceScan compares them with lower-cased bundle IDs.
  // An empty one marks a place no application owns, which never gets the warning to quit first.
  static constexpr Row rows[] = {
      {"Google Chrome", "com.google.chrome", PrivacyTraceCategory::browserHistory,
       "Library/Application Support/Google/Chrome/Default/History"},
      {"Google Chrome", "com.google.chrome", PrivacyTraceCategory::browserCookies,
       "Library/Application Support/Google/Chrome/Default/Cookies"},
      {"Google Chrome", "com.google.chrome", PrivacyTraceCategory::browserCache,
       "Library/Application Support/Google/Chrome/Default/Local Storage"},
      {"Brave", "com.brave.browser", PrivacyTraceCategory::browserHistory,
       "Library/Application Support/BraveSoftware/Brave-Browser/Default/History"},
      {"Brave", "com.brave.browser", PrivacyTraceCategory::browserCookies,
       "Library/Application Support/BraveSoftware/Brave-Browser/Default/Cookies"},
      {"Arc", "company.thebrowser.browser", PrivacyTraceCategory::browserHistory,
       "Library/Application Support/Arc/User Data/Default/History"},
      {"Arc", "company.thebrowser.browser", PrivacyTraceCategory::browserCookies,
       "Library/Application Support/Arc/User Data/Default/Cookies"},
      {"Microsoft Edge", "com.microsoft.edgemac", PrivacyTraceCategory::browserHistory,
       "Library/Application Support/Microsoft Edge/Default/History"},
      {"Safari", "com.apple.safari", PrivacyTraceCategory::browserHistory, "Library/Safari/History.db"},
      {"Safari", "com.apple.safari", PrivacyTraceCategory::browserCache, "Library/Safari/Favicon Cache"},
      {"macOS Finder", "", PrivacyTraceCategory::recentItems, "Library/Application Support/com.apple.sharedfilelist"},
      {"Zsh Shell", "", PrivacyTraceCategory::shellHistory, ".zsh_history"},
      {"Bash Shell", "", PrivacyTraceCategory::shellHistory, ".bash_history"},
  };
  for (const Row& row : rows) {
    profile.privacyTraceSources.push_back({std::string(row.app), std::string(row.prefix), row.category,
                                           below(root, row.relative), "~/" + std::string(row.relative)});
  }
  return profile;
}

// Order matters inside: displayPath reads homeDirectory, so that must be set before any shown path
// is made, and the Firefox profile must be known before its extensions and traces are added.
ProtectionLocationProfile ProtectionLocationProfile::linuxHome(const std::string& home,
                                                               const LinuxProtectionFolders& folders,
                                                               const std::string& systemRoot) {
  ProtectionLocationProfile profile;
  profile.kind = ProtectionProfileKind::linuxDesktop;
  // Relative folders are taken against the current folder: the guard and
  // the readers work on absolute paths only.
  profile.homeDirectory = absoluteFolderPath(home);
  const std::string& root = profile.homeDirectory;
  const std::string config = absoluteFolderPath(folders.configHome);
  const std::string data = absoluteFolderPath(folders.dataHome);
  const std::string cache = absoluteFolderPath(folders.cacheHome);

  profile.userLaunchItemFolders = {below(config, "systemd/user"), below(config, "autostart")};
  // With a root of "/tmp/fixture" the first startup folder becomes
  // "/tmp/fixture/etc/systemd/system". The home, configuration, data and cache folders are not
  // moved below this root.
  profile.systemRoot = absoluteFolderPath(systemRoot);
  const std::string& system = profile.systemRoot;
  profile.systemLaunchItemFolders = {below(system, "etc/systemd/system"), below(system, "etc/systemd/user"),
                                     below(system, "etc/xdg/autostart")};
  // The name becomes the last part of a path: an empty one would name the crontabs folder itself,
  // and a slash would lead to a different file. In either case no crontab is set.
  if (!folders.userName.empty() && folders.userName.find('/') == std::string::npos) {
    profile.crontabFile = below(system, "var/spool/cron/crontabs/" + folders.userName);
    // The tool reads the running system's crontab, so its answer would not belong to another
    // user's home or to a fixture tree.
    profile.crontabThroughTool = folders.isCallersHome && system == "/";
  }
  for (const char* name : {".profile", ".bash_profile", ".bash_login", ".bashrc", ".zshenv", ".zprofile", ".zshrc",
                           ".zlogin"}) {
    profile.shellStartupFiles.push_back(below(root, name));
  }
  profile.dataFolders = {{data, profile.displayPath(data)}, {config, profile.displayPath(config)}};

  // Each profile of a Chromium browser has extensions of its own; one other
  // than the first ("Default") is named after the browser with the
  // profile's folder in parentheses.
  for (const auto& [browser, folder] : {std::pair{"Google Chrome", "google-chrome"},
                                        std::pair{"Brave", "BraveSoftware/Brave-Browser"},
                                        std::pair{"Chromium", "chromium"}, std::pair{"Microsoft Edge", "microsoft-edge"},
                                        std::pair{"Vivaldi", "vivaldi"}}) {
    const std::string browserFolder = below(config, folder);
    for (const std::string& name : ChromiumProfiles::profileFolders(browserFolder)) {
      // "Profile 1" of Brave is listed as "Brave (Profile 1)". The inner parentheses make a
      // std::string first; without them two character pointers would be added, which does not
      // compile.
      profile.extensionRoots.push_back({name == "Default" ? std::string(browser) : browser + (" (" + name + ")"),
                                        below(browserFolder, name + "/Extensions"), ExtensionStoreKind::chromium});
    }
  }
  const std::string firefoxFolder = below(root, ".mozilla/firefox");
  std::error_code error;
  const std::optional<std::string> ini =
      vorn::readWholeFile(vorn::appendingPathComponent(firefoxFolder, "profiles.ini"), error, 1'048'576);
  // When no text could be read, or it names no usable profile, Firefox adds neither an extension
  // root nor traces.
  const std::optional<std::string> firefox = ini ? firefoxDefaultProfile(firefoxFolder, *ini) : std::nullopt;
  if (firefox) {
    profile.extensionRoots.push_back({"Firefox", *firefox, ExtensionStoreKind::firefox});
  }

  // The three flags stand for history, cookies and web storage. Chrome offers all three, Brave and
  // Chromium leave out the storage, and Edge offers history alone; the HTTP cache comes with each.
  addChromiumTraces(profile, config, cache, "Google Chrome", "com.google.chrome", "google-chrome", true, true, true);
  addChromiumTraces(profile, config, cache, "Brave", "com.brave.browser", "BraveSoftware/Brave-Browser", true, true,
                    false);
  addChromiumTraces(profile, config, cache, "Chromium", "org.chromium.chromium", "chromium", true, true, false);
  addChromiumTraces(profile, config, cache, "Microsoft Edge", "com.microsoft.edgemac", "microsoft-edge", true, false,
                    false);
  // Firefox's history shares places.sqlite with the bookmarks, so only its
  // cookies and its caches are offered: the profile's folder below
  // $XDG_CACHE_HOME holds the HTTP cache, the start-up cache and the pages'
  // thumbnails.
  if (firefox) {
    const std::string cookies = below(*firefox, "cookies.sqlite");
    profile.privacyTraceSources.push_back({"Firefox", "org.mozilla.firefox", PrivacyTraceCategory::browserCookies,
                                           cookies, profile.displayPath(cookies)});
    // For "/home/user/.mozilla/firefox/ab.default" this leaves "ab.default", which is also the
    // name of the folder below the cache home.
    const std::string profileName(firefox->substr(firefoxFolder.size() + 1));
    const std::string caches = below(cache, "mozilla/firefox/" + profileName);
    for (const char* name : {"cache2", "startupCache", "thumbnails"}) {
      const std::string firefoxCache = below(caches, name);
      profile.privacyTraceSources.push_back({"Firefox", "org.mozilla.firefox", PrivacyTraceCategory::browserCache,
                                             firefoxCache, profile.displayPath(firefoxCache)});
    }
  }
  const std::string recent = below(data, "recently-used.xbel");
  const std::string kdeRecent = below(data, "RecentDocuments");
  const std::string zsh = below(root, ".zsh_history");
  const std::string bash = below(root, ".bash_history");
  // These four have an empty prefix, so no running application is tied to them.
  profile.privacyTraceSources.push_back(
      {"Desktop Recent Files", "", PrivacyTraceCategory::recentItems, recent, profile.displayPath(recent)});
  profile.privacyTraceSources.push_back(
      {"KDE Recent Documents", "", PrivacyTraceCategory::recentItems, kdeRecent, profile.displayPath(kdeRecent)});
  profile.privacyTraceSources.push_back(
      {"Zsh Shell", "", PrivacyTraceCategory::shellHistory, zsh, profile.displayPath(zsh)});
  profile.privacyTraceSources.push_back(
      {"Bash Shell", "", PrivacyTraceCategory::shellHistory, bash, profile.displayPath(bash)});
  return profile;
}

// The XDG lookup depends only on `home`. Passing another root therefore keeps the user's real
// folders but turns off the crontab tool.
ProtectionLocationProfile ProtectionLocationProfile::forThisSystem(const std::string& home,
                                                                   const std::string& systemRoot) {
  return linuxHome(home, LinuxProtectionFolders::forHome(home), systemRoot);
}

}  // namespace sorvik
