#include "SorvikCore/Safety/SIPProtectedPathGuard.h"

#include "SorvikCore/Platform/AccountHomeTable.h"
#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Platform/PhysicalItemPath.h"
#include "SorvikCore/Safety/PathSafetyError.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace sorvik::SIPProtectedPathGuard {
namespace {

constexpr std::string_view volumesPrefix = "/Volumes/";
constexpr std::string_view removableMediaPrefix = "/run/media/";

std::string normalize(std::string_view path) { return vorn::standardizedPath(path); }

// The path with every symbolic link in its existing leading components
// resolved; the components that do not exist are kept as they are.
std::string resolvingSymlinks(const std::string& normalized) {
  std::string head = normalized;
  std::string tail;
  for (;;) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(head.c_str(), nullptr), &::free);
    if (real) {
      return normalize(std::string(real.get()) + tail);
    }
    if (head.size() <= 1) {
      return normalized;
    }
    tail.insert(0, "/" + std::string(vorn::lastPathComponent(head)));
    head = std::string(vorn::deletingLastPathComponent(head));
  }
}

// The given form first, then the resolved form when it differs.
std::vector<std::string> normalizedCandidatePaths(std::string_view path) {
  std::vector<std::string> candidates{normalize(path)};
  std::string resolved = resolvingSymlinks(candidates.front());
  if (resolved != candidates.front()) {
    candidates.push_back(std::move(resolved));
  }
  return candidates;
}

std::string joined(const std::string& home, const std::string& entry) {
  return entry.empty() ? home : normalize(home + "/" + entry);
}

std::set<std::string> exactProtectedHomePaths(const std::vector<std::string>& homeForms) {
  std::set<std::string> paths;
  for (const std::string& home : homeForms) {
    for (const std::string& entry : protectedHomeEntries()) {
      paths.insert(joined(home, entry));
    }
    // Every folder above the home holds it.
    for (std::string_view ancestor = vorn::deletingLastPathComponent(home); !ancestor.empty();
         ancestor = vorn::deletingLastPathComponent(ancestor)) {
      paths.insert(std::string(ancestor));
      if (ancestor == "/") {
        break;
      }
    }
  }
  for (const std::filesystem::path& folder : vorn::xdgUserDirectories()) {
    paths.insert(normalize(folder.native()));
  }
  // XDG_* may put the base folders outside the home folder; the home Trash
  // and the autostart folder move with them.
  const auto addEntries = [&](const std::filesystem::path& base, std::initializer_list<const char*> entries) {
    for (const std::string& form : normalizedCandidatePaths(base.native())) {
      for (const char* entry : entries) {
        paths.insert(joined(form, entry));
      }
    }
  };
  addEntries(vorn::dataHomeDirectory(), {"", "Trash", "Trash/files", "Trash/info"});
  addEntries(vorn::configHomeDirectory(), {"", "autostart"});
  addEntries(vorn::cacheHomeDirectory(), {""});
  return paths;
}

std::vector<std::string> protectedHomeSubtreePrefixes(const std::vector<std::string>& homeForms) {
  std::vector<std::string> prefixes;
  for (const std::string& home : homeForms) {
    for (const std::string& entry : protectedHomeSubtreeEntries()) {
      prefixes.push_back(joined(home, entry));
    }
  }
  for (const std::string& dataHome : normalizedCandidatePaths(vorn::dataHomeDirectory().native())) {
    prefixes.push_back(joined(dataHome, "keyrings"));
  }
  return prefixes;
}

// The folder whose Trash folders the candidate names when it is one of them:
// "<M>/.Trash", "<M>/.Trash/<uid>", "<M>/.Trash-<uid>", or the "files" or
// "info" folder of either of the last two. Losing one of these breaks every
// receipt of that volume; what lies inside "files" stays deletable.
std::optional<std::string_view> volumeTrashOwner(std::string_view candidate, std::string_view uid,
                                                 std::string_view userTrashName) {
  std::string_view folder = candidate;
  std::string_view name = vorn::lastPathComponent(folder);
  const bool inner = name == "files" || name == "info";
  if (inner) {
    folder = vorn::deletingLastPathComponent(folder);
    name = vorn::lastPathComponent(folder);
  }
  if (name == userTrashName) {
    return vorn::deletingLastPathComponent(folder);
  }
  if (name == uid) {
    folder = vorn::deletingLastPathComponent(folder);
    if (vorn::lastPathComponent(folder) == ".Trash") {
      return vorn::deletingLastPathComponent(folder);
    }
    return std::nullopt;
  }
  if (name == ".Trash" && !inner) {
    return vorn::deletingLastPathComponent(folder);
  }
  return std::nullopt;
}

