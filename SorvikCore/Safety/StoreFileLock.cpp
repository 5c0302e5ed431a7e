#include "SorvikCore/Safety/StoreFileLock.h"

#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/HeldTemporaryFile.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string>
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

std::error_code changedWhileWriting() { return make_error_code(StoreFileError::changedWhileWriting); }

// A store rewritten, removed or redirected means taking the lock again on
// what is there now. A store another writer rewrote while this one waited
// for it is the others' progress and costs nothing; anything else (a change
// in the moment between finding a file and locking it, a store or lock file
// removed or redirected) counts, this many times at most.
constexpr int maximumAttempts = 64;

std::atomic<const StoreFileLock::Moments*> reportedMoments{nullptr};

void reportMoment(std::function<void()> StoreFileLock::Moments::*moment) {
  if (const StoreFileLock::Moments* moments = reportedMoments.load(); moments != nullptr && moments->*moment) {
    (moments->*moment)();
  }
}

void reportStep(StoreFileLock::WriteStep step) {
  if (const StoreFileLock::Moments* moments = reportedMoments.load(); moments != nullptr && moments->writeStep) {
    moments->writeStep(step);
  }
}

std::optional<struct stat> entryAt(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return info;
}

std::optional<LockIdentity> identityAt(const std::filesystem::path& path) {
  const std::optional<struct stat> entry = entryAt(path);
  return entry ? std::optional<LockIdentity>(identityOf(*entry)) : std::nullopt;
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
  reportMoment(&StoreFileLock::Moments::waitBegins);
  int failure = 0;
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  reportMoment(&StoreFileLock::Moments::waitEnds);
  return failure;
}

// The store file, to be locked: opened for reading and writing where it
// may be written (NFS and SMB lock only files open for writing), else for
// reading (a local lock asks no more). Never through a link at its name,
// nor waiting on a FIFO that took its place.
constexpr int lockOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

vorn::UniqueDescriptor openToLock(const std::filesystem::path& path) {
  int descriptor = ::open(path.c_str(), O_RDWR | lockOpenFlags);
  if (descriptor < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    descriptor = ::open(path.c_str(), O_RDONLY | lockOpenFlags);
  }
  return vorn::UniqueDescriptor(descriptor);
}

// The lock file as it was opened, made or found.
struct OpenedLockFile {
  vorn::UniqueDescriptor file;
  // Why there is none: the reason the change is refused with.
  int error = 0;
  // None for now, to be looked for again: one made or removed by another
  // writer in between, or one this user could not open for writing,
  // removed from a folder of the user's own.
  bool lookAgain = false;
};

// Opens the lock file as the store file above, and makes it where it is
// missing: 0644 whatever the umask says, so that every writer of the
// store's folder can lock it, and, made by root among another user's
// files, that user's (vorn::giveToFolderOwner). One the user cannot open
// for writing in a folder of the user's own is not another writer's: only
// a run as another user (root, whose umask may have made it 0600) leaves
// one there, and kept, it would refuse every change of the user's for
// good. It holds nothing, and a lock file that goes away is what every
// writer is ready for (see the header), so it is removed, and made anew.
// Where it cannot be made (a read-only volume, a folder the user cannot
// write), the reason is given as it is.
OpenedLockFile openLockFile(const std::filesystem::path& path) {
  OpenedLockFile opened;
  opened.file = vorn::UniqueDescriptor(::open(path.c_str(), O_RDWR | lockOpenFlags));
  if (opened.file.get() >= 0) {
    return opened;
  }
  const int notOpened = errno;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (notOpened == ENOENT) {
    opened.file = vorn::UniqueDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | lockOpenFlags, 0644));
    if (opened.file.get() < 0) {
      opened.lookAgain = errno == EEXIST;
      opened.error = opened.lookAgain ? 0 : errno;
      return opened;
    }
    ::fchmod(opened.file.get(), 0644);
    if (const vorn::UniqueDescriptor place(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        place.get() >= 0) {
      (void)vorn::giveToFolderOwner(opened.file.get(), place.get());
    }
    return opened;
  }
  if (notOpened != EACCES && notOpened != EPERM && notOpened != EROFS && notOpened != ETXTBSY) {
    opened.error = notOpened;
    return opened;
  }
  struct stat place {};
  if ((notOpened == EACCES || notOpened == EPERM) && ::geteuid() != 0 && ::stat(folder.c_str(), &place) == 0 &&
      place.st_uid == ::geteuid()) {
    struct stat lockFile {};
    if (::lstat(path.c_str(), &lockFile) == 0 && S_ISREG(lockFile.st_mode) &&
        (::unlink(path.c_str()) == 0 || errno == ENOENT)) {
      opened.lookAgain = true;
      return opened;
    }
  }
  opened.file = vorn::UniqueDescriptor(::open(path.c_str(), O_RDONLY | lockOpenFlags));
  if (opened.file.get() < 0) {
    opened.lookAgain = errno == ENOENT;  // another user's, removed in between
    opened.error = opened.lookAgain ? 0 : errno;
  }
  return opened;
}

