/*
 * Builds the list of places that the junk scan looks in, for a macOS home or a Linux one, as plain
 * data with absolute paths. Most of it comes from fixed tables joined to the home or the XDG
 * folders; nothing is measured or removed here. forThisSystem picks the layout. On Linux it first
 * lets LinuxHomeFolders::forHome find the user's folders and the Trash folders on mounted volumes,
 * then hands them to linuxHome, which turns them into rows. The scan later asks the profile rows
 * which folders count as browser profiles and how to title them.
 */
#include "SorvikCore/SystemJunk/JunkLocationProfile.h"

#include "SorvikCore/Platform/ChromiumProfiles.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Platform/MountTable.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace sorvik {
namespace {

// Joins with a plain slash and leaves the tidying to standardizedPath, so a relative part may have
// several components, such as "Service Worker/CacheStorage".
std::string below(const std::string& folder, std::string_view relative) {
  return vorn::standardizedPath(folder + "/" + std::string(relative), folder);
}

// A folder given relative (as a command line gives it) is taken against the
// current folder, so that every location of the profile is absolute: the
// directory reader and the protected-path guard work on absolute paths only,
// and a relative home would otherwise find nothing without a word.
using vorn::absolutePath;

// The folders that belong to system services or to the suite; never junk.
const std::vector<std::string>& excludedCachePrefixTable() {
  // Built once, on first use, and handed out by reference. Both layouts copy it into their
  // profile.
  static const std::vector<std::string> prefixes{
      "com.apple.bird", "com.apple.CloudKit", "com.apple.HomeKit", "com.apple.TCC",     "com.apple.LaunchServices",
      "com.apple.security", "com.apple.accountsd", "com.apple.cloudd", "com.apple.findmy", "com.apple.passd",
      "com.apple.icdd", "CloudKit", "FamilyCircle", "GeoServices", "Tindle", "com.velmora.tindle"};
  return prefixes;
}

// Developer tool caches: the developer-artefact engine measures them.
const std::vector<std::string>& developerToolCacheNames() {
  // Only the macOS layout takes this list. linuxReservedCacheNames repeats all six names, so a
  // tool added for both systems has to be added in both places.
  static const std::vector<std::string> names{"Homebrew", "ms-playwright", "Cypress", "CocoaPods", "go-build", "Yarn"};
  return names;
}

// Shared by both layouts. linuxHome adds its own keywords to the copy in its profile, so this
// table stays as it is.
const std::vector<std::string>& browserKeywordTable() {
  static const std::vector<std::string> keywords{"chrome", "safari", "firefox", "brave", "arc", "edge", "opera"};
  return keywords;
}

// Model downloads and tool caches that lie in $XDG_CACHE_HOME on Linux. None
// of them is a cache that an application rebuilds by itself: the models are
// downloads the user waited for (the model rows report them for review), the
// tool caches belong to the developer-artefact engine, and Firefox's folder
// is reported per profile. A model store missing here is still caught by
// the weights it holds (ModelWeights).
const std::vector<std::string>& linuxReservedCacheNames() {
  // Both spellings of yarn are listed because folder names on Linux usually differ by case. Names
  // such as torch, keras and matplotlib have a row of their own among the model rows of linuxHome.
  static const std::vector<std::string> names{
      "huggingface", "torch", "whisper", "clip", "lm-studio", "ollama", "llama.cpp", "gpt4all", "modelscope",
      "keras", "paddle", "sentence_transformers", "pip", "uv", "go-build", "ms-playwright", "Cypress", "yarn",
      "Yarn", "composer", "pre-commit", "matplotlib", "puppeteer", "Homebrew", "CocoaPods", "mozilla"};
  return names;
}

// File systems whose mount points hold no Trash of the user, or may not
// answer at all (a network server that is gone).
bool passedOverForTrash(std::string_view type) {
  // The length is written out and has to match the list: one name more does not compile, and one
  // name less leaves an empty entry at the end, which would match an empty type.
  static constexpr std::array<std::string_view, 28> types{
      "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs", "tracefs", "securityfs",
      "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs",
      "nsfs", "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "ceph", "9p"};
  // The table is compared with the whole type, while rfind from position 0 tests only the start,
  // so a longer name beginning with "fuse.glusterfs" is passed over too. A type not named here,
  // such as ext4 or tmpfs, is searched for a Trash.
  return std::find(types.begin(), types.end(), type) != types.end() || type.rfind("fuse.glusterfs", 0) == 0 ||
         type.rfind("fuse.davfs", 0) == 0 || type == "davfs" || type == "glusterfs";
}

// The user's Trash folders on the volume mounted at `top`, as the
// freedesktop.org Trash rules place them; only existing ones.
void appendVolumeTrashRoots(const std::string& top, uid_t uid, std::vector<std::string>& roots) {
  // For user 1000 and a volume at /media/usb the two candidates are /media/usb/.Trash/1000 and
  // /media/usb/.Trash-1000.
  const std::string id = std::to_string(uid);
  for (const std::string& root : {vorn::appendingPathComponent(vorn::appendingPathComponent(top, ".Trash"), id),
                                  vorn::appendingPathComponent(top, ".Trash-" + id)}) {
    struct stat info {};
    // Only the success of lstat counts, not what it fills in; it keeps trashOwner from being asked
    // about a path that does not exist. A folder is kept only when the owner given for it is this
    // same user.
    if (::lstat(root.c_str(), &info) == 0 && FreedesktopTrash::trashOwner(root, {}) == uid) {
      roots.push_back(root);
    }
  }
}

// The folder is relative to the configuration home and may have two components, as Brave's does.
// The brand begins the labels shown. The identifiers have the macOS form on Linux too, so Chrome
// is com.google.chrome in both layouts.
struct ChromiumBrowser {
  std::string_view folder;
  std::string_view brand;
  std::string_view bundlePrefix;
};

// The Chromium family keeps its HTTP and code caches below $XDG_CACHE_HOME
// (found there as user caches) and the rest in its configuration folder:
// shader caches for the whole browser, the others in each profile.
constexpr std::array<ChromiumBrowser, 6> chromiumFamily{{
    {"google-chrome", "Chrome", "com.google.chrome"},
    {"chromium", "Chromium", "org.chromium.chromium"},
    {"BraveSoftware/Brave-Browser", "Brave", "com.brave.browser"},
    {"microsoft-edge", "Edge", "com.microsoft.edgemac"},
    {"vivaldi", "Vivaldi", "com.vivaldi.vivaldi"},
    {"opera", "Opera", "com.operasoftware.opera"},
}};

// Gives 30 rows, five places for each of six browsers, and names no profile in them. A row holds
// the browser's folder and the suffix to look for inside a profile, and
// JunkProfileCacheRow::isProfileFolder later decides which subfolders are profiles. The first row
// has the folder google-chrome, the suffix "Service Worker/CacheStorage" and the label "Chrome
// Service Worker Cache".
std::vector<JunkProfileCacheRow> chromiumProfileRows(const std::string& configHome) {
  struct Place {
    std::string_view suffix;
    std::string_view label;
  };
  // Each label starts with a blank because it is put straight behind the brand: "Brave" and " GPU
  // Cache" give "Brave GPU Cache".
  static constexpr std::array<Place, 5> places{{
      {"Service Worker/CacheStorage", " Service Worker Cache"},
      {"Service Worker/ScriptCache", " Service Worker Script Cache"},
      {"GPUCache", " GPU Cache"},
      {"Cache", " HTTP Cache"},
      {"Code Cache", " Code Cache"},
  }};
  std::vector<JunkProfileCacheRow> rows;
  for (const ChromiumBrowser& browser : chromiumFamily) {
    for (const Place& place : places) {
      rows.push_back({below(configHome, browser.folder), std::string(place.suffix),
                      std::string(browser.brand) + std::string(place.label), std::string(browser.bundlePrefix),
                      JunkProfileFolders::chromium});
    }
  }
  return rows;
}

// Gives 36 rows with a fixed path each: two shader caches for each of the six Chromium browsers,
// then the 24 application rows. What these browsers keep per profile comes from
// chromiumProfileRows instead.
std::vector<JunkBrowserRow> linuxBrowserRows(const std::string& configHome) {
  std::vector<JunkBrowserRow> rows;
  for (const ChromiumBrowser& browser : chromiumFamily) {
    const std::string folder = below(configHome, browser.folder);
    const std::string brand(browser.brand);
    const std::string prefix(browser.bundlePrefix);
    rows.push_back({below(folder, "GrShaderCache"), brand + " GPU Shader Cache", prefix});
    rows.push_back({below(folder, "ShaderCache"), brand + " Shader Cache", prefix});
  }
  struct ElectronRow {
    std::string_view relative;
    std::string_view label;
    std::string_view bundlePrefix;
  };
  // Several rows share an identifier: Code - OSS carries that of VS Code, while the Insiders build
  // and VSCodium have their own. The folder names keep their exact case, Slack with a capital and
  // discord without, since Linux file systems usually tell them apart.
  static constexpr std::array<ElectronRow, 24> electron{{
      {"Code/Cache", "VS Code HTTP Cache", "com.microsoft.vscode"},
      {"Code/CachedData", "VS Code V8 Bytecode Cache", "com.microsoft.vscode"},
      {"Code/GPUCache", "VS Code GPU Cache", "com.microsoft.vscode"},
      {"Code/Code Cache", "VS Code Code Cache", "com.microsoft.vscode"},
      {"Code/Service Worker/CacheStorage", "VS Code Service Worker Cache", "com.microsoft.vscode"},
      {"Code/Service Worker/ScriptCache", "VS Code Service Worker Script Cache", "com.microsoft.vscode"},
      {"Cursor/Cache", "Cursor HTTP Cache", "com.todesktop.230313mzl4w4u92"},
      {"Cursor/CachedData", "Cursor V8 Bytecode Cache", "com.todesktop.230313mzl4w4u92"},
      {"Cursor/GPUCache", "Cursor GPU Cache", "com.todesktop.230313mzl4w4u92"},
      {"Slack/Cache", "Slack App Cache", "com.tinyspeck.slackmacgap"},
      {"Slack/Service Worker/CacheStorage", "Slack Service Worker Cache", "com.tinyspeck.slackmacgap"},
      {"Slack/Service Worker/ScriptCache", "Slack Service Worker Script Cache", "com.tinyspeck.slackmacgap"},
      {"Slack/Code Cache", "Slack Code Cache", "com.tinyspeck.slackmacgap"},
      {"Slack/GPUCache", "Slack GPU Cache", "com.tinyspeck.slackmacgap"},
      {"discord/Cache", "Discord App Cache", "com.hnc.discord"},
      {"discord/Code Cache", "Discord Code Cache", "com.hnc.discord"},
      {"discord/GPUCache", "Discord GPU Cache", "com.hnc.discord"},
      {"spotify/Cache", "Spotify Cache", "com.spotify.client"},
      {"spotify/GPUCache", "Spotify GPU Cache", "com.spotify.client"},
      // The editors keep each extension package they downloaded; an
      // installed extension lies unpacked elsewhere.
      {"Code/CachedExtensionVSIXs", "VS Code Extension Package Cache", "com.microsoft.vscode"},
      {"Code - Insiders/CachedExtensionVSIXs", "VS Code Insiders Extension Package Cache",
       "com.microsoft.vscodeinsiders"},
      {"Code - OSS/CachedExtensionVSIXs", "Code - OSS Extension Package Cache", "com.microsoft.vscode"},
      {"VSCodium/CachedExtensionVSIXs", "VSCodium Extension Package Cache", "com.vscodium"},
      {"Cursor/CachedExtensionVSIXs", "Cursor Extension Package Cache", "com.todesktop.230313mzl4w4u92"},
  }};
  // The paths hang from the configuration home handed in, not from a fixed ~/.config, so a folder
  // moved by the user's XDG settings is followed.
  for (const ElectronRow& row : electron) {
    rows.push_back({below(configHome, row.relative), std::string(row.label), std::string(row.bundlePrefix)});
  }
  return rows;
}

}  // namespace

// Derives each folder from the given home, without looking at the session's XDG settings:
// /home/user gets /home/user/.cache and so on. The volume Trash roots and the crash report folder
// are not set here and keep the values the struct starts with.
LinuxHomeFolders LinuxHomeFolders::defaults(const std::string& home) {
  const std::string absolute = absolutePath(home);
  LinuxHomeFolders folders;
  folders.cacheHome = below(absolute, ".cache");
  folders.configHome = below(absolute, ".config");
  folders.dataHome = below(absolute, ".local/share");
  folders.stateHome = below(absolute, ".local/state");
  folders.downloads = below(absolute, vorn::defaultUserDirectoryName(vorn::XdgUserDirectory::downloads));
  folders.desktop = below(absolute, vorn::defaultUserDirectoryName(vorn::XdgUserDirectory::desktop));
  // The real user of this process, even when the home given belongs to somebody else.
  folders.userID = ::getuid();
  return folders;
}

// Starts from the defaults and replaces them with the session's own folders only when the home is
// that of the session. For another home those settings would point at the wrong user's data: a set
// XDG_CACHE_HOME would make the running user's cache appear as that home's. The volume Trash
// folders are gathered in both cases, for the running user.
LinuxHomeFolders LinuxHomeFolders::forHome(const std::string& home) {
  const std::string standardized = absolutePath(home);
  LinuxHomeFolders folders = defaults(standardized);
  // Both sides are standardised before they are compared, so that a mere difference in spelling
  // does not make the session's own home look like a foreign one.
  if (standardized == vorn::standardizedPath(vorn::homeDirectory().native())) {
    folders.cacheHome = vorn::standardizedPath(vorn::cacheHomeDirectory().native());
    folders.configHome = vorn::standardizedPath(vorn::configHomeDirectory().native());
    folders.dataHome = vorn::standardizedPath(vorn::dataHomeDirectory().native());
    folders.stateHome = vorn::standardizedPath(vorn::stateHomeDirectory().native());
    folders.downloads = vorn::userDirectory(vorn::XdgUserDirectory::downloads, standardized).native();
    folders.desktop = vorn::userDirectory(vorn::XdgUserDirectory::desktop, standardized).native();
  }
  // When the mount table cannot be read, no volume Trash is added and the other folders stand as
  // they are.
  if (const auto entries = MountTable::current().entries()) {
    for (const MountInfoEntry& entry : *entries) {
      // The type has to be checked before anything below the mount point is touched: a mere lstat
      // can hang on a network mount whose server is gone.
      if (!passedOverForTrash(entry.fileSystemType)) {
        appendVolumeTrashRoots(entry.mountPoint, folders.userID, folders.volumeTrashRoots);
      }
    }
  }
  // A folder mounted twice (a bind mount) is one Trash.
  std::sort(folders.volumeTrashRoots.begin(), folders.volumeTrashRoots.end());
  // std::unique drops only equal neighbours, which is why the roots are sorted first. The sort
  // also makes the order independent of that of the mount table.
  folders.volumeTrashRoots.erase(std::unique(folders.volumeTrashRoots.begin(), folders.volumeTrashRoots.end()),
                                 folders.volumeTrashRoots.end());
  return folders;
}

// Firefox rows use "every", as the names of its profiles follow no fixed list. Chromium rows go by
// name, because other folders lie beside the profiles in the browser's folder.
bool JunkProfileCacheRow::isProfileFolder(std::string_view name) const {
  switch (folders) {
    case JunkProfileFolders::every:
      return true;
    case JunkProfileFolders::chromium:
      return ChromiumProfiles::isProfileFolder(name);
  }
  // Reached only when the field holds neither of the two values above; no folder then counts as a
  // profile.
  return false;
}

// A Chromium "Default" profile gives the plain label, "Chrome GPU Cache", and another one "Chrome
// GPU Cache (Profile 1)". Rows of the other kind carry the folder name in every case, even if it
// is "Default".
std::string JunkProfileCacheRow::titleFor(const std::string& name) const {
  if (folders == JunkProfileFolders::chromium && name == "Default") {
    return label;
  }
  return label + " (" + name + ")";
}

// Fills the profile from fixed paths below the home without checking that any of them exists. It
// sets no per-profile rows, so the browser rows name the Default profile outright and other
// profiles have no row here.
JunkLocationProfile JunkLocationProfile::macOSHome(const std::string& home) {
  JunkLocationProfile profile;
  profile.kind = JunkProfileKind::macOS;
  profile.homeDirectory = absolutePath(home);
  profile.userID = ::getuid();
  const std::string& root = profile.homeDirectory;

  profile.cacheFolder = below(root, "Library/Caches");
  profile.excludedCachePrefixes = excludedCachePrefixTable();
  profile.excludedCacheNames = developerToolCacheNames();
  profile.browserKeywords = browserKeywordTable();

  // Each entry is the path below the home, the label and the identifier, in the order in which the
  // loop unpacks them. All three have the same type, so two exchanged by mistake would still
  // compile.
  static constexpr std::array<std::array<std::string_view, 3>, 16> browserTable{{
      {"Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage", "Chrome Service Worker Cache",
       "com.google.chrome"},
      {"Library/Application Support/Google/Chrome/GrShaderCache", "Chrome GPU Shader Cache", "com.google.chrome"},
      {"Library/Application Support/Google/Chrome/ShaderCache", "Chrome Shader Cache", "com.google.chrome"},
      {"Library/Application Support/BraveSoftware/Brave-Browser/Default/Service Worker/CacheStorage",
       "Brave Service Worker Cache", "com.brave.browser"},
      {"Library/Application Support/Arc/User Data/Default/Service Worker/CacheStorage", "Arc Service Worker Cache",
       "company.thebrowser.browser"},
      {"Library/Application Support/Microsoft Edge/Default/Service Worker/CacheStorage", "Edge Service Worker Cache",
       "com.microsoft.edgemac"},
      {"Library/Application Support/Code/Cache", "VS Code HTTP Cache", "com.microsoft.vscode"},
      {"Library/Application Support/Code/CachedData", "VS Code V8 Bytecode Cache", "com.microsoft.vscode"},
      {"Library/Application Support/Code/GPUCache", "VS Code GPU Cache", "com.microsoft.vscode"},
      {"Library/Application Support/Cursor/Cache", "Cursor HTTP Cache", "com.todesktop.230313mzl4w4u92"},
      {"Library/Application Support/Cursor/CachedData", "Cursor V8 Bytecode Cache", "com.todesktop.230313mzl4w4u92"},
      {"Library/Application Support/Slack/Cache", "Slack App Cache", "com.tinyspeck.slackmacgap"},
      {"Library/Application Support/Slack/Service Worker/CacheStorage", "Slack Service Worker Cache",
       "com.tinyspeck.slackmacgap"},
      {"Library/Application Support/discord/Cache", "Discord App Cache", "com.hnc.discord"},
      {"Library/Application Support/discord/Code Cache", "Discord Code Cache", "com.hnc.discord"},
      {"Library/Application Support/Spotify/PersistentCache", "Spotify Audio/Media Cache", "com.spotify.client"},
  }};
  for (const auto& [relative, label, prefix] : browserTable) {
    profile.browserRows.push_back({below(root, relative), std::string(label), std::string(prefix)});
  }

  profile.logSources.push_back({below(root, "Library/Logs"), "", "", false, true, false});

  static constexpr std::array<std::array<std::string_view, 2>, 5> mailTable{{
      {"Library/Mail Downloads", "Apple Mail Downloads"},
      {"Library/Containers/com.apple.mail/Data/Library/Mail Downloads", "Apple Mail Container Downloads"},
      {"Library/Group Containers/group.net.whatsapp.WhatsApp.shared/Message/Media", "WhatsApp Cached Media"},
      {"Library/Group Containers/6N38VWS5BX.ru.keepcoder.Telegram/appstore/account-1/postbox/media",
       "Telegram Cached Media"},
      {"Library/Application Support/Slack/IndexedDB", "Slack Local Media Store"},
  }};
  for (const auto& [relative, label] : mailTable) {
    profile.mailAndChatRows.push_back({below(root, relative), std::string(label)});
  }

  profile.installerFolders = {below(root, "Downloads"), below(root, "Desktop")};
  profile.installerExtensions = {"dmg", "pkg", "mpkg", "iso", "xip"};
  profile.deviceBackupFolder = below(root, "Library/Application Support/MobileSync/Backup");
  // The second value is where linuxHome names the folder of the ".trashinfo" files; the macOS
  // Trash has no such folder.
  profile.trashLocations = {{below(root, ".Trash"), std::nullopt}};

  // The first seven rows are model downloads and are marked for review. The last four hold what
  // their programs make or fetch again, and are marked safe. Two of those lie inside
  // Library/Caches, which is the profile's cache folder as well; ClaimedJunkPaths gives such a
  // place to whichever collector claims it first.
  static constexpr std::array<std::pair<std::array<std::string_view, 2>, JunkSafetyLevel>, 11> modelTable{{
      {{".ollama/models", "Ollama Local LLM Models"}, JunkSafetyLevel::review},
      {{".cache/huggingface/hub", "HuggingFace Model Hub Cache"}, JunkSafetyLevel::review},
      {{".cache/lm-studio/models", "LM Studio Downloaded Models"}, JunkSafetyLevel::review},
      {{".lmstudio/models", "LM Studio Models"}, JunkSafetyLevel::review},
      {{".cache/torch", "PyTorch Hub & Weights Cache"}, JunkSafetyLevel::review},
      {{".cache/whisper", "OpenAI Whisper Models"}, JunkSafetyLevel::review},
      {{".cache/clip", "CLIP Vision Model Weights"}, JunkSafetyLevel::review},
      {{"Library/Caches/com.apple.CoreML", "Apple CoreML Compiled Cache"}, JunkSafetyLevel::safe},
      {{"Library/Caches/com.apple.mlcompiler", "Apple ML Compiler Cache"}, JunkSafetyLevel::safe},
      {{".cache/matplotlib", "Matplotlib Font/Plot Cache"}, JunkSafetyLevel::safe},
      {{".cache/pre-commit", "Pre-commit Hook Environments"}, JunkSafetyLevel::safe},
  }};
  for (const auto& [row, safety] : modelTable) {
    profile.modelCacheRows.push_back({below(root, row[0]), std::string(row[1]), safety});
  }

  // linuxHome sets none of these three. Without a preferences folder,
  // scanBrokenPreferencesParallel returns an empty list at once.
  profile.cloudDriveFolder = below(root, "Library/Mobile Documents/com~apple~CloudDocs");
  profile.cloudStorageFolder = below(root, "Library/CloudStorage");
  profile.preferencesFolder = below(root, "Library/Preferences");
  return profile;
}

// Builds the Linux layout from its arguments and reads neither the mount table nor the XDG
// settings itself, so forHome must have done that before. The home and the folders are used side
// by side: places such as ~/.npm hang from the home, the others from the folder given for them,
// which may lie outside it.
JunkLocationProfile JunkLocationProfile::linuxHome(const std::string& home, const LinuxHomeFolders& folders) {
  JunkLocationProfile profile;
  profile.kind = JunkProfileKind::linuxDesktop;
  profile.homeDirectory = absolutePath(home);
  profile.userID = folders.userID;
  const std::string& root = profile.homeDirectory;
  const std::string cacheHome = absolutePath(folders.cacheHome);
  const std::string configHome = absolutePath(folders.configHome);
  const std::string dataHome = absolutePath(folders.dataHome);

  profile.cacheFolder = cacheHome;
  profile.excludedCachePrefixes = excludedCachePrefixTable();
  profile.excludedCacheNames = linuxReservedCacheNames();
  profile.browserKeywords = browserKeywordTable();
  // The shared keyword "chrome" does not cover "chromium", as the two names part after "chrom"; it
  // needs a keyword of its own.
  for (const char* keyword : {"chromium", "vivaldi"}) {
    profile.browserKeywords.emplace_back(keyword);
  }
  profile.cacheNamesUseProgramAliases = true;
  // A Flatpak application's $XDG_CACHE_HOME, the whole of it (Firefox's
  // HTTP cache of the Flatpak build included).
  profile.applicationCacheRows.push_back({below(root, ".var/app"), "cache", {}, std::nullopt});

  profile.browserRows = linuxBrowserRows(configHome);
  profile.profileCacheRows = chromiumProfileRows(configHome);
  // Firefox keeps the caches of each profile in a folder of their own: the
  // HTTP cache, the start-up cache of its compiled scripts and the pages'
  // thumbnails. The snap build keeps its own inside its folder.
  for (const std::string& profiles :
       {below(cacheHome, "mozilla/firefox"), below(root, "snap/firefox/common/.cache/mozilla/firefox")}) {
    // Two parent folders and three caches give six rows. Every folder below the parent counts as a
    // profile, so one named x.default appears as "Firefox HTTP Cache (x.default)".
    for (const auto& [suffix, label] : {std::pair{"cache2", "Firefox HTTP Cache"},
                                        std::pair{"startupCache", "Firefox Startup Cache"},
                                        std::pair{"thumbnails", "Firefox Thumbnail Cache"}}) {
      profile.profileCacheRows.push_back(
          {profiles, suffix, label, "org.mozilla.firefox", JunkProfileFolders::every});
    }
  }

  // These rows are filled by position and end in three plain true or false values, so two
  // exchanged by mistake would compile without a word.
  profile.logSources.push_back({root, ".xsession-errors", "", true, false, false});
  // The X server's log of this session and, as "<name>.log.old", of the one
  // before.
  for (const char* suffix : {".log", ".log.old"}) {
    // Each suffix needs its own row, since a name ending in ".log.old" does not end in ".log".
    profile.logSources.push_back({below(dataHome, "xorg"), "", suffix, true, true, false});
  }
  // Neither defaults nor forHome sets this folder, so it is the struct's initial value unless the
  // caller changes it. This is the only log source of either layout whose last flag is true.
  profile.logSources.push_back({absolutePath(folders.crashReportFolder), "", "", true, true, true});
  // Firefox has one row for each way of installing it, because the snap and Flatpak builds keep
  // their reports inside folders of their own. The label tells them apart.
  profile.logRows = {
      {below(root, ".npm/_logs"), "npm Debug Logs"},
      {below(root, ".mozilla/firefox/Crash Reports"), "Firefox Crash Reports"},
      {below(root, "snap/firefox/common/.mozilla/firefox/Crash Reports"), "Firefox Crash Reports (Snap)"},
      {below(root, ".var/app/org.mozilla.firefox/.mozilla/firefox/Crash Reports"), "Firefox Crash Reports (Flatpak)"},
      {below(root, ".thunderbird/Crash Reports"), "Thunderbird Crash Reports"},
  };
  // An Electron application keeps its logs in "logs" of its own
  // configuration folder, whatever else lies there. A program that is no
  // Chromium one (no Chromium folders beside) may keep the user's own
  // history there (a chat client's), so its "logs" are for review.
  profile.applicationLogRows.push_back({configHome,
                                        "logs",
                                        {"Local State", "GPUCache", "Code Cache", "Session Storage"},
                                        JunkSafetyLevel::review});
  // What a program keeps in its folder of the state home is its state by
  // the base directory rules: "logs" there are its logs.
  if (!folders.stateHome.empty()) {
    // An empty state home gives no row at all. Unlike the row for the configuration home, this one
    // names no folders to look for beside "logs" and sets no safety level.
    profile.applicationLogRows.push_back({absolutePath(folders.stateHome), "logs", {}, std::nullopt});
  }

  profile.mailAndChatRows = {
      {below(configHome, "Slack/IndexedDB"), "Slack Local Media Store"},
      {below(dataHome, "TelegramDesktop/tdata/user_data"), "Telegram Cached Media"},
  };

  // Taken as resolved by the caller and not as "Downloads" and "Desktop" below the home, because
  // these folders can be moved or have translated names on Linux.
  profile.installerFolders = {absolutePath(folders.downloads), absolutePath(folders.desktop)};
  // The first five are those of macOSHome, the other four are Linux package formats. All are
  // written in lower case and without the dot.
  profile.installerExtensions = {"dmg", "pkg", "mpkg", "iso", "xip", "deb", "rpm", "appimage", "flatpakref"};

  const std::string homeTrash = below(dataHome, "Trash");
  // By the Trash rules "files" holds what was thrown away and "info" the matching ".trashinfo"
  // files, so the two belong together.
  profile.trashLocations.push_back({below(homeTrash, "files"), below(homeTrash, "info")});
  for (const std::string& trashRoot : folders.volumeTrashRoots) {
    const std::string standardized = absolutePath(trashRoot);
    // The home Trash already has its row, and a second one for the same folder would list it
    // twice. Rows for other volumes also carry a third value, true, which the home row leaves at
    // its default.
    if (standardized != homeTrash) {
      profile.trashLocations.push_back({below(standardized, "files"), below(standardized, "info"), true});
    }
  }

  // Fourteen rows are for review and the last two are safe. Those below the cache home follow it
  // when it is moved, while .ollama, .lmstudio and .keras stay in the home. Keras has two rows
  // with the same label, so only the path tells them apart.
  profile.modelCacheRows = {
      {below(root, ".ollama/models"), "Ollama Local LLM Models", JunkSafetyLevel::review},
      {below(cacheHome, "huggingface/hub"), "HuggingFace Model Hub Cache", JunkSafetyLevel::review},
      {below(cacheHome, "lm-studio/models"), "LM Studio Downloaded Models", JunkSafetyLevel::review},
      {below(root, ".lmstudio/models"), "LM Studio Models", JunkSafetyLevel::review},
      {below(cacheHome, "torch"), "PyTorch Hub & Weights Cache", JunkSafetyLevel::review},
      {below(cacheHome, "whisper"), "OpenAI Whisper Models", JunkSafetyLevel::review},
      {below(cacheHome, "clip"), "CLIP Vision Model Weights", JunkSafetyLevel::review},
      {below(cacheHome, "llama.cpp"), "llama.cpp Downloaded Models", JunkSafetyLevel::review},
      {below(cacheHome, "gpt4all"), "GPT4All Models", JunkSafetyLevel::review},
      {below(cacheHome, "modelscope"), "ModelScope Model Hub Cache", JunkSafetyLevel::review},
      {below(cacheHome, "sentence_transformers"), "Sentence Transformers Models", JunkSafetyLevel::review},
      {below(cacheHome, "keras"), "Keras Model Weights", JunkSafetyLevel::review},
      {below(root, ".keras/models"), "Keras Model Weights", JunkSafetyLevel::review},
      {below(cacheHome, "paddle"), "PaddlePaddle Model Weights", JunkSafetyLevel::review},
      {below(cacheHome, "matplotlib"), "Matplotlib Font/Plot Cache", JunkSafetyLevel::safe},
      {below(cacheHome, "pre-commit"), "Pre-commit Hook Environments", JunkSafetyLevel::safe},
  };
  return profile;
}

// Decides at run time by the kernel's name, which is "Darwin" on macOS. Any other name, and a
// failed uname as well, gives the Linux layout. Only that branch reads the mount table.
JunkLocationProfile JunkLocationProfile::forThisSystem(const std::string& home) {
  struct utsname system {};
  if (::uname(&system) == 0 && std::string_view(system.sysname) == "Darwin") {
    return macOSHome(home);
  }
  return linuxHome(home, LinuxHomeFolders::forHome(home));
}

// Shortens a path inside the home for display: with the home /home/user, /home/user/.cache/pip
// becomes ~/.cache/pip. Paths elsewhere come back unchanged, and so does the home itself; without
// that exception substr would start at 11 in a text of 10 characters and throw.
std::string JunkLocationProfile::displayPath(const std::string& path) const {
  if (path != homeDirectory && vorn::pathLiesUnder(path, homeDirectory)) {
    // The root is its own separator, so only one character is skipped: /etc/hosts becomes
    // ~/etc/hosts, where a skip of two would lose the "e".
    const size_t skip = homeDirectory == "/" ? 1 : homeDirectory.size() + 1;
    return "~/" + path.substr(skip);
  }
  return path;
}

}  // namespace sorvik
