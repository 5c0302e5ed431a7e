// The catalogue's search for applications (InstalledAppCatalogScanner::
// findCandidates): bundles two levels deep, Flatpak application folders,
// AppImages and the programs the user's desktop entries start.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/DesktopEntryPrograms.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <map>

namespace sorvik {
namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Only ASCII letters are folded, so "Tool.APP" counts as a bundle too.
bool isBundleName(std::string_view name) { return vorn::ascii::lowercased(name).ends_with(".app"); }

std::vector<BulkDirectoryEntry> entriesOf(const std::string& folder) {
  int64_t skipped = 0;
  return BulkDirectoryReader::readEntries(folder, std::nullopt, skipped);
}

// Collects candidates in the order they are found, one for each standardised path. The finders all
// go through offer(), which merges repeats, so the order in which they run decides which kind a
// path keeps.
class Search {
 public:
  explicit Search(const AppLocationProfile& profile) : profile_(profile) {}

  void offer(const std::string& url, InstalledAppKind kind, std::optional<AppBundleBasics> identity = std::nullopt,
             std::string program = {}, std::string desktopEntry = {}) {
    std::string path = vorn::standardizedPath(url);
    if (const auto known = positions_.find(path); known != positions_.end()) {
      // A desktop entry naming an AppImage found already tells who it is.
      InstalledAppCatalogScanner::Candidate& candidate = candidates_[known->second];
      // The first offer settles a path's kind. A later one of another kind is dropped whole, its
      // desktop entry included; one of the same kind only fills in a missing identity and adds its
      // entry, leaving the program as it was.
      if (candidate.kind == kind) {
        if (!candidate.identity && identity) {
          candidate.identity = std::move(identity);
        }
        if (!desktopEntry.empty()) {
          candidate.desktopEntries.push_back(std::move(desktopEntry));
        }
      }
      return;
    }
    // The home folder itself does not count as lying in it; only what is below it does.
    const bool inUserFolder = vorn::pathLiesUnder(path, profile_.homeDirectory) && path != profile_.homeDirectory;
    // The size before the push is the index the new candidate will get. This must come before the
    // path is moved into the candidate, or the key would be lost.
    positions_.emplace(path, candidates_.size());
    std::vector<std::string> entries;
    if (!desktopEntry.empty()) {
      entries.push_back(std::move(desktopEntry));
    }
    candidates_.push_back(
        {std::move(path), inUserFolder, kind, std::move(identity), std::move(program), std::move(entries)});
  }

  void findBundles() {
    for (const std::string& folder : profile_.applicationDirectories) {
      if (!exists(folder)) {
        continue;
      }
      for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
        // Symbolic links are passed over at both levels, so the search does not follow them out of
        // the folder.
        if (!entry.isDirectory || entry.isSymbolicLink) {
          continue;
        }
        if (isBundleName(entry.name)) {
          offer(entry.url, InstalledAppKind::appBundle);
          continue;
        }
        // A plain folder is opened one level down: "Vendor/Tool.app" is found,
        // "Vendor/Suite/Tool.app" is not. A bundle never gets here, so bundles nested in it are
        // not listed.
        for (const BulkDirectoryEntry& child : entriesOf(entry.url)) {
          if (child.isDirectory && !child.isSymbolicLink && isBundleName(child.name)) {
            offer(child.url, InstalledAppKind::appBundle);
          }
        }
      }
    }
  }

  void findFlatpaks() {
    for (const std::string& folder : profile_.flatpakApplicationFolders) {
      if (!exists(folder)) {
        continue;
      }
      for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
        if (entry.isDirectory && !entry.isSymbolicLink && !entry.name.starts_with('.')) {
          offer(entry.url, InstalledAppKind::flatpak);
        }
      }
    }
  }

  void findAppImages() {
    for (const std::string& folder : profile_.appImageFolders) {
      if (!exists(folder)) {
        continue;
      }
      for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
        if (entry.isRegularFile && AppImageName::isAppImageFileName(entry.name)) {
          offer(entry.url, InstalledAppKind::appImage);
        }
      }
    }
  }

  void findDesktopEntryPrograms() {
    for (DesktopEntryProgram& found : DesktopEntryPrograms::find(profile_)) {
      if (found.isAppImage) {
        // An AppImage is offered under its own file path, so it meets the candidate the folder
        // search made and adds to it. Other programs go under their application path, where
        // several entries for one application come together.
        offer(found.program, InstalledAppKind::appImage, std::move(found.identity), {}, std::move(found.entryPath));
      } else {
        offer(found.applicationPath, InstalledAppKind::desktopEntry, std::move(found.identity),
              std::move(found.program), std::move(found.entryPath));
      }
    }
  }

  // Empties the list while the recorded positions remain, so nothing may be offered afterwards.
  std::vector<InstalledAppCatalogScanner::Candidate> take() { return std::move(candidates_); }

 private:
  // Held by reference: the profile must outlive the search.
  const AppLocationProfile& profile_;
  std::vector<InstalledAppCatalogScanner::Candidate> candidates_;
  // Holds indexes rather than pointers, because the vector may move its elements as it grows.
  std::map<std::string, size_t> positions_;
};

}  // namespace

std::vector<InstalledAppCatalogScanner::Candidate> InstalledAppCatalogScanner::findCandidates() const {
  // Desktop entries come last so that bundles, Flatpaks and AppImages found in their folders keep
  // their kind, and an entry naming such an AppImage only adds what it knows.
  Search search(profile);
  search.findBundles();
  search.findFlatpaks();
  search.findAppImages();
  search.findDesktopEntryPrograms();
  return search.take();
}

}  // namespace sorvik
