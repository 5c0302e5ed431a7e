#include "VornKit/System/SuiteSharedFolder.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/HeldTemporaryFile.h"
#include "VornKit/Utilities/RandomName.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace vorn {
namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

// A name the folder holds directly: no separator, not "." or "..".
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The random part of the names of a write's temporary file and of a taken
// file.
constexpr size_t randomNameLength = 12;

// Each missing folder on the way is made 0700 and, made by root among
// another user's files, theirs (giveToFolderOwner): a folder of root's in
// the user's home would refuse the user's own applications for good (root
// itself then writes nothing there). Existing ones are left.
bool makeFolders(const std::filesystem::path& folder) {
  std::filesystem::path built;
  for (const auto& piece : folder) {
    const std::filesystem::path parent = built.empty() ? "." : built;
    built /= piece;
    if (::mkdir(built.c_str(), folderMode) != 0) {
      if (errno != EEXIST) {
        return false;
      }
      continue;
    }
    const UniqueDescriptor place(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const UniqueDescriptor made(::open(built.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (place.get() >= 0 && made.get() >= 0) {
      (void)giveToFolderOwner(made.get(), place.get());
    }
  }
  return true;
}

// The folder, opened without following a link in its last step, when it is
// this user's own; with `tighten` a looser mode is narrowed to 0700.
UniqueDescriptor openFolder(const std::filesystem::path& folder, bool create, bool tighten,
                            SuiteFileRefusal& refusal) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueDescriptor descriptor(::open(folder.c_str(), flags));
  // The folders are made once; every later write finds them.
  if (descriptor.get() < 0 && errno == ENOENT && create) {
    if (!makeFolders(folder)) {
      refusal = SuiteFileRefusal::unreadable;
      return UniqueDescriptor();
    }
    descriptor.reset(::open(folder.c_str(), flags));
  }
  if (descriptor.get() < 0) {
    refusal = errno == ENOENT ? SuiteFileRefusal::missing
              : (errno == ELOOP || errno == ENOTDIR) ? SuiteFileRefusal::unsafeFolder
                                                     : SuiteFileRefusal::unreadable;
    return UniqueDescriptor();
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0 || status.st_uid != ::geteuid()) {
    refusal = SuiteFileRefusal::unsafeFolder;
    return UniqueDescriptor();
  }
  if (tighten && (status.st_mode & 077) != 0 && ::fchmod(descriptor.get(), folderMode) != 0) {
    refusal = SuiteFileRefusal::unsafeFolder;
    return UniqueDescriptor();
  }
  return descriptor;
}

SuiteFileRead refused(SuiteFileRefusal refusal) { return SuiteFileRead{std::nullopt, refusal}; }

SuiteFileRead readJudged(int folder, const char* name) {
  UniqueDescriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return refused(errno == ENOENT ? SuiteFileRefusal::missing
                   : errno == ELOOP ? SuiteFileRefusal::notRegularFile
                                    : SuiteFileRefusal::unreadable);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return refused(SuiteFileRefusal::unreadable);
  }
  if (!S_ISREG(status.st_mode)) {
    return refused(SuiteFileRefusal::notRegularFile);
  }
  if (status.st_uid != ::geteuid()) {
    return refused(SuiteFileRefusal::foreignOwner);
  }
  if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > SuiteSharedFolder::largestFileBytes) {
    return refused(SuiteFileRefusal::tooLarge);
  }
  std::string contents;
  contents.reserve(static_cast<size_t>(status.st_size));
  char buffer[16384];
  while (true) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return refused(SuiteFileRefusal::unreadable);
    }
    if (count == 0) {
      break;
    }
    // A file that grows while it is read is held to the same limit.
    if (static_cast<size_t>(count) > SuiteSharedFolder::largestFileBytes - contents.size()) {
      return refused(SuiteFileRefusal::tooLarge);
    }
    contents.append(buffer, static_cast<size_t>(count));
  }
  return SuiteFileRead{std::move(contents), SuiteFileRefusal::none};
}

// Gives a taken file its name back, unless a newer file took the name
// meanwhile (that one replaces it, as it would have replaced it unread).
bool putBack(int folder, const std::string& taken, const std::string& name) {
  if (::renameat2(folder, taken.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL) {
    return false;
  }
  // A file system without the flag: a second name, then the first removed.
  if (::linkat(folder, taken.c_str(), folder, name.c_str(), 0) != 0) {
    return false;
  }
  ::unlinkat(folder, taken.c_str(), 0);
  return true;
}

}  // namespace

std::string suiteFileRefusalDescription(SuiteFileRefusal refusal, VornLanguage language) {
  switch (refusal) {
    case SuiteFileRefusal::none: return {};
    case SuiteFileRefusal::missing: return vornText("There is no file.", "Dosya yok.", language);
    case SuiteFileRefusal::unsafeFolder:
      return vornText("The folder is not this user's own private folder.",
                      "Klasör bu kullanıcının kendi özel klasörü değil.", language);
    case SuiteFileRefusal::notRegularFile:
      return vornText("The file is a link or not a regular file.", "Dosya bir bağlantı ya da normal bir dosya değil.",
                      language);
    case SuiteFileRefusal::foreignOwner:
      return vornText("The file belongs to another user.", "Dosya başka bir kullanıcıya ait.", language);
    case SuiteFileRefusal::tooLarge:
      return vornText("The file is larger than 1 MiB.", "Dosya 1 MiB'den büyük.", language);
    case SuiteFileRefusal::unreadable: return vornText("The file cannot be read.", "Dosya okunamıyor.", language);
    case SuiteFileRefusal::malformed:
      return vornText("The file is not a valid record.", "Dosya geçerli bir kayıt değil.", language);
    case SuiteFileRefusal::misaddressed:
      return vornText("The command is addressed to another application.",
                      "Komut başka bir uygulamaya gönderilmiş.", language);
    case SuiteFileRefusal::stale:
      return vornText("The record is out of date or its sender no longer runs.",
                      "Kaydın süresi geçmiş ya da göndereni artık çalışmıyor.", language);
  }
  return {};
}