// The whole of the open file from its start.
bool readAll(int descriptor, std::string& contents, std::error_code& error) {
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, offset);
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
    contents.append(buffer, static_cast<size_t>(count));
    offset += count;
  }
}

// The flags a file system without them refuses: the checks are then made
// right before a plain rename.
bool flagsRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The name a change's new file takes right before the swap that puts it in
// the store's place where that held a file: "<store>.tmp-<random>-<new
// file's inode>-<inode of the file it replaces>". Named so, whatever a
// writer killed after the swap leaves there can be told by what it is.
std::string swapName(const std::filesystem::path& temporary, ino_t successor, ino_t replaced) {
  return temporary.filename().string() + "-" + std::to_string(successor) + "-" + std::to_string(replaced);
}

struct SwapName {
  std::string name;
  ino_t successor = 0;
  ino_t replaced = 0;
};

std::optional<ino_t> inodeNumber(std::string_view text) {
  ino_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc{} || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// The swap names of the store `storeName` (see swapName).
std::optional<SwapName> parseSwapName(std::string_view name, const std::string& storeName) {
  constexpr size_t randomLength = 10;
  const std::string prefix = storeName + ".tmp-";
  if (!name.starts_with(prefix) || name.size() < prefix.size() + randomLength + 4 ||
      !vorn::isRandomlyNamed(name.substr(0, prefix.size() + randomLength), prefix, randomLength) ||
      name[prefix.size() + randomLength] != '-') {
    return std::nullopt;
  }
  const std::string_view numbers = name.substr(prefix.size() + randomLength + 1);
  const size_t dash = numbers.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<ino_t> successor = inodeNumber(numbers.substr(0, dash));
  const std::optional<ino_t> replaced = inodeNumber(numbers.substr(dash + 1));
  if (!successor || !replaced) {
    return std::nullopt;
  }
  return SwapName{std::string(name), *successor, *replaced};
}

// Puts right what writers of the store at `resolved` left when they were
// killed between their swap's first step and its last: each file at a swap
// name whose writer is gone. The writer holds its new file (S) by an flock
// until it is done, so a writer is gone when no one holds S (or this lock
// holds it, as the store file, `lockedStore`). What its swap name holds:
// - S itself: a new file that never took the store's place (or was taken
//   back out): removed, as the change was never said to be saved;
// - the file S replaced: the store's old file, whose contents S carries on
//   (and whose copy, where it was damaged, was kept aside before the swap):
//   removed;
// - anything else: another program's file the swap took out of the
//   store's place, which the writer would have put back. Where S still
//   holds the store's place, it is put back now (S swapped out, and
//   removed); otherwise it is kept aside as a damaged copy, never removed.
// True when the store's place was given back another file.
bool repairLeftovers(const std::filesystem::path& resolved, int lockedStore) {
  const std::filesystem::path folderPath = resolved.has_parent_path() ? resolved.parent_path() : ".";
  const vorn::UniqueDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat place {};
  if (folder.get() < 0 || ::fstat(folder.get(), &place) != 0) {
    return false;
  }
  const std::string storeName = resolved.filename().string();
  std::vector<SwapName> leftovers;
  {
    const int listed = ::dup(folder.get());
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
      if (listed >= 0) {
        ::close(listed);
      }
      return false;  // a folder that cannot be read (written and entered only)
    }
    while (const struct dirent* entry = ::readdir(entries)) {
      if (std::optional<SwapName> leftover = parseSwapName(entry->d_name, storeName)) {
        leftovers.push_back(std::move(*leftover));
      }
    }
    ::closedir(entries);
  }
  struct stat locked {};
  const bool lockedKnown = lockedStore >= 0 && ::fstat(lockedStore, &locked) == 0;
  bool putBack = false;
  for (const SwapName& leftover : leftovers) {
    const char* name = leftover.name.c_str();
    struct stat there {};
    if (::fstatat(folder.get(), name, &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != place.st_dev ||
        (!S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode))) {
      continue;
    }
    struct stat store {};
    const bool storeThere = ::fstatat(folder.get(), storeName.c_str(), &store, AT_SYMLINK_NOFOLLOW) == 0;
    const bool successorHere = there.st_ino == leftover.successor;
    const bool successorInPlace = storeThere && store.st_dev == place.st_dev && store.st_ino == leftover.successor;
    if (successorHere || successorInPlace) {
      const bool heldHere = lockedKnown && locked.st_dev == place.st_dev && locked.st_ino == leftover.successor;
      if (!heldHere) {
        struct stat opened {};
        const std::optional<bool> held =
            vorn::isHeldByAWriter(folder.get(), successorHere ? leftover.name : storeName, opened);
        if (!held || *held || opened.st_dev != place.st_dev || opened.st_ino != leftover.successor) {
          continue;  // its writer still works, or that cannot be told
        }
      }
    }
    if (successorHere || there.st_ino == leftover.replaced) {
      ::unlinkat(folder.get(), name, 0);
      continue;
    }
    if (!successorInPlace) {
      vorn::moveDamagedFileAside(folderPath / leftover.name);
      continue;
    }
    if (::renameat2(folder.get(), name, folder.get(), storeName.c_str(), RENAME_EXCHANGE) != 0) {
      continue;
    }
    putBack = true;
    struct stat out {};
    if (::fstatat(folder.get(), name, &out, AT_SYMLINK_NOFOLLOW) == 0 && out.st_dev == place.st_dev &&
        out.st_ino == leftover.successor) {
      ::unlinkat(folder.get(), name, 0);
    } else {
      // Something changed the store's place meanwhile: what came out is
      // kept, never removed.
      vorn::moveDamagedFileAside(folderPath / leftover.name);
    }
  }
  return putBack;
}

}  // namespace

