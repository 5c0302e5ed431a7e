#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/HeldTemporaryFile.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Utilities/RandomName.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <functional>
#include <utility>

namespace vorn {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// The random part of a temporary file's name.
constexpr size_t temporaryNameLength = 10;

// `path` (relative to `folder`) opened for reading when it is a regular
// file. Non-blocking, so that opening a FIFO without a writer returns at
// once.
UniqueDescriptor openRegularFile(int folder, const std::filesystem::path& path, int flags, std::error_code& error,
                                 struct stat& status) {
  error.clear();
  UniqueDescriptor file(::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags));
  if (file.get() < 0) {
    error = lastError();
    return file;
  }
  if (::fstat(file.get(), &status) != 0) {
    error = lastError();
    return UniqueDescriptor(-1);
  }
  if (!S_ISREG(status.st_mode)) {
    error = std::make_error_code(S_ISDIR(status.st_mode) ? std::errc::is_a_directory
                                                          : std::errc::operation_not_supported);
    return UniqueDescriptor(-1);
  }
  return file;
}

// Hands the file's bytes to `consume` as they are read, 64 KiB at a time,
// until the end or until `consume` returns false.
bool readInPieces(const UniqueDescriptor& file, std::error_code& error,
                  const std::function<bool(std::string_view piece)>& consume) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = lastError();
      return false;
    }
    if (count == 0) {
      return true;
    }
    if (!consume(std::string_view(buffer, static_cast<size_t>(count)))) {
      return false;
    }
  }
}

UniqueDescriptor openRegularFile(const std::filesystem::path& path, std::error_code& error, struct stat& status,
                                 FinalLink finalLink = FinalLink::followed) {
  return openRegularFile(AT_FDCWD, path, finalLink == FinalLink::refused ? O_NOFOLLOW : 0, error, status);
}

std::optional<std::string> readOpenFile(const UniqueDescriptor& file, const struct stat& status,
                                        std::error_code& error, size_t maximumBytes) {
  if (status.st_size > 0 && static_cast<uint64_t>(status.st_size) > maximumBytes) {
    error = std::make_error_code(std::errc::file_too_large);
    return std::nullopt;
  }
  std::string contents;
  if (status.st_size > 0) {
    contents.reserve(static_cast<size_t>(status.st_size));
  }
  const bool whole = readInPieces(file, error, [&](std::string_view piece) {
    // Files of the kernel's pseudo file systems report no size up front.
    if (piece.size() > maximumBytes - contents.size()) {
      error = std::make_error_code(std::errc::file_too_large);
      return false;
    }
    contents.append(piece);
    return true;
  });
  if (!whole) {
    return std::nullopt;
  }
  return contents;
}

// Writes all of `contents` to `file` and flushes it to the disk.
std::error_code writeAllAndFlush(int file, std::string_view contents) {
  const char* cursor = contents.data();
  size_t remaining = contents.size();
  while (remaining > 0) {
    const ssize_t written = ::write(file, cursor, remaining);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return lastError();
    }
    cursor += written;
    remaining -= static_cast<size_t>(written);
  }
  return ::fsync(file) == 0 ? std::error_code{} : lastError();
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::error_code& error,
                                         size_t maximumBytes, FinalLink finalLink) {
  struct stat status {};
  const UniqueDescriptor file = openRegularFile(path, error, status, finalLink);
  if (error) {
    return std::nullopt;
  }
  return readOpenFile(file, status, error, maximumBytes);
}

std::optional<std::string> readWholeFileIn(int folder, const std::string& name, std::error_code& error,
                                           size_t maximumBytes, unsigned* mode, FinalLink finalLink,
                                           FileReach* reach) {
  struct stat status {};
  const UniqueDescriptor file =
      openRegularFile(folder, name, finalLink == FinalLink::refused ? O_NOFOLLOW : 0, error, status);
  if (error) {
    return std::nullopt;
  }
  if (mode != nullptr) {
    *mode = static_cast<unsigned>(status.st_mode & 07777);
  }
  if (reach != nullptr) {
    // Reached without a link at its name, it lies in `folder`.
    *reach = FileReach::ofOpenFile(file.get(), finalLink == FinalLink::refused ? folder : -1);
  }
  return readOpenFile(file, status, error, maximumBytes);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, size_t maximumBytes) {
  std::error_code error;
  return readWholeFile(path, error, maximumBytes);
}