bool SuiteSharedFolder::write(std::string_view name, std::string_view contents) const {
  if (!isPlainName(name)) {
    return false;
  }
  SuiteFileRefusal refusal = SuiteFileRefusal::none;
  const auto folder = openFolder(folder_, true, true, refusal);
  if (folder.get() < 0) {
    return false;
  }
  const std::string finalName(name);
  // What a write killed on the way left is removed; this write's own file is
  // held until it has taken the name (HeldTemporaryFile).
  const std::string prefix = "." + finalName + ".tmp-";
  removeLeftoverTemporaryFiles(folder.get(), [&](std::string_view entry) {
    return isRandomlyNamed(entry, prefix, randomNameLength);
  });
  std::error_code error;
  std::optional<HeldTemporaryFile> made = makeHeldTemporaryFile(
      folder.get(), [&] { return prefix + randomNameSuffix(randomNameLength); }, fileMode, error);
  if (!made) {
    return false;
  }
  const std::string temporary = std::move(made->name);
  UniqueDescriptor file = std::move(made->file);
  const UniqueDescriptor held(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  const auto fail = [&] {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return false;
  };
  if (held.get() < 0) {
    return fail();
  }
  const char* cursor = contents.data();
  size_t remaining = contents.size();
  while (remaining > 0) {
    const ssize_t written = ::write(file.get(), cursor, remaining);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return fail();
    }
    cursor += written;
    remaining -= static_cast<size_t>(written);
  }
  if (::close(file.release()) != 0) {
    return fail();
  }
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), finalName.c_str()) != 0) {
    return fail();
  }
  return true;
}

SuiteFileRead SuiteSharedFolder::read(std::string_view name) const {
  if (!isPlainName(name)) {
    return refused(SuiteFileRefusal::missing);
  }
  SuiteFileRefusal refusal = SuiteFileRefusal::none;
  const auto folder = openFolder(folder_, false, false, refusal);
  if (folder.get() < 0) {
    return refused(refusal);
  }
  return readJudged(folder.get(), std::string(name).c_str());
}

SuiteFileRead SuiteSharedFolder::take(std::string_view name) const {
  if (!isPlainName(name)) {
    return refused(SuiteFileRefusal::missing);
  }
  SuiteFileRefusal refusal = SuiteFileRefusal::none;
  const auto folder = openFolder(folder_, false, false, refusal);
  if (folder.get() < 0) {
    return refused(refusal);
  }
  // A file a taker killed on the way left under its taken name is removed;
  // this taker holds the file it takes until it is done (HeldTemporaryFile),
  // and another taker that holds it already has it.
  const std::string prefix = "." + std::string(name) + ".taken-";
  removeLeftoverTemporaryFiles(folder.get(), [&](std::string_view entry) {
    return isRandomlyNamed(entry, prefix, randomNameLength);
  });
  const UniqueDescriptor held(
      ::openat(folder.get(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (held.get() >= 0 && ::flock(held.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return refused(SuiteFileRefusal::missing);
  }
  const std::string taken = prefix + randomNameSuffix(randomNameLength);
  if (::renameat(folder.get(), std::string(name).c_str(), folder.get(), taken.c_str()) != 0) {
    return refused(errno == ENOENT ? SuiteFileRefusal::missing : SuiteFileRefusal::unreadable);
  }
  auto result = readJudged(folder.get(), taken.c_str());
  if (result.refusal == SuiteFileRefusal::unreadable && putBack(folder.get(), taken, std::string(name))) {
    return result;
  }
  if (::unlinkat(folder.get(), taken.c_str(), 0) != 0 && errno == EISDIR) {
    ::unlinkat(folder.get(), taken.c_str(), AT_REMOVEDIR);  // an empty folder in the mailbox's place
  }
  return result;
}

bool SuiteSharedFolder::awaitTaken(std::string_view name, std::chrono::milliseconds recent,
                                   std::chrono::milliseconds grace) const {
  if (!isPlainName(name)) {
    return true;
  }
  SuiteFileRefusal refusal = SuiteFileRefusal::none;
  const auto folder = openFolder(folder_, false, false, refusal);
  if (folder.get() < 0) {
    return true;
  }
  const std::string entry(name);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (true) {
    struct stat status {};
    if (::fstatat(folder.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return true;
    }
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    const auto age = std::chrono::system_clock::now() - written;
    if (age >= recent || age <= -recent) {
      return true;  // left there long ago: nobody is about to take it
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool SuiteSharedFolder::remove(std::string_view name) const {
  if (!isPlainName(name)) {
    return false;
  }
  SuiteFileRefusal refusal = SuiteFileRefusal::none;
  const auto folder = openFolder(folder_, false, false, refusal);
  return folder.get() >= 0 && ::unlinkat(folder.get(), std::string(name).c_str(), 0) == 0;
}

std::vector<std::string> SuiteSharedFolder::list() const {
  std::vector<std::string> names;
  SuiteFileRefusal refusal = SuiteFileRefusal::none;
  auto folder = openFolder(folder_, false, false, refusal);
  if (folder.get() < 0) {
    return names;
  }
  DIR* listing = ::fdopendir(folder.get());
  if (listing == nullptr) {
    return names;
  }
  folder.release();  // the listing owns it now
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(listing);
  return names;
}

}  // namespace vorn