bool isVolumeTrashFolder(const std::string& candidate, const std::vector<std::string>& mountPoints) {
  static const std::string uid = std::to_string(::getuid());
  static const std::string userTrashName = ".Trash-" + uid;
  const auto owner = volumeTrashOwner(candidate, uid, userTrashName);
  return owner && std::any_of(mountPoints.begin(), mountPoints.end(),
                              [&](const std::string& mountPoint) { return mountPoint == *owner; });
}

// The homes of the accounts in the password database, each in both forms,
// and the folders around them. Run as root, every home is within reach.
struct AccountHomePlaces {
  std::set<std::string, std::less<>> homes;
  // Every folder above a home: removing one removes the homes below it.
  std::set<std::string, std::less<>> ancestors;
  // The folders that hold homes (each home's parent), "/" left out: the
  // root's own folders are the system's, judged by its tables, and a home
  // right below it is refused as a home.
  std::set<std::string, std::less<>> holders;
};

AccountHomePlaces placesOf(const std::vector<std::string>& homes) {
  AccountHomePlaces places;
  for (const std::string& home : homes) {
    for (std::string& form : normalizedCandidatePaths(home)) {
      if (form != "/") {
        const std::string holder(vorn::deletingLastPathComponent(form));
        if (holder != "/") {
          places.holders.insert(holder);
        }
        for (std::string_view ancestor = holder; ancestor != "/" && !ancestor.empty();
             ancestor = vorn::deletingLastPathComponent(ancestor)) {
          places.ancestors.insert(std::string(ancestor));
        }
      }
      places.homes.insert(std::move(form));
    }
  }
  return places;
}

// The live database's places are worked out once per process.
std::shared_ptr<const AccountHomePlaces> accountHomePlaces() {
  if (!AccountHomeTable::isLive()) {
    return std::make_shared<const AccountHomePlaces>(placesOf(AccountHomeTable::current().homes()));
  }
  static const auto live = std::make_shared<const AccountHomePlaces>(placesOf(AccountHomeTable::current().homes()));
  return live;
}

std::vector<std::string> homeForms(std::string_view homeDirectory) {
  std::string home = !homeDirectory.empty() && homeDirectory.front() == '/'
                         ? std::string(homeDirectory)
                         : vorn::homeDirectory().string();
  return normalizedCandidatePaths(home);
}

bool isVolumeRootOfOtherSystem(const std::string& candidate) {
  if (candidate.size() <= volumesPrefix.size() || candidate.compare(0, volumesPrefix.size(), volumesPrefix) != 0) {
    return false;
  }
  return candidate.find('/', volumesPrefix.size()) == std::string::npos;
}

