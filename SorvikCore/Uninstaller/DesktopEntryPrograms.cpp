#include "SorvikCore/Uninstaller/DesktopEntryPrograms.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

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

// Whether `path` is a program: a regular file the user may run whose first
// bytes start one (an ELF image, AppImages among them, or a script's "#!"),
// not a document that an entry's Exec names or that a file system marks
// executable with everything else.
bool isProgramFile(const std::string& path) {
  if (!vorn::VornBinaryLocator::isExecutableFile(path)) {
    return false;
  }
  const std::optional<std::string> head = QuietFileReader::readHead(path, 4);
  return head && (head->starts_with("\x7f" "ELF") || head->starts_with("#!"));
}

bool isRegularFileAt(const std::string& folder, std::string_view relative) {
  struct stat info {};
  return ::lstat(vorn::appendingPathComponent(folder, relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolderAt(const std::string& folder, std::string_view relative) {
  struct stat info {};
  return ::lstat(vorn::appendingPathComponent(folder, relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The names of what `folder` holds (nothing when it cannot be listed), with
// whether each is a regular file.
std::vector<std::pair<std::string, bool>> entriesOf(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> names;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return names;
  }
  int64_t skipped = 0;
  for (BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(folder, std::nullopt, skipped)) {
    names.emplace_back(std::move(entry.name), entry.isRegularFile);
  }
  return names;
}

bool isSharedLibraryName(std::string_view name) {
  return name.ends_with(".so") || name.find(".so.") != std::string_view::npos;
}

// A release's number as a folder name: "4.2", "3.6.1".
bool isVersionName(std::string_view name) {
  if (name.empty() || name.front() < '0' || name.front() > '9' || name.find('.') == std::string_view::npos) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char character) {
    return character == '.' || (character >= '0' && character <= '9');
  });
}

bool holdsAny(const std::string& folder, bool (*fits)(std::string_view name)) {
  const std::vector<std::pair<std::string, bool>> entries = entriesOf(folder);
  return std::any_of(entries.begin(), entries.end(),
                     [fits](const std::pair<std::string, bool>& entry) { return entry.second && fits(entry.first); });
}

// Whether `folder` has the shape of one application unpacked into it,
// whatever it is called (the program `program` lying at its top or in its
// "bin"). It says at its top which product it is: a development
// environment's archive its "product-info.json", "build.txt" or
// ".eclipseproduct", a browser's its "application.ini". It holds an
// application bundle's resources: an Electron application's
// "resources/app.asar", or "resources/app" with its "package.json" or
// "product.json". It brings its own Java runtime ("jre" or "jbr"). The
// program lies at its top with a program of the same name in "bin" beside
// it, or in "bin" with one of the same name at the top, as an editor's
// archive starts "code" through "bin/code"; or in a "bin" of its own forms
// alone ("transform", "transform.bat") beside the Java archive named after
// it in "lib", as a Java application's distribution lays it out. Or the
// program lies at its top beside what only one program's folder holds
// there: Java archives in "lib"; a platform of plug-ins ("plugins",
// "features" and "configuration"); its version's data in a folder named by
// the version ("4.2") beside "lib" with shared libraries; "lib" or "libexec"
// beside "share", a prefix of its own. A folder of programs gathered by the
// user ("~/bin", "~/.local/bin", "~/tools") has none of these, and neither
// has a prefix of the user's holding many programs in its "bin".
bool hasAnApplicationsShape(const std::string& folder, const std::string& program) {
  for (const std::string_view descriptor : {"product-info.json", "build.txt", ".eclipseproduct", "application.ini",
                                            "resources/app.asar", "resources/app/package.json",
                                            "resources/app/product.json"}) {
    if (isRegularFileAt(folder, descriptor)) {
      return true;
    }
  }
  for (const std::string_view runtime : {"jre/bin/java", "jbr/bin/java"}) {
    if (isProgramFile(vorn::appendingPathComponent(folder, runtime))) {
      return true;
    }
  }
  const std::string_view name = vorn::lastPathComponent(program);
  const std::string atTop = vorn::appendingPathComponent(folder, name);
  const std::string bin = vorn::appendingPathComponent(folder, "bin");
  const std::string inBin = vorn::appendingPathComponent(bin, name);
  if (isProgramFile(program == atTop ? inBin : atTop)) {
    return true;
  }
  const std::string lib = vorn::appendingPathComponent(folder, "lib");
  const std::string_view stem = fileStem(name);
  if (program != atTop) {
    // Only the program's own forms in "bin", and its archive in "lib".
    const std::vector<std::pair<std::string, bool>> launchers = entriesOf(bin);
    const bool binIsItsOwn = std::all_of(launchers.begin(), launchers.end(), [stem](const auto& entry) {
      return fileStem(entry.first) == stem;
    });
    const std::vector<std::pair<std::string, bool>> archives = entriesOf(lib);
    return binIsItsOwn && std::any_of(archives.begin(), archives.end(), [stem](const auto& entry) {
             return entry.second && entry.first.ends_with(".jar") && folderIsNamedAfter(entry.first, stem);
           });
  }
  if (holdsAny(lib, [](std::string_view entry) { return entry.ends_with(".jar"); })) {
    return true;
  }
  if (isFolderAt(folder, "plugins") && isFolderAt(folder, "features") && isFolderAt(folder, "configuration")) {
    return true;
  }
  const bool sharedLibraries = holdsAny(lib, isSharedLibraryName);
  if (sharedLibraries) {
    for (const auto& [entry, isFile] : entriesOf(folder)) {
      if (!isFile && isVersionName(entry) && isFolderAt(folder, entry)) {
        return true;
      }
    }
  }
  return (isFolderAt(folder, "lib") || isFolderAt(folder, "libexec")) && isFolderAt(folder, "share");
}

// How a program came to stand for its application. Entries that stand for
// one application are listed in this order, the first telling who it is:
// the folder's name before the folder's shape before a launcher that only
// lies inside the folder.
enum class Claim { named, shaped, lyingInside };

struct Found {
  DesktopEntryProgram program;
  Claim claim = Claim::named;
};

class Finder {
 public:
  explicit Finder(const AppLocationProfile& profile) : profile_(profile) {
    resolvedHome_ = vorn::realPath(profile.homeDirectory).value_or(profile.homeDirectory);
    // The desktop entries lie in "<data home>/applications"; the Trash
    // beside them.
    homeTrash_ = profile.desktopEntryFolders.empty()
                     ? vorn::appendingPathComponent(profile.homeDirectory, ".local/share/Trash")
                     : vorn::appendingPathComponent(
                           vorn::deletingLastPathComponent(profile.desktopEntryFolders.front()), "Trash");
  }

  std::vector<DesktopEntryProgram> findAll() const {
    std::vector<Found> programs;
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
          if (std::optional<Found> program = programOf(entry)) {
            programs.push_back(std::move(*program));
          }
        }
      }
    }
    adoptLaunchersInsideOwnFolders(programs);
    std::stable_sort(programs.begin(), programs.end(),
                     [](const Found& left, const Found& right) { return left.claim < right.claim; });
    std::vector<DesktopEntryProgram> found;
    found.reserve(programs.size());
    for (Found& program : programs) {
      found.push_back(std::move(program.program));
    }
    return found;
  }

 private:
  std::optional<Found> programOf(const BulkDirectoryEntry& file) const {
    const std::optional<std::string> text = QuietFileReader::readSmallFile(file.url, vorn::DesktopEntry::largestFileBytes);
    const std::optional<DesktopEntry> entry = text ? DesktopEntry::parse(*text) : std::nullopt;
    // An entry that starts nothing (its TryExec gone) stands for no
    // application, though its Exec names a program: it is a leftover.
    if (!entry || !entry->isShownApplication() || startsNothing(*entry, profile_)) {
      return std::nullopt;
    }
    const std::optional<std::string> program = entry->program();
    if (!program || !program->starts_with('/')) {
      return std::nullopt;
    }
    const std::optional<std::string> resolved = vorn::realPath(*program);
    if (!resolved || !isProgramFile(*resolved)) {
      return std::nullopt;
    }
    // Programs outside the home folder belong to the system's packages.
    const std::string_view inResolvedHome = *resolved;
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
    Found found;
    DesktopEntryProgram& made = found.program;
    made.entryPath = vorn::standardizedPath(file.url, {});
    made.isAppImage = AppImageName::isAppImageFileName(vorn::lastPathComponent(real));
    if (made.isAppImage) {
      made.applicationPath = real;
    } else {
      std::tie(made.applicationPath, found.claim) = applicationPathOf(real, name);
    }
    made.program = real;
    made.identity = AppBundleBasics{std::move(name), std::string(fileStem), entry->appImageVersion.value_or("—")};
    return found;
  }

  // A second entry of an application unpacked into a folder of its own may
  // start another of its programs ("bin/suite-helper" beside "bin/suite"),
  // in a folder not named after it: that program stands for the same
  // folder, so that no uninstall leaves it behind or takes it alone.
  static void adoptLaunchersInsideOwnFolders(std::vector<Found>& programs) {
    for (Found& found : programs) {
      DesktopEntryProgram& program = found.program;
      if (program.isAppImage || program.applicationPath != program.program) {
        continue;
      }
      const auto owner = std::find_if(programs.begin(), programs.end(), [&](const Found& other) {
        return !other.program.isAppImage && other.program.applicationPath != other.program.program &&
               vorn::pathLiesUnder(program.program, other.program.applicationPath);
      });
      if (owner != programs.end()) {
        program.applicationPath = owner->program.applicationPath;
        found.claim = Claim::lyingInside;
      }
    }
  }

  // The folder that holds a program ("~/opt/studio" for
  // "~/opt/studio/bin/studio", "~/firefox" for "~/firefox/firefox") when it
  // is the program's own; otherwise the program alone. The folder tells:
  // what "bin" holds beside the program does not, as an application's own
  // "bin" holds its helpers as a toolchain's holds its programs.
  std::pair<std::string, Claim> applicationPathOf(const std::string& program, std::string_view entryName) const {
    const std::string_view programName = vorn::lastPathComponent(program);
    std::string folder(vorn::deletingLastPathComponent(program));
    if (vorn::lastPathComponent(folder) == "bin") {
      folder = std::string(vorn::deletingLastPathComponent(folder));
    }
    const std::string& home = profile_.homeDirectory;
    const std::vector<std::string> shared{vorn::appendingPathComponent(home, "bin"),
                                          vorn::appendingPathComponent(home, ".local"),
                                          vorn::appendingPathComponent(home, ".local/bin"),
                                          vorn::appendingPathComponent(home, "go"),
                                          vorn::appendingPathComponent(home, "opt"),
                                          vorn::appendingPathComponent(home, "Applications")};
    const bool sharedFolder = std::find(shared.begin(), shared.end(), folder) != shared.end() ||
                              std::find(profile_.appImageFolders.begin(), profile_.appImageFolders.end(), folder) !=
                                  profile_.appImageFolders.end();
    const std::string_view folderName = vorn::lastPathComponent(folder);
    // A folder named after something else ("~/go" around "hugo", "~/tools")
    // or hidden ("~/.cargo", "~/.npm-global") is a toolchain's or the
    // user's, holding the programs built, fetched or gathered there and
    // their data; unless it has the shape of one application.
    const bool named = folderIsNamedAfter(folderName, fileStem(programName)) ||
                       folderIsNamedAfter(folderName, entryName);
    if (folder == home || !vorn::pathLiesUnder(folder, home) || sharedFolder || folderName.starts_with('.') ||
        !(named || hasAnApplicationsShape(folder, program)) ||
        !SIPProtectedPathGuard::validate(folder, home).isAllowed()) {
      return {program, Claim::named};
    }
    return {folder, named ? Claim::named : Claim::shaped};
  }

  const AppLocationProfile& profile_;
  std::string resolvedHome_;
  std::string homeTrash_;
};

