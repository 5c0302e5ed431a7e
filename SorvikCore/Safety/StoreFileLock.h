#pragma once
// The exclusive lock that a change to one of the small JSON stores holds from
// its read to its write, so that changes made at the same moment by other
// processes (a second copy of the application), or by other threads with a
// store value of their own, follow one another and none is lost. It is an
// flock on the folder that really holds the store (the store's own link and
// the links on its way followed, as its writes follow them), so every name of
// the store takes the same lock and nothing that lies beside the store can be
// removed to open it. Where the file system cannot lock a folder (NFS and SMB
// lock only files open for writing) it is an flock on "<file>.lock" beside
// the store instead, created 0600 and never opened through a link. A thread
// that holds the lock takes it again without waiting (a nested change); the
// outermost holder releases it when destroyed. Readers need no lock: every
// write is an atomic rename.

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace sorvik {

class StoreFileLock {
 public:
  enum class Place {
    folder,      // the store's folder; the lock file where a folder cannot be locked
    fileBeside,  // the lock file only (what a file system without folder locks gets)
  };

  // Waits until the lock is held, creating the file's folder when missing.
  explicit StoreFileLock(const std::filesystem::path& file, Place place = Place::folder);
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  ~StoreFileLock();

  // The lock file's name for a store file (the lock taken where a folder
  // cannot be locked).
  static std::filesystem::path lockFileFor(const std::filesystem::path& file);

  bool held() const { return !error_; }
  // Why the lock could not be taken; the change must then not be written.
  std::error_code error() const { return error_; }
  // Where the store really lies: what a change held by this lock writes.
  // Empty when the lock is not held.
  const std::filesystem::path& resolvedFile() const { return resolvedFile_; }

 private:
  enum class Attempt { taken, moved, failed, unsupported };
  Attempt lockFolder(const std::filesystem::path& resolved);
  Attempt lockFileBeside(const std::filesystem::path& resolved);
  Attempt holdIfStillInPlace(vorn::UniqueDescriptor descriptor, const std::filesystem::path& lockedPath,
                             const std::filesystem::path& resolved, dev_t device, ino_t inode);

  std::filesystem::path file_;
  std::filesystem::path resolvedFile_;
  vorn::UniqueDescriptor descriptor_;  // set only in the outermost holder
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::error_code error_;
};

}  // namespace sorvik
