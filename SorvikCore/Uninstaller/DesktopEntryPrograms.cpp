#include "SorvikCore/Uninstaller/DesktopEntryPrograms.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace sorvik::DesktopEntryPrograms {
namespace {

constexpr std::string_view desktopSuffix = ".desktop";

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool isAsciiAlphanumeric(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9');
}

// Blanks, dots, dashes and the like; letters of other scripts are kept.
bool isSeparator(char character) {
  return static_cast<unsigned char>(character) < 0x80 && !isAsciiAlphanumeric(character);
}

// The file name without its last extension ("idea" for "idea.sh").
std::string_view fileStem(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Whether "bin" holds an executable file other than `program`: then it is
// a toolchain's or a user's collection of programs.
bool holdsOtherPrograms(const std::string& bin, std::string_view program) {
  int64_t skipped = 0;
  for (const BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(bin, std::nullopt, skipped)) {
    if (entry.name == program || entry.isDirectory) {
      continue;
    }
    struct stat info {};
    if (::stat(entry.url.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0) {
      return true;
    }
  }
  return false;
}

class Finder {
 public:
  explicit Finder(const AppLocationProfile& profile) : profile_(profile) {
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

  std::vector<DesktopEntryProgram> findAll() const {
    std::vector<DesktopEntryProgram> programs;
    for (const std::string& folder : profile_.desktopEntryFolders) {
      if (!exists(folder)) {
        continue;
      }
      int64_t skipped = 0;
      std::vector<BulkDirectoryEntry> entries = BulkDirectoryReader::readEntries(folder, std::nullopt, skipped);
      std::sort(entries.begin(), entries.end(),
                [](const BulkDirectoryEntry& left, const BulkDirectoryEntry& right) { return left.name < right.name; });
      for (const BulkDirectoryEntry& entry : entries) {
        if (entry.isRegularFile && entry.name.size() > desktopSuffix.size() && entry.name.ends_with(desktopSuffix)) {
          if (std::optional<DesktopEntryProgram> program = programOf(entry)) {
            programs.push_back(std::move(*program));
          }
        }
      }
    }
    return programs;
  }

 private:
  std::optional<DesktopEntryProgram> programOf(const BulkDirectoryEntry& file) const {
    const std::optional<std::string> text = QuietFileReader::readSmallFile(file.url, 1 << 20);
    const std::optional<DesktopEntry> entry = text ? DesktopEntry::parse(*text) : std::nullopt;
    if (!entry || !entry->isShownApplication()) {
      return std::nullopt;
    }
    const std::optional<std::string> program = entry->program();
    if (!program || !program->starts_with('/')) {
      return std::nullopt;
    }
    char resolved[PATH_MAX];
    struct stat info {};
    if (::realpath(program->c_str(), resolved) == nullptr || ::stat(resolved, &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      return std::nullopt;
    }
    // Programs outside the home folder belong to the system's packages.
    const std::string_view inResolvedHome = resolved;
    if (inResolvedHome == resolvedHome_ || !vorn::pathLiesUnder(inResolvedHome, resolvedHome_)) {
      return std::nullopt;
    }
    // Named from the home folder as the profile names it.
    const std::string real = vorn::standardizedPath(
        resolvedHome_ == "/" ? profile_.homeDirectory + std::string(inResolvedHome)
                             : profile_.homeDirectory + std::string(inResolvedHome.substr(resolvedHome_.size())),
        {});
    // Flatpak's own launchers are its applications' business, and a
    // program in the Trash is no longer installed.
    for (const std::string& applications : profile_.flatpakApplicationFolders) {
      if (vorn::pathLiesUnder(real, vorn::deletingLastPathComponent(applications))) {
        return std::nullopt;
      }
    }
    if (FreedesktopTrash::liesInsideATrash(real, homeTrash_)) {
      return std::nullopt;
    }
    const std::string_view fileStem = std::string_view(file.name).substr(0, file.name.size() - desktopSuffix.size());
    std::string name(vorn::unicode::trimmingWhitespace(entry->name));
    if (name.empty()) {
      name = std::string(vorn::lastPathComponent(real));
    }
    DesktopEntryProgram found;
    found.entryPath = vorn::standardizedPath(file.url, {});
    found.isAppImage = AppImageName::isAppImageFileName(vorn::lastPathComponent(real));
    found.applicationPath = found.isAppImage ? real : applicationPathOf(real, name);
    found.program = real;
    found.identity = AppBundleBasics{std::move(name), std::string(fileStem), entry->appImageVersion.value_or("—")};
    return found;
  }

  // The folder that holds a program ("~/opt/studio" for
  // "~/opt/studio/bin/studio", "~/firefox" for "~/firefox/firefox") when it
  // is the program's own; otherwise the program alone.
  std::string applicationPathOf(const std::string& program, std::string_view entryName) const {
    const std::string_view programName = vorn::lastPathComponent(program);
    std::string folder(vorn::deletingLastPathComponent(program));
    if (vorn::lastPathComponent(folder) == "bin") {
      if (holdsOtherPrograms(folder, programName)) {
        return program;
      }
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
    const std::string_view folderName = vorn::lastPathComponent(folder);
    // A folder named after something else ("~/go" around "hugo") or
    // hidden ("~/.cargo", "~/.npm-global") is a toolchain's, holding the
    // programs it built or fetched and their data.
    const bool ownName = folderIsNamedAfter(folderName, fileStem(programName)) ||
                         folderIsNamedAfter(folderName, entryName);
    if (folder == home || !vorn::pathLiesUnder(folder, home) || sharedFolder || folderName.starts_with('.') ||
        !ownName || !SIPProtectedPathGuard::validate(folder, home).isAllowed()) {
      return program;
    }
    return folder;
  }

  const AppLocationProfile& profile_;
  std::string resolvedHome_;
  std::string homeTrash_;
};

}  // namespace

bool folderIsNamedAfter(std::string_view folderName, std::string_view applicationName) {
  const std::string folder = vorn::unicode::lowercased(folderName);
  std::string wanted;
  for (const char character : vorn::unicode::lowercased(applicationName)) {
    if (!isSeparator(character)) {
      wanted.push_back(character);
    }
  }
  if (vorn::unicode::graphemeCount(wanted) < 3) {
    return false;
  }
  size_t index = 0;
  for (const char character : wanted) {
    while (index < folder.size() && isSeparator(folder[index])) {
      ++index;
    }
    if (index == folder.size() || folder[index] != character) {
      return false;
    }
    ++index;
  }
  return index == folder.size() || isSeparator(folder[index]) || (folder[index] >= '0' && folder[index] <= '9');
}

std::vector<DesktopEntryProgram> find(const AppLocationProfile& profile) { return Finder(profile).findAll(); }

}  // namespace sorvik::DesktopEntryPrograms
