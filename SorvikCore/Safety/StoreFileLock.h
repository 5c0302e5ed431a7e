#pragma once
// The exclusive lock that a change to one of the small JSON stores holds from
// its read to its write, so that changes made at the same moment by other
// processes (a second copy of the application), or by other threads with a
// store value of their own, follow one another and none is lost.
//
// It is an flock on the store file itself: the regular file that really
// holds the store (the store's own link and the links on its way followed,
// as its writes follow them), opened without following a link at its name.
// Every writer takes that one lock, on every file system (NFS and SMB lock
// only files, never folders) and whatever it may read: nothing beside the
// store stands in for it, so nothing can be removed to open it, and removing
// the store itself removes what it guards. The lock is checked after it is
// taken: the store's name must still lead to the file locked, else (the
// store was rewritten, removed or redirected meanwhile) it is taken again on
// what is there now. A change writes through writeAtomically, which locks
// the new file before it takes the store's name, so the lock passes to it
// without a moment free. Where no store file exists yet an empty one is made
// to be locked (an empty store file counts as missing) and is taken away
// again, still empty, when the lock is released. Only where the store's name
// holds something that is no file (a folder, a FIFO, a link that leads to
// none) until a write replaces it is the lock "<file>.lock" beside the store,
// created 0600 and never opened through a link.
//
// A thread that holds the lock takes it again without waiting (a nested
// change); the outermost holder releases it when destroyed. Readers need no
// lock: every write is an atomic rename.

#include "VornKit/Utilities/FileText.h"

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace sorvik {

class StoreFileLock {
 public:
  // Waits until the lock is held, creating the file's folder when missing.
  explicit StoreFileLock(const std::filesystem::path& file);
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  ~StoreFileLock();

  // The lock file's name for a store file (the lock taken while the store's
  // name holds no file).
  static std::filesystem::path lockFileFor(const std::filesystem::path& file);

  bool held() const { return !error_; }
  // Why the lock could not be taken; the change must then not be written.
  std::error_code error() const { return error_; }
  // Where the store really lies: what a change held by this lock writes.
  // Empty when the lock is not held.
  const std::filesystem::path& resolvedFile() const { return resolvedFile_; }

  // Writes the store's new contents atomically at resolvedFile(), the new
  // file locked before it replaces the old one. The lock's error when it is
  // not held.
  std::error_code writeAtomically(std::string_view contents, vorn::AtomicWriteOptions options = {}) const;

  struct Held;  // what this thread holds, shared by its nested holders

 private:
  enum class Attempt { taken, moved, movedWhileWaiting, failed };
  Attempt lock(const std::filesystem::path& resolved);

  std::filesystem::path file_;
  std::filesystem::path resolvedFile_;
  Held* held_ = nullptr;
  bool outermost_ = false;
  std::error_code error_;
};

}  // namespace sorvik
