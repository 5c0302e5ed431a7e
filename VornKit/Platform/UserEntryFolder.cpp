#include "VornKit/Platform/UserEntryFolder.h"

#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vorn {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// The path of an open folder as the kernel knows it.
std::string pathOf(int descriptor) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
}

// Why the folder `opened`, reached through the link at `spelled`, is no
// place for the user's entry; nothing when it is one. A link leads where the
// user meant only into a folder of their own (their dotfiles, say); for the
// superuser, whose every system folder is their own, only into their home.
std::optional<VornBilingualText> refusalOfLinkedFolder(const std::filesystem::path& spelled, int opened,
                                                       const VornBilingualText& entry) {
  struct stat folder {};
  if (::fstat(opened, &folder) != 0) {
    return std::nullopt;  // an error of the system's, as any other
  }
  const std::string where = spelled.string();
  const std::string target = pathOf(opened);
  if (folder.st_uid != ::geteuid()) {
    return VornBilingualText("The folder " + where + " is a link to " + target + ", which belongs to another user; " +
                                 entry.english + " is not written there.",
                             "Klasör " + where + ", başka bir kullanıcıya ait olan " + target +
                                 " konumuna bir bağlantı; " + entry.turkish + " oraya yazılmadı.");
  }
  if (::geteuid() == 0) {
    const std::string home = realPathOfExistingPart(homeDirectory().native());
    if (target.empty() || !pathLiesUnder(target, home)) {
      return VornBilingualText("The folder " + where + " is a link to " + target + ", outside your home folder; " +
                                   entry.english + " is not written there.",
                               "Klasör " + where + ", ev klasörünüzün dışındaki " + target +
                                   " konumuna bir bağlantı; " + entry.turkish + " oraya yazılmadı.");
    }
  }
  return std::nullopt;
}

// The folder `name` of `parent` (AT_FDCWD for a path), made (0700) when
// missing and asked to, opened for writing in by descriptor. A link in its
// place is followed only where refusalOfLinkedFolder allows, and says why
// not in `refusal`; `spelled` names the place for it.
// Made by root in the user's configuration folder, a folder is the user's:
// one of root's there would refuse the user's own entries for good.
void giveMadeFolder(int made, int parent, const std::filesystem::path& spelled) {
  if (parent != AT_FDCWD) {
    (void)giveToFolderOwner(made, parent);
    return;
  }
  const std::filesystem::path above = spelled.has_parent_path() ? spelled.parent_path() : ".";
  const UniqueDescriptor place(::open(above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (place.get() >= 0) {
    (void)giveToFolderOwner(made, place.get());
  }
}

UniqueDescriptor openEntryFolder(int parent, const std::string& name, const std::filesystem::path& spelled,
                                 bool createMissing, const VornBilingualText& entry,
                                 std::optional<VornBilingualText>& refusal, std::error_code& error) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // A magic link of /proc on the way would lead into another process's view
  // of the file system: it is never followed.
  UniqueDescriptor folder(openWithoutMagicLinks(parent, name, flags));
  if (folder.get() < 0 && errno == ENOENT && createMissing && ::mkdirat(parent, name.c_str(), 0700) == 0) {
    folder = UniqueDescriptor(::openat(parent, name.c_str(), flags | O_NOFOLLOW));
    if (folder.get() >= 0) {
      giveMadeFolder(folder.get(), parent, spelled);
    }
  }
  if (folder.get() < 0) {
    error = lastError();
  }
  struct stat entryStatus {};
  const bool spelledThere = ::fstatat(parent, name.c_str(), &entryStatus, AT_SYMLINK_NOFOLLOW) == 0;
  if (folder.get() < 0) {
    if (spelledThere && S_ISLNK(entryStatus.st_mode)) {
      refusal = VornBilingualText("The folder " + spelled.string() + " is a link that leads to no folder; " +
                                      entry.english + " is not written.",
                                  "Klasör " + spelled.string() + " hiçbir klasöre çıkmayan bir bağlantı; " +
                                      entry.turkish + " yazılmadı.");
    }
    return UniqueDescriptor();
  }
  // Judged by what was opened: whatever the name holds by now, a folder
  // other than the one at the name itself came through a link.
  struct stat opened {};
  if (::fstat(folder.get(), &opened) != 0) {
    error = lastError();
    return UniqueDescriptor();
  }
  const bool throughLink = !spelledThere || !S_ISDIR(entryStatus.st_mode) || entryStatus.st_dev != opened.st_dev ||
                           entryStatus.st_ino != opened.st_ino;
  if (throughLink) {
    refusal = refusalOfLinkedFolder(spelled, folder.get(), entry);
    if (refusal) {
      error = std::make_error_code(std::errc::permission_denied);
      return UniqueDescriptor();
    }
  }
  return folder;
}

// What stands at a place where an entry file should be, in words.
std::optional<VornBilingualText> kindInWords(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return VornBilingualText("a named pipe (FIFO)", "adlandırılmış bir boru (FIFO)");
  }
  if (S_ISDIR(mode)) {
    return VornBilingualText("a folder", "bir klasör");
  }
  if (S_ISSOCK(mode)) {
    return VornBilingualText("a socket", "bir soket");
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return VornBilingualText("a device", "bir aygıt");
  }
  return std::nullopt;
}

