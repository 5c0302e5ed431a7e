#include "SorvikCore/Duplicates/DuplicateFileHashing.h"

#include "VornKit/Utilities/VornChecksum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

namespace sorvik::duplicates_detail {
namespace {

// A read-only descriptor of a regular file. O_NONBLOCK keeps a path that
// has been replaced by a pipe from blocking the open; it changes nothing
// for regular files.
class CandidateFile {
 public:
  explicit CandidateFile(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
    if (descriptor_ >= 0 && (::fstat(descriptor_, &status_) != 0 || !S_ISREG(status_.st_mode))) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
  }
  CandidateFile(const CandidateFile&) = delete;
  CandidateFile& operator=(const CandidateFile&) = delete;
  ~CandidateFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }

  bool isOpen() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  int64_t size() const { return status_.st_size; }
  FileIdentity identity() const { return {status_.st_dev, status_.st_ino}; }

 private:
  int descriptor_;
  struct stat status_ {};
};

// Reads up to `count` bytes at `offset`; fewer only at the end of the file.
std::optional<size_t> readAt(int descriptor, unsigned char* buffer, size_t count, int64_t offset) {
  size_t total = 0;
  while (total < count) {
    const ssize_t read = ::pread(descriptor, buffer + total, count - total,
                                 static_cast<off_t>(offset + static_cast<int64_t>(total)));
    if (read < 0 && errno == EINTR) {
      continue;
    }
    if (read < 0) {
      return std::nullopt;
    }
    if (read == 0) {
      break;
    }
    total += static_cast<size_t>(read);
  }
  return total;
}

// Small enough for two of them to stay in a core's own cache while they
// are compared.
constexpr size_t comparisonChunkBytes = 131'072;

}  // namespace

std::optional<HashedFile> partialFingerprintOf(const FileEntryMeta& file, size_t sampleBytes) {
  const CandidateFile opened(file.url);
  if (!opened.isOpen()) {
    return std::nullopt;
  }
  // Only the two ends are wanted: read-ahead would fetch much more of a
  // large file from disk (a small one it reads whole either way).
  if (opened.size() > static_cast<int64_t>(32 * sampleBytes)) {
    ::posix_fadvise(opened.descriptor(), 0, 0, POSIX_FADV_RANDOM);
  }
  try {
    return HashedFile{vorn::VornChecksum::partialFingerprint(opened.descriptor(), opened.size(), sampleBytes),
                      opened.identity(), std::nullopt};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<HashedFile> fullHashOf(const FileEntryMeta& file, size_t chunkBytes) {
  const CandidateFile opened(file.url);
  if (!opened.isOpen()) {
    return std::nullopt;
  }
  // A small file gets a buffer of its own size rather than a whole chunk.
  const auto buffer = static_cast<size_t>(
      std::min(std::max<int64_t>(opened.size() + 1, 4096), static_cast<int64_t>(chunkBytes)));
  try {
    return HashedFile{vorn::VornChecksum::sha256(opened.descriptor(), buffer), opened.identity(), std::nullopt};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<bool> haveSameContent(const FileEntryMeta& file, const FileEntryMeta& other) {
  const CandidateFile first(file.url);
  const CandidateFile second(other.url);
  if (!first.isOpen() || !second.isOpen()) {
    return std::nullopt;
  }
  if (first.size() != second.size()) {
    return false;
  }
  ::posix_fadvise(first.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(second.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  thread_local const auto firstBuffer = std::make_unique_for_overwrite<unsigned char[]>(comparisonChunkBytes);
  thread_local const auto secondBuffer = std::make_unique_for_overwrite<unsigned char[]>(comparisonChunkBytes);
  for (int64_t offset = 0;;) {
    const std::optional<size_t> firstRead = readAt(first.descriptor(), firstBuffer.get(), comparisonChunkBytes, offset);
    const std::optional<size_t> secondRead =
        readAt(second.descriptor(), secondBuffer.get(), comparisonChunkBytes, offset);
    if (!firstRead || !secondRead) {
      return std::nullopt;
    }
    if (*firstRead != *secondRead || std::memcmp(firstBuffer.get(), secondBuffer.get(), *firstRead) != 0) {
      return false;
    }
    if (*firstRead < comparisonChunkBytes) {
      return true;
    }
    offset += static_cast<int64_t>(*firstRead);
  }
}

}  // namespace sorvik::duplicates_detail
