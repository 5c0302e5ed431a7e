#include "SorvikCore/Safety/StoreFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

struct LockIdentity {
  dev_t device;
  ino_t inode;

  friend bool operator==(const LockIdentity&, const LockIdentity&) = default;
};

// The lock files this thread holds, outermost first.
thread_local std::vector<LockIdentity> heldByThisThread;

std::error_code lastError() { return {errno, std::generic_category()}; }

// A lock file removed (or replaced) while this process waited on it no
// longer guards anything, so the wait starts again on the new one; this many
// times at most.
constexpr int maximumAttempts = 16;

}  // namespace

std::filesystem::path StoreFileLock::lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  return lockFile;
}

StoreFileLock::StoreFileLock(const std::filesystem::path& file) {
  const std::filesystem::path lockFile = lockFileFor(file);
  if (lockFile.has_parent_path()) {
    std::filesystem::create_directories(lockFile.parent_path(), error_);
    if (error_) {
      return;
    }
  }
  for (int attempt = 0; attempt < maximumAttempts; ++attempt) {
    // Non-blocking, so that a FIFO planted at the name is not waited on.
    vorn::UniqueDescriptor descriptor(
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (descriptor.get() < 0) {
      error_ = lastError();
      return;
    }
    struct stat opened {};
    if (::fstat(descriptor.get(), &opened) != 0) {
      error_ = lastError();
      return;
    }
    if (!S_ISREG(opened.st_mode)) {
      error_ = std::make_error_code(std::errc::operation_not_supported);
      return;
    }
    const LockIdentity identity{opened.st_dev, opened.st_ino};
    if (std::find(heldByThisThread.begin(), heldByThisThread.end(), identity) != heldByThisThread.end()) {
      // Nested: closing this second descriptor leaves the outer lock alone,
      // since an flock belongs to the descriptor that took it.
      return;
    }
    while (::flock(descriptor.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        error_ = lastError();
        return;
      }
    }
    struct stat current {};
    if (::lstat(lockFile.c_str(), &current) == 0 && current.st_dev == opened.st_dev &&
        current.st_ino == opened.st_ino) {
      descriptor_ = std::move(descriptor);
      device_ = identity.device;
      inode_ = identity.inode;
      heldByThisThread.push_back(identity);
      return;
    }
  }
  error_ = std::make_error_code(std::errc::resource_unavailable_try_again);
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