// Whether a program can be started from where an entry names it.
enum class Presence { runnable, gone, unknown };

// What a path names: a regular file someone may execute, or nothing that
// can run. The mode's bits decide, not access(2): a volume mounted
// "noexec", or a file only its owner may run, still holds the program.
Presence presenceOfFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Presence::gone : Presence::unknown;
  }
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 ? Presence::runnable
                                                                                       : Presence::gone;
}

// Where a program named without a folder is looked for: the search path,
// and the folders a session's search path usually holds besides, so that a
// program the desktop finds is never taken for gone because this process
// was started with a narrower one.
std::vector<std::string> programFolders(const AppLocationProfile& profile) {
  std::vector<std::string> folders;
  const auto add = [&folders](std::string folder) {
    folder = vorn::standardizedPath(folder);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  };
  if (const char* path = std::getenv("PATH"); path != nullptr) {
    std::string_view rest = path;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      if (const std::string_view entry = rest.substr(0, colon); entry.starts_with('/')) {
        add(std::string(entry));
      }
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* usual : {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin",
                            "/usr/local/games", "/usr/games", "/snap/bin", "/var/lib/flatpak/exports/bin"}) {
    add(usual);
  }
  for (const char* own : {".local/bin", "bin", ".local/share/flatpak/exports/bin"}) {
    add(vorn::appendingPathComponent(profile.homeDirectory, own));
  }
  return folders;
}