// Something inside a volume mounted at /run/media/<user>/<volume>.
bool liesInsideRemovableMedia(const std::string& candidate) {
  if (candidate.compare(0, removableMediaPrefix.size(), removableMediaPrefix) != 0) {
    return false;
  }
  std::string_view rest = std::string_view(candidate).substr(removableMediaPrefix.size());
  int components = 0;
  while (!rest.empty()) {
    ++components;
    const size_t slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return components >= 3;
}

// The protected subtree holding the candidate, as its reason names it.
std::optional<std::string> protectingSubtree(const std::string& candidate) {
  for (const std::string& prefix : blockedSubtreePrefixes()) {
    if (vorn::pathLiesUnder(candidate, prefix)) {
      return prefix;
    }
  }
  for (const std::string& prefix : linuxSubtreePrefixes()) {
    if (prefix == "/lib*") {
      const size_t end = candidate.find('/', 1);
      const std::string first = candidate.substr(0, end);
      if (first.compare(0, 4, "/lib") == 0) {
        return first;
      }
    } else if (prefix == "/run") {
      if (vorn::pathLiesUnder(candidate, prefix) && !liesInsideRemovableMedia(candidate)) {
        return prefix;
      }
    } else if (vorn::pathLiesUnder(candidate, prefix)) {
      return prefix;
    }
  }
  return std::nullopt;
}

PathSafetyResult homeFolderRefusal() {
  return PathSafetyResult::blocked(vorn::vornText("User home or one of its core folders cannot be deleted.",
                                                  "Kullanıcı ana dizini veya temel klasörlerinden biri silinemez."));
}

std::optional<PathSafetyResult> check(const std::string& candidate, const std::set<std::string>& homePaths,
                                      const std::vector<std::string>& homeSubtrees,
                                      const std::vector<std::string>& mountPoints,
                                      const AccountHomePlaces& accounts) {
  if (candidate.empty() || candidate == "/") {
    return PathSafetyResult::blocked(vorn::vornText("Root filesystem '/' is permanently protected.",
                                                    "Kök dosya sistemi '/' kalıcı olarak korunmaktadır."));
  }
  if (blockedExactSystemPaths().contains(candidate) || linuxExactSystemPaths().contains(candidate)) {
    return PathSafetyResult::blocked(
        vorn::vornText("Critical system root directory cannot be deleted.", "Kritik sistem kök klasörü silinemez."));
  }
  if (homePaths.contains(candidate) || isVolumeTrashFolder(candidate, mountPoints)) {
    return homeFolderRefusal();
  }
  for (const std::string& subtree : homeSubtrees) {
    if (vorn::pathLiesUnder(candidate, subtree)) {
      return PathSafetyResult::blocked(
          vorn::vornText("Sensitive credential/keychain directory is permanently protected.",
                         "Hassas kimlik/anahtar zinciri klasörü kalıcı olarak korunmaktadır."));
    }
  }
  if (isVolumeRootOfOtherSystem(candidate) ||
      std::find(mountPoints.begin(), mountPoints.end(), candidate) != mountPoints.end()) {
    return PathSafetyResult::blocked(
        vorn::vornText("Mounted volume root cannot be deleted.", "Bağlı disk biriminin kökü silinemez."));
  }
  if (const auto prefix = protectingSubtree(candidate)) {
    return PathSafetyResult::blocked(vorn::vornText("System protected path '" + *prefix + "' is blocked.",
                                                    "Sistem korumalı '" + *prefix + "' yolu engellendi."));
  }
  if (accounts.homes.contains(candidate) || accounts.ancestors.contains(candidate)) {
    return homeFolderRefusal();
  }
  // A folder beside the homes that no account names (a removed account's, or
  // one of a directory service's users) may still be someone's home; what
  // lies inside it is a matter of the other rules.
  if (accounts.holders.contains(vorn::deletingLastPathComponent(candidate))) {
    return PathSafetyResult::blocked(vorn::vornText(
        "This item lies directly in a folder of user homes and may be another user's home; it cannot be deleted "
        "as a whole.",
        "Bu öğe doğrudan kullanıcı ana dizinlerinin bulunduğu bir klasörde ve başka bir kullanıcının ana dizini "
        "olabilir; bütün olarak silinemez."));
  }
  return std::nullopt;
}

}  // namespace

const std::set<std::string>& blockedExactSystemPaths() {
  static const std::set<std::string> paths{"/",        "/Applications", "/Library",     "/Users", "/Volumes",
                                           "/private", "/private/var",  "/var",         "/private/tmp", "/tmp"};
  return paths;
}

const std::vector<std::string>& blockedSubtreePrefixes() {
  static const std::vector<std::string> prefixes{
      "/System",       "/usr",        "/bin",  "/sbin",   "/Library/Apple",   "/private/var/vm", "/var/vm",
      "/private/etc",  "/etc",        "/dev",  "/cores",  "/private/var/db",  "/var/db"};
  return prefixes;
}

const std::set<std::string>& linuxExactSystemPaths() {
  static const std::set<std::string> paths{"/home", "/root",      "/media",   "/mnt",       "/opt",
                                           "/srv",  "/run/media", "/var/tmp", "/lost+found"};
  return paths;
}

const std::vector<std::string>& linuxSubtreePrefixes() {
  static const std::vector<std::string> prefixes{"/boot", "/proc", "/sys", "/run", "/lib*", "/var/lib", "/snap"};
  return prefixes;
}

