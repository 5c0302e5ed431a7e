/*
 * Plain system calls behind virtual methods, with one shared instance from system(). dataStretches
 * and seekTo both move the descriptor's file offset, and write continues from it, so a seek must
 * come between asking for the stretches and writing.
 */
#include "SorvikCore/Platform/ShredFileOperations.h"

#include "SorvikCore/Platform/SecureRandom.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sorvik {

int ShredFileOperations::seekTo(int descriptor, int64_t offset) const {
  return ::lseek(descriptor, offset, SEEK_SET) == offset ? 0 : -1;
}

// A 10000-byte file with a hole from 4096 to 8192 gives {0, 4096} and {8192, 10000}: the end of a
// file counts as a hole, so SEEK_HOLE finds one there too.
std::vector<std::pair<int64_t, int64_t>> ShredFileOperations::dataStretches(int descriptor, int64_t size) const {
  std::vector<std::pair<int64_t, int64_t>> stretches;
  for (int64_t position = 0; position < size;) {
    const off_t start = ::lseek(descriptor, position, SEEK_DATA);
    if (start < 0) {
      if (errno == ENXIO) {
        break;  // only holes from here on
      }
      return {{0, size}};  // holes cannot be told here: all of it
    }
    if (start >= size) {
      break;
    }
    off_t end = ::lseek(descriptor, start, SEEK_HOLE);
    if (end < 0) {
      return {{0, size}};
    }
    end = std::min<off_t>(end, size);
    stretches.emplace_back(start, end);
    position = end;
  }
  return stretches;
}

ssize_t ShredFileOperations::write(int descriptor, const void* bytes, size_t count) const {
  // May take fewer bytes than asked; the rest is left to the caller.
  return ::write(descriptor, bytes, count);
}

int ShredFileOperations::synchronize(int descriptor) const { return ::fsync(descriptor); }

int ShredFileOperations::truncateToZero(int descriptor) const { return ::ftruncate(descriptor, 0); }

bool ShredFileOperations::fillRandom(void* bytes, size_t count) const {
  return SecureRandom::fill(bytes, count);
}

std::shared_ptr<const ShredFileOperations> ShredFileOperations::system() {
  static const auto operations = std::make_shared<const ShredFileOperations>();
  return operations;
}

}  // namespace sorvik
