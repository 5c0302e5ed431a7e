#pragma once
// Where the protection scan looks, for one layout of a home folder. The
// profile of the system this was first made for keeps the original tables
// (launchd folders, Application Support, the browsers' folders below
// Library, the thirteen privacy-trace locations); the Linux profile maps
// each to its counterpart here: systemd user and system units, XDG
// autostart entries, the user's crontab and shell start-up files, the XDG
// data and configuration folders, every profile of the Chromium family
// below $XDG_CONFIG_HOME (with its disk cache below $XDG_CACHE_HOME) and
// Firefox's default profile below ~/.mozilla (with its caches below
// $XDG_CACHE_HOME), the desktop's recently-used lists and the shell
// histories. Firefox's profile is taken from its profiles.ini only when it
// lies inside ~/.mozilla/firefox. The Chromium profiles are those found when
// the profile is made (each scan makes its own). Every path is absolute and
// standardised. A plain value.

#include "SorvikCore/Protection/BrowserExtensionAudit.h"
#include "SorvikCore/Protection/PersistenceScan.h"
#include "SorvikCore/Protection/PrivacyTraceScan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

enum class ProtectionProfileKind { macOS, linuxDesktop };

// The user's folders on Linux, as the profile needs them.
struct LinuxProtectionFolders {
  std::string configHome;  // $XDG_CONFIG_HOME
  std::string dataHome;    // $XDG_DATA_HOME
  std::string cacheHome;   // $XDG_CACHE_HOME
  std::string userName;    // whose crontab is read
  bool isCallersHome = false;

  // Everything at its default place below `home`, the home folder's owner.
  static LinuxProtectionFolders defaults(const std::string& home);
  // For the calling process's own home its XDG variables; else defaults.
  static LinuxProtectionFolders forHome(const std::string& home);
};

struct ProtectionLocationProfile {
  ProtectionProfileKind kind = ProtectionProfileKind::macOS;
  std::string homeDirectory;
  std::vector<std::string> userLaunchItemFolders;
  // The scanner's additional folders when it is given none.
  std::vector<std::string> systemLaunchItemFolders;
  std::optional<std::string> crontabFile;
  bool crontabThroughTool = false;
  std::vector<std::string> shellStartupFiles;
  std::vector<PersistenceScan::DataFolder> dataFolders;
  std::vector<BrowserExtensionRoot> extensionRoots;
  std::vector<PrivacyTraceSource> privacyTraceSources;
  std::string systemRoot = "/";  // below it the Linux posture probes read /sys, /etc and /var
  std::string xprotectInfoPlist = "/Library/Apple/System/Library/CoreServices/XProtect.bundle/Contents/Info.plist";

  static ProtectionLocationProfile macOSHome(const std::string& home);
  // The system's own places (its startup folders, the crontabs, what the
  // posture probes read) lie below `systemRoot`: "/" on a running system, a
  // fixture tree in tests. The crontab is read through the system's tool
  // only for the caller's own home on the running system.
  static ProtectionLocationProfile linuxHome(const std::string& home, const LinuxProtectionFolders& folders,
                                             const std::string& systemRoot = "/");
  // The profile of the system the process runs on: the Linux one here.
  static ProtectionLocationProfile forThisSystem(const std::string& home, const std::string& systemRoot = "/");

  // "~/" and the path below the home folder, or the path itself.
  std::string displayPath(std::string_view path) const;
};

// The default profile folder named by a Firefox "profiles.ini" text inside
// `firefoxFolder`, or nothing (also for one that would lie outside it).
std::optional<std::string> firefoxDefaultProfile(const std::string& firefoxFolder, std::string_view profilesIni);

}  // namespace sorvik
