#pragma once
// The exclusive lock that a change to one of the small JSON stores holds
// from its read to its write, and the write that ends the change: changes
// made at the same moment by other processes (a second copy of the
// application), or by other threads with a store value of their own, follow
// one another and none is lost, and no change is said to be saved unless
// the store's name leads to it once it is written.
//
// Two locks, taken in this order:
// - "<file>.lock" beside the file the store's name leads to (where a link
//   leads, so that every name of the store takes the same one). It is the
//   lock that is always there: made on the first change, kept, never
//   opened through a link. A store moved away for a moment, or removed,
//   leaves it in place, so a second writer who finds no store still finds
//   the lock held: the first writer is the only one inside until it is
//   done. It holds nothing and is made 0644 whatever the umask, so that
//   every writer of the store's folder can lock it; made by root among
//   another user's files, it is that user's. One the user cannot open for
//   writing in a folder of the user's own (what a run as root left before)
//   is removed and made anew. Where it cannot be made (a read-only volume,
//   a folder the user cannot write), the change is refused with the reason.
// - an flock on the store file itself, where the store's name holds one,
//   checked once taken to be still the file at the store's name (else both
//   are taken again on what is there): the lock earlier versions take
//   (alone), and the one NFS and SMB, which lock files only, share between
//   machines. A store file its own user cannot open (made unreadable) is
//   guarded by the lock file alone.
// Where the lock file is the only lock held, it is checked once taken, and
// again right before the write, to be still the file at its name: a lock
// file removed meanwhile lets the next writer make another. Where the store
// file is locked as well, that lock and the comparison below keep writers
// apart, so a program that keeps removing the lock file stops no change.
//
// Locks keep out writers, not a program that moves, removes or replaces the
// files (a user, a sync tool). So the write that ends a change is a
// compare-and-swap: right before the new file takes the store's name, that
// name must still hold the very file the change read (renameat2 with
// RENAME_EXCHANGE, then what was swapped out is compared with the file read
// by device and inode, and swapped back when it is another), or still hold
// nothing where the change found nothing (RENAME_NOREPLACE); and where the
// lock file is the only lock held, it must still be the one locked. Where
// the file system refuses those flags (some network ones) the same checks
// are made right before a plain rename, which leaves a moment between them.
// A failed check writes nothing and refuses the write with
// StoreFileError::changedWhileWriting: change() then makes the change again
// from a fresh read under a fresh lock, a bounded number of times (a
// program that never stops changing the store gets a refusal, not a hang).
// After the rename the store's name must lead to the new file, else the
// write reports StoreFileError::changedAfterWriting, and the change is not
// made again: the file written may come back to the name (a store moved
// away and back), and the change would then count twice. The new file is
// locked before it takes the store's name, so the store file's lock passes
// to it without a moment free.
//
// A writer killed between its read and its swap leaves its new file at a
// temporary name, and one killed inside the swap (which takes two steps)
// may leave the store's old file there, or another program's file that it
// would have put back. Those temporary names are the application's own and
// say which files the swap meant (the new file's inode number and the
// replaced one's); the writer holds its new file by an flock until it is
// done. So the next change, once inside, tells a leftover whose writer is
// gone by what it holds: it removes the new file or the old one, and puts
// another program's file back in the store's place (or keeps it aside,
// never removing it). A change made again after such a repair starts from
// a fresh read.
//
// The lock is taken only where the store may be written
// (StoreDestination): where a link leads elsewhere, nothing is made or
// locked there before that place is judged. A thread that holds the lock
// takes it again without waiting (a nested change); the outermost holder
// releases it when destroyed. Readers need no lock: every write is an
// atomic rename.

#include "SorvikCore/Safety/StoreDestination.h"
#include "SorvikCore/Safety/StoreFileError.h"
#include "VornKit/Utilities/FileText.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorvik {

