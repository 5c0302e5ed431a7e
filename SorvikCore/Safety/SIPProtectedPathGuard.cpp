#include "SorvikCore/Safety/SIPProtectedPathGuard.h"

#include "SorvikCore/Platform/AccountHomeTable.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Platform/PhysicalItemPath.h"
#include "SorvikCore/Safety/PathSafetyError.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace sorvik::SIPProtectedPathGuard {
namespace {

constexpr std::string_view volumesPrefix = "/Volumes/";
constexpr std::string_view removableMediaPrefix = "/run/media/";
// The name the application's own folders are kept under.
constexpr std::string_view applicationOwnName = "Sorvik";

std::string normalize(std::string_view path) { return vorn::standardizedPath(path); }

// The given form first, then the resolved form when it differs.
std::vector<std::string> normalizedCandidatePaths(std::string_view path) {
  std::vector<std::string> candidates{normalize(path)};
  std::string resolved = vorn::realPathOfExistingPart(candidates.front());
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
    // The user folders themselves at their default names, also where
    // user-dirs.dirs moved them (below): a renamed folder's old name may
    // still hold the user's files.
    for (const vorn::XdgUserDirectory kind : vorn::allXdgUserDirectories) {
      paths.insert(joined(home, std::string(vorn::defaultUserDirectoryName(kind))));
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

// The application's own places as the environment names them now, each in
// both forms: every folder and file the application and its kit keep
// (vorn::allOwnFolders), with what they hold; the suite's folders that
// hold them, themselves (a sibling application's own folder inside them is
// that application's).
void addApplicationOwnPlaces(PreparedGuard& guard) {
  for (const vorn::OwnFolder folder : vorn::allOwnFolders) {
    const std::filesystem::path place = vorn::ownFolderPath(folder, applicationOwnName);
    if (!place.is_absolute()) {
      continue;  // an account folder named by a relative path is no place of the guard's
    }
    for (std::string& form : normalizedCandidatePaths(place.native())) {
      if (vorn::ownsContents(folder)) {
        guard.ownSubtrees.push_back(std::move(form));
      } else {
        guard.ownExactPaths.insert(std::move(form));
      }
    }
  }
}

// Whether the candidate is one of the folders of this user's Trash on a
// volume (FreedesktopTrash::trashOwner), its "files" or "info", or the
// ".Trash" at a volume's top that holds every user's. Losing one of these
// breaks every receipt of that volume; what lies inside "files" stays
// deletable.
bool isVolumeTrashFolder(const std::string& candidate, const std::vector<std::string>& mountPoints) {
  const std::string_view name = vorn::lastPathComponent(candidate);
  if (name == ".Trash") {
    const std::string_view top = vorn::deletingLastPathComponent(candidate);
    return std::find(mountPoints.begin(), mountPoints.end(), top) != mountPoints.end();
  }
  const std::string_view root =
      name == "files" || name == "info" ? vorn::deletingLastPathComponent(candidate) : std::string_view(candidate);
  return FreedesktopTrash::volumeTrashPlace(root) && FreedesktopTrash::trashOwner(root, {}) == ::getuid();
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

PathSafetyResult unknownPlaceRefusal() {
  return PathSafetyResult::blocked(
      vorn::vornText("The item's real location cannot be determined.", "Öğenin gerçek konumu belirlenemiyor."));
}

PathSafetyResult unplacedLayersRefusal() {
  return PathSafetyResult::blocked(
      vorn::vornText("The item lies on an overlay whose layers cannot be located, so its real location is unknown.",
                     "Öğe, katmanlarının yeri bulunamayan bir bindirme (overlay) biriminde; gerçek konumu bilinmiyor."));
}

PathSafetyResult applicationOwnRefusal() {
  return PathSafetyResult::blocked(
      vorn::vornText("This holds Sorvik's own settings, lists or history; only Sorvik itself changes it.",
                     "Bu, Sorvik'in kendi ayarlarını, listelerini veya geçmişini tutar; onu yalnızca Sorvik "
                     "değiştirir."));
}

PathSafetyResult homeFolderRefusal() {
  return PathSafetyResult::blocked(vorn::vornText("User home or one of its core folders cannot be deleted.",
                                                  "Kullanıcı ana dizini veya temel klasörlerinden biri silinemez."));
}

PathSafetyResult rootRefusal() {
  return PathSafetyResult::blocked(vorn::vornText("Root filesystem '/' is permanently protected.",
                                                  "Kök dosya sistemi '/' kalıcı olarak korunmaktadır."));
}

PathSafetyResult systemFolderRefusal() {
  return PathSafetyResult::blocked(
      vorn::vornText("Critical system root directory cannot be deleted.", "Kritik sistem kök klasörü silinemez."));
}

PathSafetyResult credentialsRefusal() {
  return PathSafetyResult::blocked(vorn::vornText("Sensitive credential/keychain directory is permanently protected.",
                                                  "Hassas kimlik/anahtar zinciri klasörü kalıcı olarak korunmaktadır."));
}

PathSafetyResult systemSubtreeRefusal(const std::string& prefix) {
  return PathSafetyResult::blocked(vorn::vornText("System protected path '" + prefix + "' is blocked.",
                                                  "Sistem korumalı '" + prefix + "' yolu engellendi."));
}

PathSafetyResult homesHolderRefusal() {
  return PathSafetyResult::blocked(vorn::vornText(
      "This item lies directly in a folder of user homes and may be another user's home; it cannot be deleted "
      "as a whole.",
      "Bu öğe doğrudan kullanıcı ana dizinlerinin bulunduğu bir klasörde ve başka bir kullanıcının ana dizini "
      "olabilir; bütün olarak silinemez."));
}

PathSafetyResult refusalFor(const ProtectedPlace& place) {
  switch (place.kind) {
    case ProtectedPlaceKind::root:
      return rootRefusal();
    case ProtectedPlaceKind::systemFolder:
      return systemFolderRefusal();
    case ProtectedPlaceKind::homeFolder:
      return homeFolderRefusal();
    case ProtectedPlaceKind::credentials:
      return credentialsRefusal();
    case ProtectedPlaceKind::systemSubtree:
      return systemSubtreeRefusal(place.subtree);
    case ProtectedPlaceKind::applicationOwn:
      return applicationOwnRefusal();
  }
  return homeFolderRefusal();
}

std::optional<PathSafetyResult> check(const std::string& candidate, const PreparedGuard& guard,
                                      const std::vector<std::string>& mountPoints,
                                      const AccountHomePlaces& accounts) {
  if (candidate.empty() || candidate == "/") {
    return rootRefusal();
  }
  if (blockedExactSystemPaths().contains(candidate) || linuxExactSystemPaths().contains(candidate)) {
    return systemFolderRefusal();
  }
  if (guard.exactPaths.contains(candidate) || isVolumeTrashFolder(candidate, mountPoints)) {
    return homeFolderRefusal();
  }
  for (const std::string& subtree : guard.subtrees) {
    if (vorn::pathLiesUnder(candidate, subtree)) {
      return credentialsRefusal();
    }
  }
  if (guard.ownExactPaths.contains(candidate) ||
      std::any_of(guard.ownSubtrees.begin(), guard.ownSubtrees.end(),
                  [&](const std::string& subtree) { return vorn::pathLiesUnder(candidate, subtree); })) {
    return applicationOwnRefusal();
  }
  if (isVolumeRootOfOtherSystem(candidate) ||
      std::find(mountPoints.begin(), mountPoints.end(), candidate) != mountPoints.end()) {
    return PathSafetyResult::blocked(
        vorn::vornText("Mounted volume root cannot be deleted.", "Bağlı disk biriminin kökü silinemez."));
  }
  if (const auto prefix = protectingSubtree(candidate)) {
    return systemSubtreeRefusal(*prefix);
  }
  if (accounts.homes.contains(candidate) || accounts.ancestors.contains(candidate)) {
    return homeFolderRefusal();
  }
  // A folder beside the homes that no account names (a removed account's, or
  // one of a directory service's users) may still be someone's home; what
  // lies inside it is a matter of the other rules.
  if (accounts.holders.contains(vorn::deletingLastPathComponent(candidate))) {
    return homesHolderRefusal();
  }
  return std::nullopt;
}

// The same places met by identity, wherever the item's path leads: the item
// is one of the refused places, lies right inside a folder of homes, or lies
// inside a protected subtree (on that subtree's own volume, where the
// subtree asks for that). The folders that hold a bind mount's folder on its
// own file system count as the item's folders as well.
std::optional<PathSafetyResult> checkPlaces(const ItemPlaces& item, const PreparedGuard& guard) {
  const std::vector<ItemPlaces::Place>& places = item.places;
  if (item.outsideOwnView) {
    return unknownPlaceRefusal();
  }
  if (item.layersUnknown) {
    return unplacedLayersRefusal();
  }
  // The item itself, and the item as a layer of an overlay holds it.
  for (size_t index = 0; index < places.size(); ++index) {
    if ((index == 0 && item.itemExists) || places[index].isItemInLayer) {
      if (const auto found = guard.exactPlaces.find(places[index].identity); found != guard.exactPlaces.end()) {
        return refusalFor(found->second);
      }
    }
  }
  if (item.itemExists && !places.empty()) {
    for (const ItemPlaces::Place& place : places) {
      if (place.holdsItem && guard.homeHolders.contains(place.identity)) {
        return homesHolderRefusal();
      }
    }
  }
  for (const ItemPlaces::Place& place : places) {
    // Where the item's folder is missing, a volume may yet be mounted on the
    // way to it: what a subtree of its own volume holds is left to the paths.
    const bool onAnotherVolume = !item.reachesItemFolder || place.pastAMountRoot;
    if (const auto found = guard.subtreePlaces.find(place.identity);
        found != guard.subtreePlaces.end() && !(found->second.ownVolumeOnly && onAnotherVolume)) {
      return refusalFor(found->second);
    }
  }
  return std::nullopt;
}

// Every top-level folder whose name begins with "lib".
std::vector<std::string> topLevelLibraryFolders() {
  std::vector<std::string> folders;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/", error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with("lib")) {
      folders.push_back("/" + name);
    }
  }
  return folders;
}

// The identities of the protected places that exist now. The first kind
// given to a place stands (the order of the path checks).
void addProtectedPlaces(PreparedGuard& guard, const AccountHomePlaces& accounts) {
  const auto add = [](std::map<PlaceIdentity, ProtectedPlace>& places, const std::string& path,
                      ProtectedPlace place) {
    if (const std::optional<PlaceIdentity> identity = placeIdentity(path)) {
      places.emplace(*identity, std::move(place));
    }
  };
  add(guard.exactPlaces, "/", {ProtectedPlaceKind::root});
  for (const std::set<std::string>* table : {&blockedExactSystemPaths(), &linuxExactSystemPaths()}) {
    for (const std::string& path : *table) {
      add(guard.exactPlaces, path, {ProtectedPlaceKind::systemFolder});
    }
  }
  for (const std::set<std::string, std::less<>>* table : {&accounts.homes, &accounts.ancestors}) {
    for (const std::string& path : *table) {
      add(guard.exactPlaces, path, {ProtectedPlaceKind::homeFolder});
    }
  }
  for (const std::string& path : guard.exactPaths) {
    add(guard.exactPlaces, path, {ProtectedPlaceKind::homeFolder});
  }
  for (const std::string& path : guard.subtrees) {
    add(guard.subtreePlaces, path, {ProtectedPlaceKind::credentials});
  }
  for (const std::string& path : guard.ownExactPaths) {
    add(guard.exactPlaces, path, {ProtectedPlaceKind::applicationOwn});
  }
  for (const std::string& path : guard.ownSubtrees) {
    add(guard.subtreePlaces, path, {ProtectedPlaceKind::applicationOwn});
  }
  for (const std::string& prefix : blockedSubtreePrefixes()) {
    add(guard.subtreePlaces, prefix, {ProtectedPlaceKind::systemSubtree, prefix});
  }
  for (const std::string& prefix : linuxSubtreePrefixes()) {
    if (prefix == "/lib*") {
      for (const std::string& folder : topLevelLibraryFolders()) {
        add(guard.subtreePlaces, folder, {ProtectedPlaceKind::systemSubtree, folder});
      }
    } else {
      // What is mounted below /run (removable media) is not /run's.
      add(guard.subtreePlaces, prefix, {ProtectedPlaceKind::systemSubtree, prefix, prefix == "/run"});
    }
  }
  for (const std::string& holder : accounts.holders) {
    if (const std::optional<PlaceIdentity> identity = placeIdentity(holder)) {
      guard.homeHolders.insert(*identity);
    }
  }
}

// The checks by path: every candidate form, then the conditions without
// which nothing is allowed.
std::optional<PathSafetyResult> checkPath(const std::optional<std::string>& physical,
                                          const std::vector<std::string>& candidates, const PreparedGuard& guard) {
  const auto mountPoints = MountTable::current().mountPoints();
  static const std::vector<std::string> noMountPoints;
  const std::shared_ptr<const AccountHomePlaces> accounts = accountHomePlaces();
  for (const std::string& candidate : candidates) {
    if (auto refusal = check(candidate, guard, mountPoints ? *mountPoints : noMountPoints, *accounts)) {
      return refusal;
    }
  }
  if (!physical) {
    return unknownPlaceRefusal();
  }
  if (!mountPoints) {
    // Without the table no volume root can be recognised: nothing is allowed.
    return PathSafetyResult::blocked(
        vorn::vornText("The list of mounted volumes cannot be read; nothing can be deleted until it can.",
                       "Bağlı disk birimlerinin listesi okunamıyor; okunabilene kadar hiçbir şey silinemez."));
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
      // Linux: the XDG base folders themselves (the user folders are
      // added where the user's folders are looked up).
      ".config",
      ".local",
      ".local/share",
      ".cache",
      ".local/share/Trash",
      ".config/autostart",
  };
  return entries;
}

const std::vector<std::string>& protectedHomeSubtreeEntries() {
  static const std::vector<std::string> entries{"Library/Keychains", ".ssh", ".gnupg",
                                                ".local/share/keyrings", ".pki"};
  return entries;
}

PreparedGuard prepare(std::string_view homeDirectory) {
  PreparedGuard guard;
  guard.userHome = vorn::homeDirectory().native();
  const std::vector<std::string> forms = homeForms(homeDirectory);
  guard.exactPaths = exactProtectedHomePaths(forms);
  guard.subtrees = protectedHomeSubtreePrefixes(forms);
  addApplicationOwnPlaces(guard);
  addProtectedPlaces(guard, *accountHomePlaces());
  return guard;
}

PathSafetyResult validate(std::string_view url, std::string_view homeDirectory) {
  return validate(url, prepare(homeDirectory));
}

namespace {

// The item's path as the kernel reaches it (a ".." taken from the folder
// really reached), nothing when that folder cannot be reached; and the forms
// the path checks judge.
struct JudgedPath {
  std::optional<std::string> physical;
  std::vector<std::string> candidates;
};

JudgedPath judgedPath(std::string_view url, const PreparedGuard& guard) {
  JudgedPath judged{physicalItemPath(url, guard.userHome), {}};
  // When that folder cannot be reached, the item cannot be either: the text
  // reading is judged for its reason, and refused in any case.
  judged.candidates = url.empty() ? std::vector<std::string>{""}
                                  : normalizedCandidatePaths(judged.physical ? *judged.physical : std::string(url));
  return judged;
}

PathSafetyResult notLocalRefusal() {
  return PathSafetyResult::blocked(vorn::vornText("Only local file URLs can be modified.",
                                                  "Yalnızca yerel dosya yolları üzerinde işlem yapılabilir."));
}

}  // namespace

PathSafetyResult validate(std::string_view url, const PreparedGuard& guard) {
  if (!url.empty() && url.front() != '/') {
    return notLocalRefusal();
  }
  const JudgedPath judged = judgedPath(url, guard);
  if (auto refusal = checkPath(judged.physical, judged.candidates, guard)) {
    return std::move(*refusal);
  }
  if (auto refusal = checkPlaces(ItemPlaces::of(judged.candidates.front()), guard)) {
    return std::move(*refusal);
  }
  return PathSafetyResult::allowed();
}

PathSafetyResult validate(std::string_view url, const ItemPlaces& places, const PreparedGuard& guard) {
  if (!url.empty() && url.front() != '/') {
    return notLocalRefusal();
  }
  const JudgedPath judged = judgedPath(url, guard);
  if (auto refusal = checkPath(judged.physical, judged.candidates, guard)) {
    return std::move(*refusal);
  }
  if (auto refusal = checkPlaces(places, guard)) {
    return std::move(*refusal);
  }
  return PathSafetyResult::allowed();
}

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    std::string_view homeDirectory) {
  return validateOpenedItem(judgedUrl, parent, prepare(homeDirectory));
}

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    const PreparedGuard& guard) {
  // The places are those reached through the folder opened, whatever its
  // path: the item is acted on through it.
  return validateOpenedItem(judgedUrl, parent, ItemPlaces::of(parent.descriptor(), parent.name()), guard);
}

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    const ItemPlaces& places, const PreparedGuard& guard) {
  return validateOpenedItem(judgedUrl, parent.resolvedItemPath(), places, guard);
}

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const std::optional<std::string>& resolved,
                                    const ItemPlaces& places, const PreparedGuard& guard) {
  if (!resolved) {
    return unknownPlaceRefusal();
  }
  // The same path as judged names a folder without links on the way, whose
  // both forms the first look has covered.
  if (*resolved == normalize(judgedUrl)) {
    if (auto refusal = checkPlaces(places, guard)) {
      return std::move(*refusal);
    }
    return PathSafetyResult::allowed();
  }
  return validate(*resolved, places, guard);
}

