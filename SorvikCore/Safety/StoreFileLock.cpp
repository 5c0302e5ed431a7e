#include "SorvikCore/Safety/StoreFileLock.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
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

LockIdentity identityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

std::error_code lastError() { return {errno, std::generic_category()}; }

// A store rewritten, removed or redirected means taking the lock again on
// what is there now. A store another writer rewrote while this one waited
// for it is the others' progress and costs nothing; anything else (a change
// in the moment between finding the file and locking it, a store removed or
// redirected) counts, this many times at most.
constexpr int maximumAttempts = 64;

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
  return identityOf(info);
}

// Takes the lock, waiting for it when another holds it (`waited` tells);
// the error that stopped it, or 0.
int lockExclusively(int descriptor, bool& waited) {
  waited = false;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    return 0;
  }
  if (errno != EWOULDBLOCK && errno != EINTR) {
    return errno;
  }
  waited = true;
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// The store file at `path`, opened to be locked: for reading and writing
// where it may be written (NFS and SMB lock only files open for writing),
// else for reading (a store made read-only is still replaced by its
// writes' renames, and a local lock asks no more). Never through a link at
// its name, nor waiting on a FIFO that took its place.
vorn::UniqueDescriptor openStoreFile(const std::filesystem::path& path) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int descriptor = ::open(path.c_str(), O_RDWR | flags);
  if (descriptor < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    descriptor = ::open(path.c_str(), O_RDONLY | flags);
  }
  return vorn::UniqueDescriptor(descriptor);
}

// Takes away the empty store file a lock made, while its name still leads
// to it and nothing was written into it: a lock leaves no store behind
// where there was none.
void removeIfStillEmpty(const std::filesystem::path& path, int descriptor, const LockIdentity& identity) {
  struct stat now {};
  if (::fstat(descriptor, &now) == 0 && now.st_size == 0 && identityAt(path) == identity) {
    ::unlink(path.c_str());
  }
}

}  // namespace

struct StoreFileLock::Held {
  vorn::UniqueDescriptor descriptor;
  LockIdentity identity{};
  // The empty store file the lock made, while it is still the file locked.
  std::filesystem::path madeEmpty;
};

namespace {

// What this thread holds, outermost first.
thread_local std::vector<std::unique_ptr<StoreFileLock::Held>> heldByThisThread;

StoreFileLock::Held* heldHere(const LockIdentity& identity) {
  const auto found = std::find_if(heldByThisThread.begin(), heldByThisThread.end(),
                                  [&](const auto& held) { return held->identity == identity; });
  return found == heldByThisThread.end() ? nullptr : found->get();
}

}  // namespace

std::filesystem::path StoreFileLock::lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  return lockFile;
}

StoreFileLock::StoreFileLock(const std::filesystem::path& file) : file_(file) {
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error_);
    if (error_) {
      return;
    }
  }
  for (int attempt = 0; attempt < maximumAttempts;) {
    const std::optional<std::filesystem::path> resolved = resolvedStoreFile(file_, error_);
    if (!resolved) {
      return;
    }
    switch (lock(*resolved)) {
      case Attempt::taken:
        resolvedFile_ = *resolved;
        return;
      case Attempt::failed:
        return;
      case Attempt::movedWhileWaiting:
        break;
      case Attempt::moved:
        ++attempt;
        break;
    }
  }
  error_ = std::make_error_code(std::errc::resource_unavailable_try_again);
}