class StoreFileLock {
 public:
  // Waits until the lock is held, creating the store's folder when missing.
  explicit StoreFileLock(const std::filesystem::path& file,
                         const StoreDestinationRule& rule = StoreDestinationRule::ofThisUser());
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  ~StoreFileLock();

  // The lock file's name for a store file.
  static std::filesystem::path lockFileFor(const std::filesystem::path& file);

  bool held() const { return held_ != nullptr; }
  // Why the lock could not be taken; the change must then not be written.
  std::error_code error() const { return error_; }
  // Where the store really lies: what a change held by this lock writes.
  // Empty when the lock is not held.
  const std::filesystem::path& resolvedFile() const { return resolvedFile_; }

  // What the store's place held when the lock was taken (or after this
  // thread's last write under it): nothing where it held nothing.
  std::optional<struct stat> storeEntry() const;
  // Why the store file there could not be opened (its own user may not read
  // it); none otherwise.
  std::error_code storeOpenError() const;

  // The store's contents for a change, read from the store file the lock
  // found: the file the write then compares the store's name with. Nothing,
  // with `error` set, when there is none (no_such_file_or_directory), it
  // cannot be read, or something that is no file holds the store's place.
  std::optional<std::string> readStore(std::error_code& error) const;

  // Writes the store's new contents atomically at resolvedFile() by the
  // compare-and-swap above, the new file locked before it replaces the old
  // one. The lock's error when it is not held.
  std::error_code writeAtomically(std::string_view contents, vorn::AtomicWriteOptions options = {}) const;

  // How many times change() makes a change.
  static constexpr int changeAttempts = 16;

  // Makes a change of the store at `file`: `makeChange(lock)` reads the
  // store through the lock it is given, changes it and writes it, and
  // returns its StoreUpdate. A write refused because the store changed
  // meanwhile (StoreFileError::changedWhileWriting) is made again from a
  // fresh read under a fresh lock, up to changeAttempts times in all; the
  // last refusal is returned.
  template <typename MakeChange>
  static auto change(const std::filesystem::path& file, const StoreDestinationRule& rule, MakeChange&& makeChange) {
    for (int attempt = 1;; ++attempt) {
      const StoreFileLock lock(file, rule);
      auto update = makeChange(lock);
      if (update.writeError != StoreFileError::changedWhileWriting || attempt == changeAttempts) {
        return update;
      }
    }
  }

  // For tests that must put something exactly between a lock and its
  // write: moments of every change of the process, reported on the thread
  // making it. Unset (the default), nothing is reported.
  enum class WriteStep {
    // The new file is on the disk at its temporary name, a copy of the old
    // one kept aside where one must be, right before the swap.
    swapBegins,
    // The swap's first step is made: the new file holds the store's place,
    // and what held it is at the temporary name, not yet looked at.
    swapped,
  };
  struct Moments {
    std::function<void()> waitBegins;  // a lock another holds is about to be waited for...
    std::function<void()> waitEnds;    // ...and the wait has ended
    // A change's write begins: its lock taken, its read made.
    std::function<void(const std::filesystem::path& storeFile)> writeBegins;
    // A write reaches a step (for a writer killed there).
    std::function<void(WriteStep step)> writeStep;
  };
  // `moments` must outlive every change made while it is set.
  static void reportMoments(const Moments* moments);

  struct Held;  // what this thread holds, shared by its nested holders

 private:
  enum class Attempt { taken, moved, movedWhileWaiting, failed };
  Attempt lock(const std::filesystem::path& resolved);

  std::filesystem::path file_;
  std::filesystem::path resolvedFile_;
  Held* held_ = nullptr;
  bool outermost_ = false;
  std::error_code error_;
  // The store's place as the change read it (readStore): what its write
  // must still find there.
  struct Entry {
    dev_t device;
    ino_t inode;
    mode_t type;
  };
  mutable bool read_ = false;
  mutable std::optional<Entry> readEntry_;
};

}  // namespace sorvik
