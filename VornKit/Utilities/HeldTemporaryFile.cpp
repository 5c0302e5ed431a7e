#include "VornKit/Utilities/HeldTemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace vorn {
namespace {

bool sameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `name` in `folder` is still the open file `file`.
bool stillNamed(int folder, const std::string& name, int file) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(file, &opened) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(opened, named);
}

// An flock's refusal that says the file system takes none.
bool locksRefused(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF; }

}  // namespace

std::optional<HeldTemporaryFile> makeHeldTemporaryFile(int folder, const std::function<std::string()>& nextName,
                                                       mode_t mode, std::error_code& error) {
  error.clear();
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = nextName();
    UniqueDescriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() < 0) {
      if (errno == EEXIST) {
        continue;
      }
      error = {errno, std::generic_category()};
      return std::nullopt;
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && !locksRefused(errno)) {
      // Someone judging leftovers took it in the moment before: it may be
      // removed, so this writer takes another name.
      if (stillNamed(folder, name, file.get())) {
        ::unlinkat(folder, name.c_str(), 0);
      }
      continue;
    }
    // Removed as a leftover in the moment before it was held.
    if (!stillNamed(folder, name, file.get())) {
      continue;
    }
    return HeldTemporaryFile{std::move(file), std::move(name)};
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

std::optional<bool> isHeldByAWriter(int folder, const std::string& name, struct stat& opened) {
  // A lock of an open file of its own, taken and given back at once.
  UniqueDescriptor file(::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0 && (errno == EACCES || errno == EPERM || errno == ETXTBSY)) {
    file = UniqueDescriptor(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  if (file.get() < 0 || ::fstat(file.get(), &opened) != 0) {
    return std::nullopt;
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
    return false;
  }
  if (errno == EWOULDBLOCK) {
    return true;
  }
  return std::nullopt;
}

void removeLeftoverTemporaryFiles(int folder, const std::function<bool(std::string_view name)>& isLeftover) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listed), ::closedir);
  if (!entries) {
    ::close(listed);
    return;
  }
  std::vector<std::string> names;
  while (const struct dirent* entry = ::readdir(entries.get())) {
    if (isLeftover(entry->d_name)) {
      names.emplace_back(entry->d_name);
    }
  }
  for (const std::string& name : names) {
    // Opened for writing where it may be (a network file system locks only
    // such files), without waiting on anything that is no file.
    UniqueDescriptor file(::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 && (errno == EACCES || errno == EPERM)) {
      file = UniqueDescriptor(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    // Held while it is looked at, so that a writer who made it just now
    // takes another name rather than lose this one.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;  // a live writer's, or a file system that cannot tell
    }
    if (stillNamed(folder, name, file.get())) {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

bool isRandomlyNamed(std::string_view name, std::string_view prefix, size_t length) {
  if (name.size() != prefix.size() + length || !name.starts_with(prefix)) {
    return false;
  }
  const std::string_view suffix = name.substr(prefix.size());
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

}  // namespace vorn