struct StoreFileLock::Held {
  std::filesystem::path lockFilePath;
  vorn::UniqueDescriptor lockFile;
  LockIdentity lockFileIdentity{};
  // The store file, locked; none where the store's place held no file, or
  // one that could not be opened (`storeOpenError`).
  vorn::UniqueDescriptor store;
  std::optional<struct stat> entry;
  std::error_code storeOpenError;
};

namespace {

// What this thread holds, outermost first.
thread_local std::vector<std::unique_ptr<StoreFileLock::Held>> heldByThisThread;

StoreFileLock::Held* heldHere(const LockIdentity& lockFile) {
  const auto found = std::find_if(heldByThisThread.begin(), heldByThisThread.end(),
                                  [&](const auto& held) { return held->lockFileIdentity == lockFile; });
  return found == heldByThisThread.end() ? nullptr : found->get();
}

}  // namespace

void StoreFileLock::reportMoments(const Moments* moments) { reportedMoments.store(moments); }

std::filesystem::path StoreFileLock::lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  return lockFile;
}

StoreFileLock::StoreFileLock(const std::filesystem::path& file, const StoreDestinationRule& rule) : file_(file) {
  // Judged before anything is made where the store's name leads, the
  // folders it lacks included.
  std::filesystem::path judged = vorn::writtenPlace(file_.native());
  if ((error_ = StoreDestination::refusal(file_, judged, rule))) {
    return;
  }
  if (judged.has_parent_path()) {
    vorn::createFolders(judged.parent_path(), error_);
    if (error_) {
      return;
    }
  }
  for (int attempt = 0; attempt < maximumAttempts;) {
    const std::filesystem::path resolved = vorn::writtenPlace(file_.native());
    if (resolved != judged) {
      if ((error_ = StoreDestination::refusal(file_, resolved, rule))) {
        return;
      }
      judged = resolved;
    }
    switch (lock(resolved)) {
      case Attempt::taken:
        resolvedFile_ = resolved;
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
  const std::filesystem::path lockFilePath = lockFileFor(resolved);
  OpenedLockFile openedLockFile = openLockFile(lockFilePath);
  if (openedLockFile.lookAgain) {
    return Attempt::moved;
  }
  if (openedLockFile.error != 0) {
    error_ = {openedLockFile.error, std::generic_category()};
    return Attempt::failed;
  }
  vorn::UniqueDescriptor lockFile = std::move(openedLockFile.file);
  struct stat opened {};
  if (::fstat(lockFile.get(), &opened) != 0) {
    error_ = lastError();
    return Attempt::failed;
  }
  if (!S_ISREG(opened.st_mode)) {
    error_ = std::make_error_code(std::errc::operation_not_supported);  // a FIFO, say, never waited on
    return Attempt::failed;
  }
  const LockIdentity lockFileIdentity = identityOf(opened);
  if (Held* outer = heldHere(lockFileIdentity)) {
    // Nested: closing this second descriptor leaves the outer lock alone,
    // since an flock belongs to the open file that took it.
    held_ = outer;
    return Attempt::taken;
  }
  bool waited = false;
  if (const int failure = lockExclusively(lockFile.get(), waited); failure != 0) {
    error_ = {failure, std::generic_category()};
    return Attempt::failed;
  }
  const auto moved = [&] { return waited ? Attempt::movedWhileWaiting : Attempt::moved; };

  auto held = std::make_unique<Held>();
  held->lockFilePath = lockFilePath;
  held->lockFile = std::move(lockFile);
  held->lockFileIdentity = lockFileIdentity;
  held->entry = entryAt(resolved);
  if (!held->entry && errno != ENOENT) {
    error_ = lastError();
    return Attempt::failed;
  }
  if (held->entry && S_ISREG(held->entry->st_mode)) {
    held->store = openToLock(resolved);
    struct stat store {};
    if (held->store.get() < 0) {
      if (errno == ENOENT || errno == ELOOP) {
        return moved();  // replaced since it was looked at
      }
      if (errno != EACCES && errno != EPERM) {
        error_ = lastError();
        return Attempt::failed;
      }
      held->storeOpenError = lastError();
    } else if (::fstat(held->store.get(), &store) != 0 || identityOf(store) != identityOf(*held->entry)) {
      return moved();
    } else {
      bool waitedForTheStore = false;
      if (const int failure = lockExclusively(held->store.get(), waitedForTheStore); failure != 0) {
        error_ = {failure, std::generic_category()};
        return Attempt::failed;
      }
      waited = waited || waitedForTheStore;
    }
  }
  // What was locked guards the store only while the store's name still
  // leads where it did and its place still holds what was found there; a
  // lock file removed or replaced meanwhile guards nothing, which matters
  // where no store file is locked as well (a program that keeps removing
  // it keeps no change of an existing store from being made).
  const std::optional<LockIdentity> now = identityAt(resolved);
  const bool sameEntry = held->entry ? now && *now == identityOf(*held->entry) : !now;
  if (vorn::writtenPlace(file_.native()) != resolved.native() || !sameEntry ||
      (held->store.get() < 0 && identityAt(lockFilePath) != lockFileIdentity)) {
    return moved();
  }
  // Inside alone: what killed writers left is put right before the read.
  if (repairLeftovers(resolved, held->store.get())) {
    return moved();  // the store's place holds another file now
  }
  held_ = held.get();
  outermost_ = true;
  heldByThisThread.push_back(std::move(held));
  return Attempt::taken;
}

std::optional<struct stat> StoreFileLock::storeEntry() const {
  return held_ != nullptr ? held_->entry : std::nullopt;
}

std::error_code StoreFileLock::storeOpenError() const {
  return held_ != nullptr ? held_->storeOpenError : std::error_code{};
}

std::optional<std::string> StoreFileLock::readStore(std::error_code& error) const {
  error.clear();
  if (held_ == nullptr) {
    error = error_ ? error_ : std::make_error_code(std::errc::no_lock_available);
    return std::nullopt;
  }
  const std::optional<struct stat>& entry = held_->entry;
  read_ = true;
  readEntry_ = entry ? std::optional<Entry>(Entry{entry->st_dev, entry->st_ino, entry->st_mode & S_IFMT})
                     : std::nullopt;
  if (!entry) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  if (!S_ISREG(entry->st_mode)) {
    // A folder, a link that leads to no file: what reading it by its path
    // meets, as a plain read of the store would.
    return vorn::readWholeFile(resolvedFile_, error);
  }
  if (held_->store.get() < 0) {
    error = held_->storeOpenError;
    return std::nullopt;
  }
  std::string contents;
  if (!readAll(held_->store.get(), contents, error)) {
    return std::nullopt;
  }
  return contents;
}

namespace {

// Puts `temporary` (the new file, `successor`) at `destination` if that still
// holds what the change read (`expected`, nothing for an empty place): the
// compare-and-swap of the header. changedWhileWriting when it does not, with
// the destination left as it is found.
struct Expected {
  LockIdentity identity;
  mode_t type;
};

std::error_code swapIn(const std::filesystem::path& temporary, const std::filesystem::path& destination,
                       const std::optional<Expected>& expected, const LockIdentity& successor) {
  if (expected && (expected->type == S_IFREG || expected->type == S_IFLNK)) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0) {
      if (errno == ENOENT) {
        return changedWhileWriting();  // its place is empty now (or the new file was taken away)
      }
      if (!flagsRefused(errno)) {
        return lastError();
      }
      if (identityAt(destination) != expected->identity) {
        return changedWhileWriting();
      }
      return ::rename(temporary.c_str(), destination.c_str()) == 0 ? std::error_code{} : lastError();
    }
    reportStep(StoreFileLock::WriteStep::swapped);
    if (identityAt(temporary) == expected->identity) {
      ::unlink(temporary.c_str());  // the file read, replaced now (a damaged one has been kept aside)
      return {};
    }
    // Another file was there: it goes back, and the new one is taken away
    // again. Should even that have changed meanwhile, whatever now lies at
    // the temporary name is kept under a name of its own, never removed.
    ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE);
    if (identityAt(temporary) != successor) {
      vorn::moveDamagedFileAside(temporary);
    }
    return changedWhileWriting();
  }
  if (expected && identityAt(destination) == expected->identity) {
    // Something that is no file, left in place (a folder): the rename
    // meets it as it is.
    return ::rename(temporary.c_str(), destination.c_str()) == 0 ? std::error_code{} : lastError();
  }
  // An empty place (or one the change emptied, moving what was there aside).
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno == EEXIST || errno == ENOENT) {
    return changedWhileWriting();  // its place was taken (or the new file taken away) meanwhile
  }
  if (!flagsRefused(errno)) {
    return lastError();
  }
  if (identityAt(destination)) {
    return changedWhileWriting();
  }
  return ::rename(temporary.c_str(), destination.c_str()) == 0 ? std::error_code{} : lastError();
}

}  // namespace

