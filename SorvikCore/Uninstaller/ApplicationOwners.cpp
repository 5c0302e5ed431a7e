/*
 * Gathers the applications that may own leftover data into one list, and answers separately
 * whether a system package uses a given name. The gathering step runs first and fills the list
 * from the catalogue or its search, then system bundles, Flatpak folders and desktop entries; it
 * also keeps the package database's root. The package question does not look at that list: it
 * loads the package index through a process-wide cache on first need and compares names and
 * install paths. One application can stand in the list several times, since the sources are
 * appended without merging.
 */
#include "SorvikCore/Uninstaller/ApplicationOwners.h"

#include "SorvikCore/Protection/PackageFileCheck.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/DesktopEntryPrograms.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <array>
#include <map>
#include <mutex>

namespace sorvik {
namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A folder that is missing gives an empty list, so callers can pass profile folders unchecked; the
// count of skipped entries is dropped.
std::vector<BulkDirectoryEntry> entriesOf(const std::string& folder) {
  int64_t skipped = 0;
  return exists(folder) ? BulkDirectoryReader::readEntries(folder, std::nullopt, skipped)
                        : std::vector<BulkDirectoryEntry>{};
}

// The package index of `root`, read once for the whole process and read
// again only when the database changes (the catalogue, every inspection
// and the Trash watcher ask the same database).
std::shared_ptr<const DebianPackageIndex> packageIndexOf(const std::string& root) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<PackageFileCheck>> checks;
  PackageFileCheck* check = nullptr;
  {
    // The lock covers only the map lookup and insertion. The pointer stays good after it is
    // released because entries are never erased and the check itself lives on the heap, so a
    // growing map does not move it.
    const std::lock_guard guard(lock);
    std::unique_ptr<PackageFileCheck>& held = checks[root];
    if (!held) {
      held = std::make_unique<PackageFileCheck>(root);
    }
    check = held.get();
  }
  return check->index();
}

// Where a package installs what is named after a program or its data, "%"
// standing for the name.
constexpr std::array<std::string_view, 15> packagePlaces{
    "/usr/bin/%",         "/usr/sbin/%",
    "/usr/games/%",       "/usr/libexec/%",
    "/usr/lib/%",         "/usr/share/%",
    "/etc/%",             "/opt/%",
    "/bin/%",             "/sbin/%",
    "/usr/share/applications/%.desktop",
    "/usr/share/metainfo/%.metainfo.xml",
    "/usr/share/metainfo/%.appdata.xml",
    "/usr/share/appdata/%.appdata.xml",
    "/usr/share/dbus-1/services/%.service",
};

// "libc6:amd64" becomes "libc6"; without a colon, find gives npos and substr keeps the whole name.
std::string_view withoutArchitecture(std::string_view package) { return package.substr(0, package.find(':')); }

}  // namespace

