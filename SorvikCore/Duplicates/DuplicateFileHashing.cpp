#include "SorvikCore/Duplicates/DuplicateFileHashing.h"

#include "VornKit/Utilities/VornChecksum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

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

}  // namespace

std::optional<HashedFile> partialFingerprintOf(const FileEntryMeta& file, size_t sampleBytes) {
  const CandidateFile opened(file.url);
  if (!opened.isOpen()) {
    return std::nullopt;
  }
  // Only the two ends are wanted: read-ahead would fetch much more of a
  // large file from disk.
  ::posix_fadvise(opened.descriptor(), 0, 0, POSIX_FADV_RANDOM);
  try {
    return HashedFile{vorn::VornChecksum::partialFingerprint(opened.descriptor(), sampleBytes),
                      opened.identity()};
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
    return HashedFile{vorn::VornChecksum::sha256(opened.descriptor(), buffer), opened.identity()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace sorvik::duplicates_detail