const std::vector<std::string>& protectedHomeEntries() {
  static const std::vector<std::string> entries{
      "",
      "Library",
      "Library/Application Support",
      "Library/Caches",
      "Library/Preferences",
      "Library/Logs",
      "Library/Containers",
      "Library/Group Containers",
      "Library/Saved Application State",
      "Library/HTTPStorages",
      "Library/WebKit",
      "Library/LaunchAgents",
      "Library/Application Scripts",
      "Library/Cookies",
      "Library/Keychains",
      "Library/Mail",
      "Library/Safari",
      "Library/Mobile Documents",
      "Library/CloudStorage",
      "Desktop",
      "Documents",
      "Downloads",
      "Applications",
      ".Trash",
      // Linux: the XDG base folders and the default user folders themselves.
      ".config",
      ".local",
      ".local/share",
      ".cache",
      ".local/share/Trash",
      ".config/autostart",
      "Music",
      "Pictures",
      "Videos",
      "Public",
      "Templates",
  };
  return entries;
}

const std::vector<std::string>& protectedHomeSubtreeEntries() {
  static const std::vector<std::string> entries{"Library/Keychains", ".ssh", ".gnupg",
                                                ".local/share/keyrings", ".pki"};
  return entries;
}

PreparedHome prepareHome(std::string_view homeDirectory) {
  PreparedHome prepared;
  prepared.userHome = vorn::homeDirectory().native();
  const std::vector<std::string> forms = homeForms(homeDirectory);
  prepared.exactPaths = exactProtectedHomePaths(forms);
  prepared.subtrees = protectedHomeSubtreePrefixes(forms);
  return prepared;
}

PathSafetyResult validate(std::string_view url, std::string_view homeDirectory) {
  return validate(url, prepareHome(homeDirectory));
}

PathSafetyResult validate(std::string_view url, const PreparedHome& home) {
  if (!url.empty() && url.front() != '/') {
    return PathSafetyResult::blocked(vorn::vornText("Only local file URLs can be modified.",
                                                    "Yalnızca yerel dosya yolları üzerinde işlem yapılabilir."));
  }
  // A ".." is taken from the folder really reached, as the kernel takes it.
  // When that folder cannot be reached, the item cannot be either: the text
  // reading is judged for its reason, and refused in any case.
  const std::optional<std::string> physical = physicalItemPath(url, home.userHome);
  const std::vector<std::string> candidates =
      url.empty() ? std::vector<std::string>{""} : normalizedCandidatePaths(physical ? *physical : std::string(url));
  const auto mountPoints = MountTable::current().mountPoints();
  static const std::vector<std::string> noMountPoints;
  const std::shared_ptr<const AccountHomePlaces> accounts = accountHomePlaces();
  for (const std::string& candidate : candidates) {
    if (auto refusal = check(candidate, home.exactPaths, home.subtrees, mountPoints ? *mountPoints : noMountPoints,
                             *accounts)) {
      return std::move(*refusal);
    }
  }
  if (!physical) {
    return PathSafetyResult::blocked(vorn::vornText("The item's real location cannot be determined.",
                                                    "Öğenin gerçek konumu belirlenemiyor."));
  }
  if (!mountPoints) {
    // Without the table no volume root can be recognised: nothing is allowed.
    return PathSafetyResult::blocked(
        vorn::vornText("The list of mounted volumes cannot be read; nothing can be deleted until it can.",
                       "Bağlı disk birimlerinin listesi okunamıyor; okunabilene kadar hiçbir şey silinemez."));
  }
  return PathSafetyResult::allowed();
}

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    std::string_view homeDirectory) {
  return validateOpenedItem(judgedUrl, parent, prepareHome(homeDirectory));
}

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    const PreparedHome& home) {
  const std::optional<std::string> resolved = parent.resolvedItemPath();
  if (!resolved) {
    return PathSafetyResult::blocked(vorn::vornText("The item's real location cannot be determined.",
                                                    "Öğenin gerçek konumu belirlenemiyor."));
  }
  // The same path as judged names a folder without links on the way, whose
  // both forms the first look has covered.
  if (*resolved == normalize(judgedUrl)) {
    return PathSafetyResult::allowed();
  }
  return validate(*resolved, home);
}

bool isProtected(std::string_view url, std::string_view homeDirectory) {
  return !validate(url, homeDirectory).isAllowed();
}

void validateOrThrow(std::string_view url, std::string_view homeDirectory) {
  PathSafetyResult result = validate(url, homeDirectory);
  if (!result.isAllowed()) {
    throw PathSafetyError::protectedPath(std::string(url), result.reason());
  }
}

}  // namespace sorvik::SIPProtectedPathGuard
