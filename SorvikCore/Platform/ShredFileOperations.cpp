#include "SorvikCore/Platform/ShredFileOperations.h"

#include "SorvikCore/Platform/SecureRandom.h"

#include <unistd.h>

namespace sorvik {

int ShredFileOperations::seekToStart(int descriptor) const {
  return ::lseek(descriptor, 0, SEEK_SET) == 0 ? 0 : -1;
}

ssize_t ShredFileOperations::write(int descriptor, const void* bytes, size_t count) const {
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