StoreFileLock::Attempt StoreFileLock::lock(const std::filesystem::path& resolved) {
  struct stat entry {};
  const bool present = ::lstat(resolved.c_str(), &entry) == 0;
  if (!present && errno != ENOENT) {
    error_ = lastError();
    return Attempt::failed;
  }
  std::filesystem::path lockedPath = resolved;
  vorn::UniqueDescriptor descriptor;
  bool madeEmpty = false;
  if (!present) {
    // No store yet: an empty one is made to carry the lock, as the first
    // write would make it; until then it counts as missing.
    descriptor = vorn::UniqueDescriptor(
        ::open(resolved.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
    if (descriptor.get() < 0) {
      if (errno == EEXIST) {
        return Attempt::moved;
      }
      error_ = lastError();
      return Attempt::failed;
    }
    madeEmpty = true;
  } else if (S_ISREG(entry.st_mode)) {
    descriptor = openStoreFile(resolved);
    if (descriptor.get() < 0) {
      if (errno == ENOENT || errno == ELOOP) {
        return Attempt::moved;  // replaced since it was looked at
      }
      error_ = lastError();
      return Attempt::failed;
    }
  } else {
    // Something that is no file holds the store's name until a write
    // replaces it: meanwhile the file beside it is the lock. Non-blocking,
    // so that a FIFO planted at its name is not waited on.
    lockedPath = lockFileFor(resolved);
    descriptor = vorn::UniqueDescriptor(
        ::open(lockedPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (descriptor.get() < 0) {
      error_ = lastError();
      return Attempt::failed;
    }
  }
  struct stat opened {};
  if (::fstat(descriptor.get(), &opened) != 0) {
    error_ = lastError();
    return Attempt::failed;
  }
  if (!S_ISREG(opened.st_mode)) {
    if (lockedPath == resolved) {
      return Attempt::moved;  // the file became something else since it was looked at
    }
    error_ = std::make_error_code(std::errc::operation_not_supported);
    return Attempt::failed;
  }
  const LockIdentity identity = identityOf(opened);
  if (Held* outer = heldHere(identity)) {
    // Nested: closing this second descriptor leaves the outer lock alone,
    // since an flock belongs to the open file that took it.
    held_ = outer;
    return Attempt::taken;
  }
  bool waited = false;
  if (const int failure = lockExclusively(descriptor.get(), waited); failure != 0) {
    if (madeEmpty) {
      removeIfStillEmpty(resolved, descriptor.get(), identity);
    }
    error_ = {failure, std::generic_category()};
    return Attempt::failed;
  }
  // What was locked guards the store only while the store's name still
  // leads to it (the file beside: while the same thing that is no file
  // still holds that name) and the store still lies where it was found.
  std::error_code ignored;
  const bool inPlace = identityAt(lockedPath) == identity && resolvedStoreFile(file_, ignored) == resolved &&
                       (lockedPath == resolved || identityAt(resolved) == identityOf(entry));
  if (!inPlace) {
    if (madeEmpty) {
      removeIfStillEmpty(resolved, descriptor.get(), identity);
    }
    return waited ? Attempt::movedWhileWaiting : Attempt::moved;
  }
  auto held = std::make_unique<Held>();
  held->descriptor = std::move(descriptor);
  held->identity = identity;
  if (madeEmpty) {
    held->madeEmpty = resolved;
  }
  held_ = held.get();
  outermost_ = true;
  heldByThisThread.push_back(std::move(held));
  return Attempt::taken;
}

std::error_code StoreFileLock::writeAtomically(std::string_view contents, vorn::AtomicWriteOptions options) const {
  if (held_ == nullptr) {
    return error_ ? error_ : std::make_error_code(std::errc::no_lock_available);
  }
  // The new file is locked while it is still the temporary one nobody
  // else knows, so the lock never stands free under the store's name.
  vorn::UniqueDescriptor successor;
  LockIdentity successorIdentity{};
  options.withTemporaryFile = [&, given = std::move(options.withTemporaryFile)](int temporary) -> std::error_code {
    if (given) {
      if (const std::error_code failure = given(temporary)) {
        return failure;
      }
    }
    successor = vorn::UniqueDescriptor(::fcntl(temporary, F_DUPFD_CLOEXEC, 0));
    struct stat info {};
    if (successor.get() < 0 || ::fstat(successor.get(), &info) != 0 ||
        ::flock(successor.get(), LOCK_EX | LOCK_NB) != 0) {
      return lastError();
    }
    successorIdentity = identityOf(info);
    return {};
  };
  const std::error_code error = vorn::writeFileAtomically(resolvedFile_, contents, std::move(options));
  if (!error) {
    const vorn::UniqueDescriptor replaced = std::exchange(held_->descriptor, std::move(successor));
    held_->identity = successorIdentity;
    held_->madeEmpty.clear();
    ::flock(replaced.get(), LOCK_UN);
  }
  return error;
}

StoreFileLock::~StoreFileLock() {
  if (!outermost_) {
    return;
  }
  const auto found = std::find_if(heldByThisThread.begin(), heldByThisThread.end(),
                                  [&](const auto& held) { return held.get() == held_; });
  if (found == heldByThisThread.end()) {
    return;
  }
  const std::unique_ptr<Held> held = std::move(*found);
  heldByThisThread.erase(found);
  if (!held->madeEmpty.empty()) {
    removeIfStillEmpty(held->madeEmpty, held->descriptor.get(), held->identity);
  }
  // Explicitly, in case a child forked meanwhile still shares the descriptor.
  ::flock(held->descriptor.get(), LOCK_UN);
}

}  // namespace sorvik