bool forEachLineOfFile(const std::filesystem::path& path, std::error_code& error,
                       const std::function<void(std::string_view line)>& visit) {
  struct stat status {};
  const UniqueDescriptor file = openRegularFile(path, error, status);
  if (error) {
    return false;
  }
  std::string partial;  // a line that began in an earlier piece
  const bool whole = readInPieces(file, error, [&](std::string_view rest) {
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      if (partial.empty()) {
        visit(rest.substr(0, end));
      } else {
        partial.append(rest.substr(0, end));
        visit(partial);
        partial.clear();
      }
      rest.remove_prefix(end + 1);
    }
    partial.append(rest);
    return true;
  });
  if (whole && !partial.empty()) {
    visit(partial);
  }
  return whole;
}

std::error_code writeFileAtomically(const std::filesystem::path& givenPath, std::string_view contents,
                                    AtomicWriteOptions options) {
  std::error_code error;
  // A destination that is a link to a file (a settings file kept in a
  // dotfiles folder) is written where it leads, so the link keeps working,
  // unless the caller asks for the link to be replaced; a dangling link, or
  // one that leads to anything but a file, is replaced.
  std::filesystem::path path = givenPath;
  struct stat existing {};
  if (::lstat(givenPath.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
    if (const std::optional<std::string> resolved = options.followLinks ? realPath(givenPath) : std::nullopt) {
      struct stat target {};
      if (::stat(resolved->c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
        path = *resolved;
      }
    }
  }
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (options.createParentFolders) {
    createFolders(folder, error);
    if (error) {
      return error;
    }
  }
  // A rewrite is read by no one who could not read the file it replaces (a
  // user who made it private, or shared it with one other user, keeps it
  // so), and never by more than asked for. A folder reached through a
  // magic link of /proc lies in another process's view of the file system:
  // nothing is written there.
  const UniqueDescriptor place(openWithoutMagicLinks(folder.native(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (place.get() < 0) {
    return lastError();
  }
  const std::string name = path.filename().string();
  const FileReach replaced = FileReach::ofFileIn(place.get(), name);
  const auto permissions = static_cast<mode_t>(options.permissions & 07777);

  // What earlier writes of this file left when they were killed on the way.
  const std::string temporaryPrefix = name + ".tmp-";
  removeLeftoverTemporaryFiles(place.get(), [&](std::string_view entry) {
    return isRandomlyNamed(entry, temporaryPrefix, temporaryNameLength);
  });
  // The creation mode of a new file passes through the umask; one that
  // replaces a file is its owner's alone until it is given the old one's
  // readers. Held until it has taken the file's place (or is removed).
  std::optional<HeldTemporaryFile> made = makeHeldTemporaryFile(
      place.get(), [&] { return temporaryPrefix + randomNameSuffix(temporaryNameLength); },
      replaced.limitsNothing() ? permissions : permissions & 0700, error);
  if (!made) {
    return error;
  }
  const std::filesystem::path temporary = folder / made->name;
  UniqueDescriptor file = std::move(made->file);
  const UniqueDescriptor held(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  auto fail = [&](std::error_code failure) {
    ::unlink(temporary.c_str());
    return failure;
  };
  if (held.get() < 0) {
    return fail(lastError());
  }
  // Made by root among another user's files, it is theirs (best effort: a
  // file left root's is no worse than before).
  (void)giveToFolderOwner(file.get(), place.get());
  if (!replaced.limitsNothing()) {
    if (const std::error_code failure = replaced.giveTo(file.get(), place.get(), permissions)) {
      return fail(failure);
    }
  }

  if (const std::error_code failure = writeAllAndFlush(file.get(), contents)) {
    return fail(failure);
  }
  if (options.withTemporaryFile) {
    if (const std::error_code failure = options.withTemporaryFile(file.get())) {
      return fail(failure);
    }
  }
  if (::close(file.release()) != 0) {
    return fail(lastError());
  }
  if (options.beforeReplacing) {
    if (const std::error_code failure = options.beforeReplacing(path)) {
      return fail(failure);
    }
  }
  if (options.replace) {
    if (const std::error_code failure = options.replace(temporary, path)) {
      return fail(failure);
    }
  } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return fail(lastError());
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  UniqueDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) {
    ::fsync(directory.get());
  }
  return {};
}

std::error_code writeFileAtomicallyIn(int folder, const std::string& name, std::string_view contents,
                                      unsigned permissions, const FileReach& madeFrom) {
  FileReach reach = madeFrom;
  reach.limitedBy(FileReach::ofFileIn(folder, name));
  const std::string temporaryPrefix = "." + name + ".tmp-";
  removeLeftoverTemporaryFiles(folder, [&](std::string_view entry) {
    return isRandomlyNamed(entry, temporaryPrefix, temporaryNameLength);
  });
  // The owner's alone until it is given its readers; held until it has
  // taken the file's place (or is removed).
  std::error_code error;
  std::optional<HeldTemporaryFile> made = makeHeldTemporaryFile(
      folder, [&] { return temporaryPrefix + randomNameSuffix(temporaryNameLength); },
      static_cast<mode_t>(permissions & 0700), error);
  if (!made) {
    return error;
  }
  const std::string temporary = std::move(made->name);
  UniqueDescriptor file = std::move(made->file);
  const UniqueDescriptor held(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  auto fail = [&](std::error_code failure) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return failure;
  };
  if (held.get() < 0) {
    return fail(lastError());
  }
  (void)giveToFolderOwner(file.get(), folder);
  // The creation mode passes through the umask; what is given here is set exactly.
  if (const std::error_code failure = reach.giveTo(file.get(), folder, permissions)) {
    return fail(failure);
  }
  if (const std::error_code failure = writeAllAndFlush(file.get(), contents)) {
    return fail(failure);
  }
  if (::close(file.release()) != 0) {
    return fail(lastError());
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    return fail(lastError());
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  UniqueDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) {
    ::fsync(directory.get());
  }
  return {};
}

namespace {

// "<name>.damaged-<yyyyMMdd-HHmmss>", then with "-1", "-2" ... added, offered
// to `place` in turn until it takes one (true) or fails otherwise (errno
// other than EEXIST): an earlier damaged copy is never replaced.
std::optional<std::filesystem::path> placeDamagedFile(
    const std::filesystem::path& path, const std::function<bool(const std::filesystem::path&)>& place) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path target = path;
    target += ".damaged-";
    target += stamp;
    if (attempt > 0) {
      target += "-" + std::to_string(attempt);
    }
    if (place(target)) {
      return target;
    }
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  errno = EEXIST;
  return std::nullopt;
}

// A new file at `target` (never replacing one) in the open folder `folder`
// with the contents of the open file `source` and who may read it
// (`reach`), flushed; removed again when any step fails.
bool copyInto(int source, const FileReach& reach, int folder, const std::filesystem::path& target) {
  UniqueDescriptor copy(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (copy.get() < 0) {
    return false;
  }
  const auto fail = [&] {
    const int failure = errno;
    ::unlink(target.c_str());
    errno = failure;
    return false;
  };
  (void)giveToFolderOwner(copy.get(), folder);
  if (const std::error_code failure = reach.giveTo(copy.get(), folder, 0666)) {
    errno = failure.value();
    return fail();
  }
  if (::lseek(source, 0, SEEK_SET) != 0) {
    return fail();
  }
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(source, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return fail();
    }
    if (count == 0) {
      break;
    }
    for (ssize_t done = 0; done < count;) {
      const ssize_t written = ::write(copy.get(), buffer + done, static_cast<size_t>(count - done));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        if (written == 0) {
          errno = EIO;
        }
        return fail();
      }
      done += written;
    }
  }
  if (::fsync(copy.get()) != 0 || ::close(copy.release()) != 0) {
    return fail();
  }
  return true;
}

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool isDamagedFileName(std::string_view name, std::string_view of) {
  const std::string prefix = std::string(of) + ".damaged-";
  if (!name.starts_with(prefix)) {
    return false;
  }
  const std::string_view stamp = name.substr(prefix.size());
  // yyyyMMdd-HHmmss, then perhaps "-<counter>".
  if (stamp.size() < 15 || !isDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !isDigits(stamp.substr(9, 6))) {
    return false;
  }
  const std::string_view counter = stamp.substr(15);
  return counter.empty() || (counter[0] == '-' && isDigits(counter.substr(1)));
}

std::optional<std::filesystem::path> moveDamagedFileAside(const std::filesystem::path& path) {
  return placeDamagedFile(path, [&](const std::filesystem::path& target) {
    return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
  });
}

std::optional<std::filesystem::path> keepDamagedFileCopy(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    error = lastError();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::operation_not_supported);
    return std::nullopt;
  }
  const UniqueDescriptor source(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::optional<std::filesystem::path> kept;
  if (source.get() >= 0) {
    const UniqueDescriptor place(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const FileReach reach = FileReach::ofOpenFile(source.get(), place.get());
    kept = placeDamagedFile(
        path, [&](const std::filesystem::path& target) { return copyInto(source.get(), reach, place.get(), target); });
  }
  if (!kept) {
    // Unreadable, or no room for a copy: a second name needs neither.
    kept = placeDamagedFile(path, [&](const std::filesystem::path& target) {
      return ::link(path.c_str(), target.c_str()) == 0;
    });
  }
  if (!kept) {
    error = lastError();
    return std::nullopt;
  }
  // The new name's entry in its folder reaches the disk too.
  UniqueDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) {
    ::fsync(directory.get());
  }
  return kept;
}

}  // namespace vorn