// Volumes that come and go: a program there may be back once its volume is.
bool liesOnARemovableVolume(std::string_view path) {
  return vorn::pathLiesUnder(path, "/media") || vorn::pathLiesUnder(path, "/run/media") ||
         vorn::pathLiesUnder(path, "/mnt");
}

Presence presenceOfProgram(const std::string& program, const AppLocationProfile& profile) {
  if (program.empty()) {
    return Presence::unknown;
  }
  if (program.find('/') != std::string::npos) {
    if (!program.starts_with('/')) {
      return Presence::unknown;  // taken from a folder the entry does not say
    }
    const std::string path = vorn::standardizedPath(program);
    const Presence presence = presenceOfFile(path);
    return presence == Presence::gone && liesOnARemovableVolume(path) ? Presence::unknown : presence;
  }
  bool sure = true;
  for (const std::string& folder : programFolders(profile)) {
    switch (presenceOfFile(vorn::appendingPathComponent(folder, program))) {
      case Presence::runnable:
        return Presence::runnable;
      case Presence::unknown:
        sure = false;
        break;
      case Presence::gone:
        break;
    }
  }
  return sure ? Presence::gone : Presence::unknown;
}

// The application "flatpak run" starts: the first argument after "run" that
// is no option, as the ref "org.example.App", "org.example.App//stable" or
// "app/org.example.App/x86_64/stable" names it; nothing for any other
// command of flatpak's.
std::optional<std::string> flatpakApplicationRun(const vorn::CommandProgram& command) {
  if (vorn::lastPathComponent(command.name) != "flatpak") {
    return std::nullopt;
  }
  const auto run = std::find(command.handed.begin(), command.handed.end(), "run");
  const auto isNoOption = [](const std::string& argument) { return !argument.starts_with('-'); };
  if (run == command.handed.end() || std::any_of(command.handed.begin(), run, isNoOption)) {
    return std::nullopt;
  }
  const auto ref = std::find_if(std::next(run), command.handed.end(), isNoOption);
  if (ref == command.handed.end()) {
    return std::nullopt;
  }
  std::string_view identifier = *ref;
  if (identifier.starts_with("app/")) {
    identifier.remove_prefix(4);
  }
  identifier = identifier.substr(0, identifier.find('/'));
  return std::string(identifier);
}

}  // namespace

bool startsNothing(const DesktopEntry& entry, const AppLocationProfile& profile) {
  if (entry.type != "Application") {
    return false;
  }
  if (entry.tryExec && presenceOfProgram(*entry.tryExec, profile) == Presence::gone) {
    return true;
  }
  const std::optional<vorn::CommandProgram> command = entry.command();
  if (!command) {
    return false;
  }
  const Presence program = presenceOfProgram(command->name, profile);
  if (program != Presence::runnable) {
    return program == Presence::gone;
  }
  const std::optional<std::string> flatpak = flatpakApplicationRun(*command);
  // Only an identifier flatpak itself would take: anything else may be read
  // wrongly here.
  if (!flatpak || !ApplicationIdentity::isReverseDomainIdentifier(*flatpak) ||
      profile.flatpakApplicationFolders.empty()) {
    return false;
  }
  for (const std::string& applications : profile.flatpakApplicationFolders) {
    struct stat info {};
    const std::string deployment = vorn::appendingPathComponent(applications, *flatpak);
    if (::stat(deployment.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
      return false;
    }
  }
  return true;
}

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
