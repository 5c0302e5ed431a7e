// The catalogue's search for applications (InstalledAppCatalogScanner::
// findCandidates): bundles two levels deep, Flatpak application folders,
// AppImages and the programs the user's desktop entries start.

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

namespace sorvik {
namespace {

constexpr std::string_view desktopSuffix = ".desktop";

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool isBundleName(std::string_view name) { return vorn::ascii::lowercased(name).ends_with(".app"); }

std::vector<BulkDirectoryEntry> entriesOf(const std::string& folder) {
  int64_t skipped = 0;
  return BulkDirectoryReader::readEntries(folder, std::nullopt, skipped);
}

class Search {
 public:
  explicit Search(const AppLocationProfile& profile) : profile_(profile) {
    char resolved[PATH_MAX];
    resolvedHome_ = ::realpath(profile.homeDirectory.c_str(), resolved) != nullptr ? std::string(resolved)
                                                                                   : profile.homeDirectory;
    // The desktop entries lie in "<data home>/applications"; the Trash
    // beside them.
    homeTrash_ = profile.desktopEntryFolders.empty()
                     ? vorn::appendingPathComponent(profile.homeDirectory, ".local/share/Trash")
                     : vorn::appendingPathComponent(
                           vorn::deletingLastPathComponent(profile.desktopEntryFolders.front()), "Trash");
  }

  void offer(const std::string& url, InstalledAppKind kind, std::optional<AppBundleBasics> identity = std::nullopt,
             std::string program = {}) {
    std::string path = vorn::standardizedPath(url);
    if (const auto known = positions_.find(path); known != positions_.end()) {
      // A desktop entry naming an AppImage found already tells who it is.
      InstalledAppCatalogScanner::Candidate& candidate = candidates_[known->second];
      if (!candidate.identity && identity && candidate.kind == kind) {
        candidate.identity = std::move(identity);
      }
      return;
    }
    const bool inUserFolder = vorn::pathLiesUnder(path, profile_.homeDirectory) && path != profile_.homeDirectory;
    positions_.emplace(path, candidates_.size());
    candidates_.push_back({std::move(path), inUserFolder, kind, std::move(identity), std::move(program)});
  }

  void findBundles() {
    for (const std::string& folder : profile_.applicationDirectories) {
      if (!exists(folder)) {
        continue;
      }
      for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
        if (!entry.isDirectory || entry.isSymbolicLink) {
          continue;
        }
        if (isBundleName(entry.name)) {
          offer(entry.url, InstalledAppKind::appBundle);
          continue;
        }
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
    for (const std::string& folder : profile_.desktopEntryFolders) {
      if (!exists(folder)) {
        continue;
      }
      for (const BulkDirectoryEntry& entry : entriesOf(folder)) {
        if (entry.isRegularFile && entry.name.size() > desktopSuffix.size() && entry.name.ends_with(desktopSuffix)) {
          offerProgramOf(entry);
        }
      }
    }
  }

  std::vector<InstalledAppCatalogScanner::Candidate> take() { return std::move(candidates_); }

 private:
  void offerProgramOf(const BulkDirectoryEntry& file) {
    const std::optional<std::string> text = QuietFileReader::readSmallFile(file.url, 1 << 20);
    const std::optional<DesktopEntry> entry = text ? DesktopEntry::parse(*text) : std::nullopt;
    if (!entry || !entry->isShownApplication()) {
      return;
    }
    const std::optional<std::string> program = entry->program();
    if (!program || !program->starts_with('/')) {
      return;
    }
    char resolved[PATH_MAX];
    struct stat info {};
    if (::realpath(program->c_str(), resolved) == nullptr || ::stat(resolved, &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      return;
    }
    // Programs outside the home folder belong to the system's packages.
    const std::string_view inResolvedHome = resolved;
    if (inResolvedHome == resolvedHome_ || !vorn::pathLiesUnder(inResolvedHome, resolvedHome_)) {
      return;
    }
    // Named from the home folder as the profile names it.
    const std::string real = vorn::standardizedPath(
        resolvedHome_ == "/" ? profile_.homeDirectory + std::string(inResolvedHome)
                             : profile_.homeDirectory + std::string(inResolvedHome.substr(resolvedHome_.size())));
    // Flatpak's own launchers are its applications' business, and a
    // program in the Trash is no longer installed.
    for (const std::string& applications : profile_.flatpakApplicationFolders) {
      if (vorn::pathLiesUnder(real, vorn::deletingLastPathComponent(applications))) {
        return;
      }
    }
    if (FreedesktopTrash::liesInsideATrash(real, homeTrash_)) {
      return;
    }
    const std::string_view fileStem =
        std::string_view(file.name).substr(0, file.name.size() - desktopSuffix.size());
    std::string name(vorn::unicode::trimmingWhitespace(entry->name));
    if (name.empty()) {
      name = std::string(vorn::lastPathComponent(real));
    }
    AppBundleBasics identity{std::move(name), std::string(fileStem), entry->appImageVersion.value_or("—")};
    if (AppImageName::isAppImageFileName(vorn::lastPathComponent(real))) {
      offer(real, InstalledAppKind::appImage, std::move(identity));
    } else {
      offer(applicationFolderOf(real), InstalledAppKind::desktopEntry, std::move(identity), real);
    }
  }

  // The folder that holds a program ("~/opt/tool" for "~/opt/tool/bin/run"),
  // or the program alone when that folder is shared by other programs or
  // is one of the home's own folders.
  std::string applicationFolderOf(const std::string& program) const {
    std::string folder(vorn::deletingLastPathComponent(program));
    if (vorn::lastPathComponent(folder) == "bin") {
      folder = std::string(vorn::deletingLastPathComponent(folder));
    }
    const std::string& home = profile_.homeDirectory;
    const std::vector<std::string> shared{vorn::appendingPathComponent(home, "bin"),
                                          vorn::appendingPathComponent(home, ".local"),
                                          vorn::appendingPathComponent(home, ".local/bin"),
                                          vorn::appendingPathComponent(home, "Applications")};
    const bool sharedFolder = std::find(shared.begin(), shared.end(), folder) != shared.end() ||
                              std::find(profile_.appImageFolders.begin(), profile_.appImageFolders.end(), folder) !=
                                  profile_.appImageFolders.end();
    if (folder == home || !vorn::pathLiesUnder(folder, home) || sharedFolder ||
        !SIPProtectedPathGuard::validate(folder, home).isAllowed()) {
      return program;
    }
    return folder;
  }

  const AppLocationProfile& profile_;
  std::string resolvedHome_;
  std::string homeTrash_;
  std::vector<InstalledAppCatalogScanner::Candidate> candidates_;
  std::map<std::string, size_t> positions_;
};

}  // namespace

std::vector<InstalledAppCatalogScanner::Candidate> InstalledAppCatalogScanner::findCandidates() const {
  Search search(profile);
  search.findBundles();
  search.findFlatpaks();
  search.findAppImages();
  search.findDesktopEntryPrograms();
  return search.take();
}

}  // namespace sorvik