std::error_code StoreFileLock::writeAtomically(std::string_view contents, vorn::AtomicWriteOptions options) const {
  if (held_ == nullptr) {
    return error_ ? error_ : std::make_error_code(std::errc::no_lock_available);
  }
  if (const Moments* moments = reportedMoments.load(); moments != nullptr && moments->writeBegins) {
    moments->writeBegins(resolvedFile_);
  }
  Held& held = *held_;
  // What the write must still find at the store's place: what the change
  // read, or (with no read) what the lock found.
  std::optional<Expected> expected;
  if (read_) {
    if (readEntry_) {
      expected = Expected{{readEntry_->device, readEntry_->inode}, readEntry_->type};
    }
  } else if (held.entry) {
    expected = Expected{identityOf(*held.entry), held.entry->st_mode & S_IFMT};
  }
  // Where the store file is locked too, the swap's own comparison proves
  // that lock in force to the last moment; the lock file, where it is the
  // only lock, is looked at again.
  const bool lockFileOnly = held.store.get() < 0;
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
  options.replace = [&](const std::filesystem::path& temporary,
                         const std::filesystem::path& destination) -> std::error_code {
    if (lockFileOnly && identityAt(held.lockFilePath) != held.lockFileIdentity) {
      return changedWhileWriting();
    }
    if (!expected || (expected->type != S_IFREG && expected->type != S_IFLNK)) {
      reportStep(WriteStep::swapBegins);
      return swapIn(temporary, destination, expected, successorIdentity);  // the temporary name holds it alone
    }
    // A swap, after which the temporary name may hold another file.
    const std::filesystem::path named =
        temporary.parent_path() / swapName(temporary, successorIdentity.inode, expected->identity.inode);
    if (::rename(temporary.c_str(), named.c_str()) != 0) {
      return errno == ENOENT ? changedWhileWriting() : lastError();
    }
    reportStep(WriteStep::swapBegins);
    const std::error_code error = swapIn(named, destination, expected, successorIdentity);
    if (error && identityAt(named) == successorIdentity) {
      ::unlink(named.c_str());
    }
    return error;
  };
  if (const std::error_code error = vorn::writeFileAtomically(resolvedFile_, contents, std::move(options))) {
    return error;
  }
  const vorn::UniqueDescriptor replaced = std::exchange(held.store, std::move(successor));
  ::flock(replaced.get(), LOCK_UN);
  struct stat written {};
  held.entry = ::fstat(held.store.get(), &written) == 0 ? std::optional<struct stat>(written) : std::nullopt;
  held.storeOpenError.clear();
  read_ = true;
  readEntry_ = Entry{successorIdentity.device, successorIdentity.inode, S_IFREG};
  // Written: the store's name must lead to it now.
  struct stat named {};
  if (::stat(file_.c_str(), &named) != 0 || identityOf(named) != successorIdentity) {
    return make_error_code(StoreFileError::changedAfterWriting);
  }
  return {};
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
  // Explicitly, in case a child forked meanwhile still shares the descriptors.
  ::flock(held->store.get(), LOCK_UN);
  ::flock(held->lockFile.get(), LOCK_UN);
}

}  // namespace sorvik