// Why the file `name` of `folder` could not be read (`error`), for the
// user: what stands in its place instead of an entry file (a named pipe, a
// folder, a link that leads nowhere ...), or the system's reason. `where`
// names the file, `tail` what is therefore not written.
VornBilingualText unreadableReason(int folder, const std::string& name, const std::string& where,
                                   const std::error_code& error, const VornBilingualText& tail) {
  struct stat found {};
  struct stat atName {};
  const bool reached = ::fstatat(folder, name.c_str(), &found, 0) == 0;
  if (reached) {
    if (const std::optional<VornBilingualText> kind = kindInWords(found.st_mode)) {
      return VornBilingualText(where + " is " + kind->english + ", not an entry file; " + tail.english,
                               where + " bir kayıt dosyası değil, " + kind->turkish + "; " + tail.turkish);
    }
  } else if (::fstatat(folder, name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(atName.st_mode)) {
    return VornBilingualText(where + " is a link that leads to no file; " + tail.english,
                             where + " hiçbir dosyaya çıkmayan bir bağlantı; " + tail.turkish);
  }
  const std::string reason = error.message();
  return VornBilingualText(where + " could not be read (" + reason + "); " + tail.english,
                           where + " okunamadı (" + reason + "); " + tail.turkish);
}

// What the link `name` of `folder` names, as written.
std::string linkText(int folder, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  target.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return target;
}

// The file `name` of `folder` read as UserEntryFolder::read says: a file
// of the folder's own as it is; a link only to a desktop entry everyone may
// read, judged by what was read (the open file's mode and text), so a file
// swapped meanwhile is judged as what it is. Who may read what was read
// goes with it, counted where it lies.
UserEntryFolder::Reading readEntryIn(int folder, const std::string& name, const std::string& where,
                                     const VornBilingualText& tail, size_t maximumBytes) {
  UserEntryFolder::Reading reading;
  std::error_code error;
  unsigned mode = 0;
  reading.contents =
      readWholeFileIn(folder, name, error, maximumBytes, &mode, FinalLink::refused, &reading.reach);
  if (!reading.contents && error == std::errc::too_many_symbolic_link_levels) {
    reading.contents =
        readWholeFileIn(folder, name, error, maximumBytes, &mode, FinalLink::followed, &reading.reach);
    if (reading.contents) {
      const std::string target = linkText(folder, name);
      if ((mode & S_IROTH) == 0) {
        reading.contents.reset();
        reading.refusal = VornBilingualText(
            where + " is a link to " + target + ", which others may not read; its contents are not copied, and " +
                tail.english,
            where + ", başkalarının okuyamadığı " + target + " dosyasına bir bağlantı; içeriği kopyalanmadı ve " +
                tail.turkish);
      } else if (!DesktopEntryFile(*reading.contents).beginsWithEntryGroup()) {
        reading.contents.reset();
        reading.refusal = VornBilingualText(where + " is a link to " + target + ", which is not a desktop entry; " +
                                                tail.english,
                                            where + ", bir masaüstü kaydı olmayan " + target +
                                                " dosyasına bir bağlantı; " + tail.turkish);
      }
      return reading;
    }
  }
  if (!reading.contents) {
    reading.refusal = unreadableReason(folder, name, where, error, tail);
  }
  return reading;
}

}  // namespace

std::optional<UserEntryFolder> UserEntryFolder::open(const std::filesystem::path& folder,
                                                     const VornBilingualText& entry, bool createMissing,
                                                     std::optional<VornBilingualText>& refusal,
                                                     std::error_code& error) {
  refusal.reset();
  error.clear();
  const std::filesystem::path configuration = folder.parent_path();
  if (folder.filename().empty() || configuration.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  if (createMissing) {
    std::error_code ignored;  // what cannot be made shows when it is opened
    createFolders(configuration.parent_path(), ignored);
  }
  const UniqueDescriptor configurationFolder =
      openEntryFolder(AT_FDCWD, configuration.string(), configuration, createMissing, entry, refusal, error);
  if (configurationFolder.get() < 0) {
    return std::nullopt;
  }
  UniqueDescriptor opened = openEntryFolder(configurationFolder.get(), folder.filename().string(), folder,
                                            createMissing, entry, refusal, error);
  if (opened.get() < 0) {
    return std::nullopt;
  }
  return UserEntryFolder(std::move(opened), folder, entry);
}

UserEntryFolder::Reading UserEntryFolder::read(const std::string& name, size_t maximumBytes) const {
  return readEntryIn(folder_.get(), name, (path_ / name).string(),
                     {entry_.english + " is not written there.", entry_.turkish + " oraya yazılmadı."}, maximumBytes);
}

UserEntryFolder::Reading UserEntryFolder::readEntryFile(const std::filesystem::path& file,
                                                        const VornBilingualText& entry, size_t maximumBytes) {
  const VornBilingualText tail(entry.english + " is not written.", entry.turkish + " yazılmadı.");
  const std::filesystem::path parent = file.parent_path().empty() ? "." : file.parent_path();
  const UniqueDescriptor folder(openWithoutMagicLinks(parent.string(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    const std::string reason = lastError().message();
    return {std::nullopt, {},
            VornBilingualText(file.string() + " could not be read (" + reason + "); " + tail.english,
                              file.string() + " okunamadı (" + reason + "); " + tail.turkish)};
  }
  return readEntryIn(folder.get(), file.filename().string(), file.string(), tail, maximumBytes);
}

std::error_code UserEntryFolder::write(const std::string& name, std::string_view contents,
                                       const FileReach& madeFrom) const {
  return writeFileAtomicallyIn(folder_.get(), name, contents, 0644, madeFrom);
}

}  // namespace vorn
