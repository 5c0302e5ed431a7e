#pragma once
// The exclusive lock that a change to one of the small JSON stores holds from
// its read to its write, so that changes made at the same moment by other
// processes (a second copy of the application), or by other threads with a
// store value of their own, follow one another and none is lost. It is an
// flock on "<file>.lock" beside the file, created 0600 and never opened
// through a link. A thread that holds the lock of a file takes it again
// without waiting (a nested change); the outermost holder releases it when
// destroyed. Readers need no lock: every write is an atomic rename.

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace sorvik {

class StoreFileLock {
 public:
  // Waits until the lock is held, creating the file's folder when missing.
  explicit StoreFileLock(const std::filesystem::path& file);
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  ~StoreFileLock();

  static std::filesystem::path lockFileFor(const std::filesystem::path& file);

  bool held() const { return !error_; }
  // Why the lock could not be taken; the change must then not be written.
  std::error_code error() const { return error_; }

 private:
  vorn::UniqueDescriptor descriptor_;  // set only in the outermost holder
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::error_code error_;
};

}  // namespace sorvik
