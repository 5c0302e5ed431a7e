#pragma once
// Where the system-junk scan looks and what it leaves alone, for one layout
// of a home folder. The macOS profile holds the original fixed tables
// ("Library/Caches", "Library/Logs", ".Trash", ...); the Linux profile maps
// each of them to its counterpart here ($XDG_CACHE_HOME, the browsers'
// folders under $XDG_CONFIG_HOME, the freedesktop Trash of the home and of
// the user's volumes, the user-dirs Downloads and Desktop, X session logs
// and crash reports) and has none where Linux has no counterpart (mail
// downloads, device backups, iCloud, property-list preferences). The
// collectors read nothing but a profile, so tests run either profile on a
// fixture home. Every path is absolute and standardised: a home given as a
// relative path is taken against the current folder when the profile is
// made. A plain value.

#include "SorvikCore/SystemJunk/JunkSafetyLevel.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

enum class JunkProfileKind { macOS, linuxDesktop };

// A fixed cache location of a browser or an Electron application, counted as
// running when a running identifier begins with `bundlePrefix`.
struct JunkBrowserRow {
  std::string path;
  std::string label;
  std::string bundlePrefix;
};

// Which folders below a browser's folder are its profiles.
enum class JunkProfileFolders {
  every,     // every folder (Firefox names its profiles at random)
  chromium,  // "Default" and "Profile <n>" only, beside the browser's other folders
};

// One cache location per profile folder of an application: `suffix` inside
// every profile folder directly below `profilesFolder`; each is titled
// `label` followed by the profile folder's name in parentheses (a Chromium
// browser's "Default" profile by `label` alone).
struct JunkProfileCacheRow {
  std::string profilesFolder;
  std::string suffix;
  std::string label;
  std::string bundlePrefix;
  JunkProfileFolders folders = JunkProfileFolders::every;

  // Whether the folder `name` below `profilesFolder` is a profile of the row.
  bool isProfileFolder(std::string_view name) const;
  // The title of the row's place in the profile folder `name`.
  std::string titleFor(const std::string& name) const;
};

// One place inside each application's own folder: `suffix` inside every
// folder directly below `applicationsFolder` (not a link, not hidden). Each
// is titled by the application folder's name. With `markers`, a folder that
// holds none of them is another program's than the row means: its place is
// passed over, or, with `unmarkedSafety`, proposed at that level (where the
// place is still what the row says, but may hold something of the user's).
struct JunkApplicationFolderRow {
  std::string applicationsFolder;
  std::string suffix;
  std::vector<std::string> markers;
  std::optional<JunkSafetyLevel> unmarkedSafety;
};

struct JunkLabelledLocation {
  std::string path;
  std::string label;
};

struct JunkModelCacheRow {
  std::string path;
  std::string label;
  JunkSafetyLevel safety;
};

// A folder whose entries are logs: every entry that is not a link nor a
// mount point and whose name has the prefix and the suffix.
struct JunkLogSource {
  std::string folder;
  std::string namePrefix;
  std::string nameSuffix;
  bool regularFilesOnly = false;
  bool skipsHiddenNames = true;
  bool ownedByUserOnly = false;  // only entries owned by the profile's user
};

// One Trash: the folder whose entries are the trashed items, and where the
// freedesktop layout keeps one "<name>.trashinfo" per item.
struct JunkTrashLocation {
  std::string itemsFolder;
  std::optional<std::string> infoFolder;
  // The user's Trash on another volume, not the home Trash: its items are
  // junk of their own, never emptied with the home Trash.
  bool onAnotherVolume = false;
};

// The user's folders on Linux, as the profile needs them.
struct LinuxHomeFolders {
  std::string cacheHome;   // $XDG_CACHE_HOME
  std::string configHome;  // $XDG_CONFIG_HOME
  std::string dataHome;    // $XDG_DATA_HOME
  std::string stateHome;   // $XDG_STATE_HOME, where programs keep their logs and history
  std::string downloads;   // XDG_DOWNLOAD_DIR of user-dirs.dirs
  std::string desktop;     // XDG_DESKTOP_DIR
  // The Trash roots of the user on other volumes ("<top>/.Trash/<uid>",
  // "<top>/.Trash-<uid>"), each holding "files" and "info".
  std::vector<std::string> volumeTrashRoots;
  std::string crashReportFolder = "/var/crash";
  uid_t userID = 0;

  // Everything at its default place below `home` (made absolute against the
  // current folder), no volume Trash, the calling process's user.
  static LinuxHomeFolders defaults(const std::string& home);
  // For the calling process's own home: its XDG variables and its user
  // folders (vorn::userDirectory: user-dirs.dirs, else "~/Downloads" and
  // "~/Desktop"); for another home the defaults. Volume Trash folders are looked for at every
  // local mount point (pseudo and network file systems are passed over).
  static LinuxHomeFolders forHome(const std::string& home);
};

struct JunkLocationProfile {
  JunkProfileKind kind = JunkProfileKind::macOS;
  std::string homeDirectory;
  uid_t userID = 0;

  // User caches: the entries of `cacheFolder`.
  std::string cacheFolder;
  std::vector<std::string> excludedCachePrefixes;  // a name equal to one, or beginning with it and "."
  std::vector<std::string> excludedCacheNames;     // exact names left to other rows or engines
  std::vector<std::string> browserKeywords;        // tested against the lower-cased name
  // Whether a cache folder's name is read through the Linux program aliases
  // before it is compared with the running identifiers.
  bool cacheNamesUseProgramAliases = false;

  // Caches kept in each application's own folder (a Flatpak application's
  // "~/.var/app/<id>/cache"): user caches, proposed after `cacheFolder`.
  std::vector<JunkApplicationFolderRow> applicationCacheRows;

  std::vector<JunkBrowserRow> browserRows;
  std::vector<JunkProfileCacheRow> profileCacheRows;
  std::vector<JunkLogSource> logSources;
  std::vector<JunkLabelledLocation> logRows;               // log folders proposed whole, after `logSources`
  std::vector<JunkApplicationFolderRow> applicationLogRows;  // then each application's own log folder
  std::vector<JunkLabelledLocation> mailAndChatRows;
  std::vector<std::string> installerFolders;
  std::vector<std::string> installerExtensions;  // lower-cased, without the dot
  std::optional<std::string> deviceBackupFolder;
  std::vector<JunkTrashLocation> trashLocations;
  std::vector<JunkModelCacheRow> modelCacheRows;
  std::optional<std::string> cloudDriveFolder;
  std::optional<std::string> cloudStorageFolder;
  std::optional<std::string> preferencesFolder;

  static JunkLocationProfile macOSHome(const std::string& home);
  static JunkLocationProfile linuxHome(const std::string& home, const LinuxHomeFolders& folders);
  // The profile of the system the process runs on, decided at run time:
  // the Linux one here.
  static JunkLocationProfile forThisSystem(const std::string& home);

  // "~/" and the path below the home folder, or the path itself when it does
  // not lie below the home folder.
  std::string displayPath(const std::string& path) const;
};

}  // namespace sorvik
