#pragma once
// The operations through which the shredder overwrites an open file: where
// its data lies, seek, write, flush, truncate and random bytes. The shredder uses the Linux
// implementation unless it is given another one, so that a test can watch
// every pass (sizes, patterns, flushes) or make a write fail half-way.
// Every call returns what the system call it stands for returns and sets
// errno on failure.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sorvik {

class ShredFileOperations {
 public:
  virtual ~ShredFileOperations() = default;

  virtual int seekTo(int descriptor, int64_t offset) const;                       // lseek(SEEK_SET)
  virtual ssize_t write(int descriptor, const void* bytes, size_t count) const;  // write
  // The stretches [start, end) of the first `size` bytes that hold data, in
  // order: a sparse file's holes are left out (lseek SEEK_DATA/SEEK_HOLE),
  // and the whole length is one stretch where holes cannot be told.
  virtual std::vector<std::pair<int64_t, int64_t>> dataStretches(int descriptor, int64_t size) const;
  virtual int synchronize(int descriptor) const;                                 // fsync
  virtual int truncateToZero(int descriptor) const;                              // ftruncate(0)
  // Fresh cryptographically secure bytes; false with errno on failure.
  virtual bool fillRandom(void* bytes, size_t count) const;

  static std::shared_ptr<const ShredFileOperations> system();
};

}  // namespace sorvik