ApplicationOwners ApplicationOwners::gather(const AppLocationProfile& profile,
                                            const std::vector<InstalledAppInfo>* catalogue) {
  ApplicationOwners owners;
  owners.packageRoot_ = profile.packageDatabaseRoot;
  std::vector<KnownApplication>& known = owners.applications_;
  if (catalogue != nullptr) {
    for (const InstalledAppInfo& app : *catalogue) {
      known.push_back({app.bundleIdentifier, app.name, app.url});
    }
  } else {
    for (const InstalledAppCatalogScanner::Candidate& candidate :
         InstalledAppCatalogScanner(profile, 1).findCandidates()) {
      std::optional<AppBundleBasics> identity = candidate.identity;
      // The search may already have learnt the identity from a desktop entry; otherwise it is read
      // from the application. A candidate that yields neither is left out here, though a Flatpak
      // one is still added by its folder name below.
      if (!identity) {
        identity = ApplicationIdentity::read(candidate.url, candidate.kind).basics;
      }
      if (identity) {
        known.push_back({identity->bundleIdentifier, identity->name, candidate.url});
      }
    }
  }
  for (const std::string& folder : profile.systemApplicationFolders) {
    for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
      if (entry.name.ends_with(".app")) {
        if (const auto basics = InstalledAppCatalogScanner::readBundleBasicsStatic(entry.url)) {
          known.push_back({basics->bundleIdentifier, basics->name, entry.url});
        }
      }
    }
  }
  // Every installed Flatpak owns its data, whether its metadata could be
  // read or not.
  for (const std::string& folder : profile.flatpakApplicationFolders) {
    for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
      if (entry.isDirectory && !entry.name.starts_with('.')) {
        // The folder's name serves as the identifier and the name stays empty, since no metadata
        // is opened here.
        known.push_back({entry.name, {}, vorn::standardizedPath(entry.url)});
      }
    }
  }
  // Applications of the system's packages, of the Flatpak installations and
  // the user's own are known by their desktop entries: the file's name is
  // the application's identifier.
  std::vector<std::pair<std::string, bool>> entryFolders;  // with whether the user's own
  for (const std::string& folder : profile.systemDesktopEntryFolders) {
    entryFolders.emplace_back(folder, false);
  }
  for (const std::string& folder : profile.desktopEntryFolders) {
    entryFolders.emplace_back(folder, true);
  }
  for (const auto& [folder, usersOwn] : entryFolders) {
    for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
      constexpr std::string_view suffix = ".desktop";
      // The size test rejects a file called just ".desktop", which would otherwise give an empty
      // identifier.
      if (entry.isDirectory || entry.name.size() <= suffix.size() || !entry.name.ends_with(suffix)) {
        continue;
      }
      KnownApplication application{entry.name.substr(0, entry.name.size() - suffix.size()), {},
                                   vorn::standardizedPath(entry.url)};
      application.usersOwnEntry = usersOwn;
      // An entry that cannot be read or parsed is still recorded by its file name, with an empty
      // name and programGone left false, so it goes on counting as an owner.
      if (const auto text = QuietFileReader::readSmallFile(entry.url, vorn::DesktopEntry::largestFileBytes)) {
        if (const auto parsed = DesktopEntry::parse(*text)) {
          application.name = std::string(vorn::unicode::trimmingWhitespace(parsed->name));
          // The system's entries are its packages' business: one is taken
          // for gone only when the program it names by its path is.
          const std::optional<std::string> program = parsed->program();
          // For a system entry, "/usr/bin/tool" with no such file counts as gone, while a bare
          // "tool" is never judged, as no search path is consulted here.
          application.programGone = usersOwn ? DesktopEntryPrograms::startsNothing(*parsed, profile)
                                             : program && program->starts_with('/') && !exists(*program);
        }
      }
      known.push_back(std::move(application));
    }
  }
  return owners;
}

std::optional<std::string> ApplicationOwners::packageUsing(std::string_view entryName) const {
  // Hidden names and names with a slash are refused before the database is loaded; a slash would
  // let the name reach outside the places it is put into.
  if (packageRoot_.empty() || entryName.empty() || entryName.front() == '.' ||
      entryName.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  // The index is kept for the life of this object, so later questions see the same packages. This
  // write inside a const method has no lock, hence one object per thread.
  if (!packages_) {
    packages_ = packageIndexOf(packageRoot_);
  }
  // The listed spelling is tried first and the lower-cased one only if it differs: "GIMP" is
  // looked up as "GIMP", then "gimp".
  std::vector<std::string> spellings{std::string(entryName)};
  if (std::string lowered = vorn::unicode::lowercased(entryName); lowered != spellings.front()) {
    spellings.push_back(std::move(lowered));
  }
  for (const std::string& name : spellings) {
    for (const std::string& package : packages_->packageNames()) {
      const std::string_view plain = withoutArchitecture(package);
      // For "dconf", the package "dconf-cli" matches (9 characters, more than 6, with '-' at index
      // 5), but "dconfig" does not. The size test also keeps that index in range.
      if (plain == name || (plain.size() > name.size() + 1 && plain.starts_with(name) && plain[name.size()] == '-')) {
        return std::string(plain);
      }
    }
    for (const std::string_view place : packagePlaces) {
      std::string path(place);
      path.replace(path.find('%'), 1, name);
      // When several packages own the path, the first one listed is the answer.
      if (const std::vector<DebianPackageIndex::Owner> found = packages_->owners(path); !found.empty()) {
        return std::string(withoutArchitecture(found.front().package));
      }
    }
  }
  return std::nullopt;
}

}  // namespace sorvik
