#include "SorvikCore/Safety/StoreFileLock.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

struct LockIdentity {
  dev_t device;
  ino_t inode;

  friend bool operator==(const LockIdentity&, const LockIdentity&) = default;
};

// The folders and lock files this thread holds, outermost first.
thread_local std::vector<LockIdentity> heldByThisThread;

std::error_code lastError() { return {errno, std::generic_category()}; }

bool isHeldByThisThread(const LockIdentity& identity) {
  return std::find(heldByThisThread.begin(), heldByThisThread.end(), identity) != heldByThisThread.end();
}

// A folder removed, renamed or replaced, or a link of the store redirected,
// while this process waited no longer guards the store, so the wait starts
// again; this many times at most.
constexpr int maximumAttempts = 16;

// Where the store really lies, by the rule its writes follow: a link to a
// file is followed (it is written where it leads), anything else at the
// store's name is the store's own entry, in its folder as the kernel
// reaches it.
std::optional<std::filesystem::path> resolvedStoreFile(const std::filesystem::path& file, std::error_code& error) {
  struct stat entry {};
  if (::lstat(file.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    struct stat target {};
    if (::stat(file.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
      if (std::optional<std::string> resolved = vorn::realPath(file)) {
        return std::filesystem::path(std::move(*resolved));
      }
    }
  }
  std::optional<std::string> folder = vorn::realPath(file.has_parent_path() ? file.parent_path() : ".");
  if (!folder) {
    error = lastError();
    return std::nullopt;
  }
  return std::filesystem::path(std::move(*folder)) / file.filename();
}

std::optional<LockIdentity> identityAt(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return LockIdentity{info.st_dev, info.st_ino};
}

// The errors of a file system that locks only files open for writing (NFS
// emulates flock with byte-range locks, and so does SMB), or of a folder
// that may be searched but not read.
bool folderCannotBeLocked(int error) {
  return error == EBADF || error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == EACCES;
}

int lockExclusively(int descriptor) {
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

std::filesystem::path StoreFileLock::lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  return lockFile;
}

StoreFileLock::StoreFileLock(const std::filesystem::path& file, Place place) : file_(file) {
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error_);
    if (error_) {
      return;
    }
  }
  for (int attempt = 0; attempt < maximumAttempts; ++attempt) {
    const std::optional<std::filesystem::path> resolved = resolvedStoreFile(file_, error_);
    if (!resolved) {
      return;
    }
    Attempt outcome = place == Place::folder ? lockFolder(*resolved) : lockFileBeside(*resolved);
    if (outcome == Attempt::unsupported) {
      place = Place::fileBeside;
      outcome = lockFileBeside(*resolved);
    }
    switch (outcome) {
      case Attempt::taken:
        resolvedFile_ = *resolved;
        return;
      case Attempt::failed:
        return;
      case Attempt::moved:
      case Attempt::unsupported:
        break;
    }
  }
  error_ = std::make_error_code(std::errc::resource_unavailable_try_again);
}

StoreFileLock::Attempt StoreFileLock::lockFolder(const std::filesystem::path& resolved) {
  const std::filesystem::path folder = resolved.parent_path();
  vorn::UniqueDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (descriptor.get() < 0) {
    if (folderCannotBeLocked(errno)) {
      return Attempt::unsupported;
    }
    error_ = lastError();
    return Attempt::failed;
  }
  struct stat opened {};
  if (::fstat(descriptor.get(), &opened) != 0) {
    error_ = lastError();
    return Attempt::failed;
  }
  if (isHeldByThisThread({opened.st_dev, opened.st_ino})) {
    // Nested: closing this second descriptor leaves the outer lock alone,
    // since an flock belongs to the descriptor that took it.
    return Attempt::taken;
  }
  if (const int failure = lockExclusively(descriptor.get()); failure != 0) {
    if (folderCannotBeLocked(failure)) {
      return Attempt::unsupported;
    }
    error_ = {failure, std::generic_category()};
    return Attempt::failed;
  }
  return holdIfStillInPlace(std::move(descriptor), folder, resolved, opened.st_dev, opened.st_ino);
}

StoreFileLock::Attempt StoreFileLock::lockFileBeside(const std::filesystem::path& resolved) {
  const std::filesystem::path lockFile = lockFileFor(resolved);
  // Non-blocking, so that a FIFO planted at the name is not waited on.
  vorn::UniqueDescriptor descriptor(
      ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
  if (descriptor.get() < 0) {
    error_ = lastError();
    return Attempt::failed;
  }
  struct stat opened {};
  if (::fstat(descriptor.get(), &opened) != 0) {
    error_ = lastError();
    return Attempt::failed;
  }
  if (!S_ISREG(opened.st_mode)) {
    error_ = std::make_error_code(std::errc::operation_not_supported);
    return Attempt::failed;
  }
  if (isHeldByThisThread({opened.st_dev, opened.st_ino})) {
    return Attempt::taken;
  }
  if (const int failure = lockExclusively(descriptor.get()); failure != 0) {
    error_ = {failure, std::generic_category()};
    return Attempt::failed;
  }
  return holdIfStillInPlace(std::move(descriptor), lockFile, resolved, opened.st_dev, opened.st_ino);
}

// What was locked guards the store only while its path still names it and
// the store still lies where it was found: a lock file or folder removed or
// replaced, or a link of the store redirected, while this process waited
// means waiting again on what is there now.
StoreFileLock::Attempt StoreFileLock::holdIfStillInPlace(vorn::UniqueDescriptor descriptor,
                                                         const std::filesystem::path& lockedPath,
                                                         const std::filesystem::path& resolved, dev_t device,
                                                         ino_t inode) {
  const LockIdentity identity{device, inode};
  std::error_code error;
  const std::optional<std::filesystem::path> now = resolvedStoreFile(file_, error);
  if (identityAt(lockedPath) != identity || now != resolved) {
    return Attempt::moved;
  }
  descriptor_ = std::move(descriptor);
  device_ = device;
  inode_ = inode;
  heldByThisThread.push_back(identity);
  return Attempt::taken;
}

StoreFileLock::~StoreFileLock() {
  if (descriptor_.get() < 0) {
    return;
  }
  const auto held = std::find(heldByThisThread.rbegin(), heldByThisThread.rend(), LockIdentity{device_, inode_});
  if (held != heldByThisThread.rend()) {
    heldByThisThread.erase(std::next(held).base());
  }
  // Explicitly, in case a child forked meanwhile still shares the descriptor.
  ::flock(descriptor_.get(), LOCK_UN);
}

}  // namespace sorvik