PathSafetyResult validateItemOfOpenedFolder(std::string_view url, const std::optional<std::string>& resolvedItem,
                                            bool itemIsLink, const ItemPlaces& places, const PreparedGuard& guard) {
  if (!url.empty() && url.front() != '/') {
    return notLocalRefusal();
  }
  // The path as given, taken as the kernel takes its ".."; where the item
  // really lies is learnt through its folder, not by resolving the path.
  const std::optional<std::string> physical = physicalItemPath(url, guard.userHome);
  std::vector<std::string> candidates{url.empty() ? std::string() : normalize(physical ? *physical : std::string(url))};
  const auto addCandidate = [&](std::string candidate) {
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) {
      candidates.push_back(std::move(candidate));
    }
  };
  if (resolvedItem) {
    addCandidate(*resolvedItem);
    if (itemIsLink) {
      addCandidate(vorn::realPathOfExistingPart(*resolvedItem));
    }
  }
  if (auto refusal = checkPath(physical, candidates, guard)) {
    return std::move(*refusal);
  }
  if (!resolvedItem) {
    return unknownPlaceRefusal();
  }
  if (auto refusal = checkPlaces(places, guard)) {
    return std::move(*refusal);
  }
  return PathSafetyResult::allowed();
}

std::optional<PathSafetyResult> refusalOfUnopenedFolder(int error) {
  if (error == ELOOP) {
    return unknownPlaceRefusal();
  }
  return std::nullopt;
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
