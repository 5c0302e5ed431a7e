#pragma once
// The operations through which the shredder overwrites an open file: seek,
// write, flush, truncate and random bytes. The shredder uses the Linux
// implementation unless it is given another one, so that a test can watch
// every pass (sizes, patterns, flushes) or make a write fail half-way.
// Every call returns what the system call it stands for returns and sets
// errno on failure.

#include <sys/types.h>

#include <cstddef>
#include <memory>

namespace sorvik {

class ShredFileOperations {
 public:
  virtual ~ShredFileOperations() = default;

  virtual int seekToStart(int descriptor) const;                                 // lseek(0)
  virtual ssize_t write(int descriptor, const void* bytes, size_t count) const;  // write
  virtual int synchronize(int descriptor) const;                                 // fsync
  virtual int truncateToZero(int descriptor) const;                              // ftruncate(0)
  // Fresh cryptographically secure bytes; false with errno on failure.
  virtual bool fillRandom(void* bytes, size_t count) const;

  static std::shared_ptr<const ShredFileOperations> system();
};

}  // namespace sorvik
