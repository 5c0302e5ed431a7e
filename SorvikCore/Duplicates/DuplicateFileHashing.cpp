#include "SorvikCore/Duplicates/DuplicateFileHashing.h"

#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Utilities/VornChecksum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>

namespace sorvik::duplicates_detail {
namespace {

// A read-only descriptor of the regular file an entry names. O_NONBLOCK
// keeps a path that has been replaced by a pipe from blocking the open; it
// changes nothing for regular files. A path replaced by a link, or by
// another file (say, a link to one of its own copies), must not be read in
// its place: the copy would then be grouped with itself, and removing "the
// other copy" would remove the only one.
class CandidateFile {
 public:
  explicit CandidateFile(const FileEntryMeta& file)
      : descriptor_(::open(file.url.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)) {
    if (descriptor_ < 0) {
      error_ = errno;
      return;
    }
    if (::fstat(descriptor_, &status_) != 0) {
      error_ = errno;
    } else if (S_ISREG(status_.st_mode) && (!file.identity || *file.identity == identity()) &&
               !liesInNoBlock(status_.st_size, static_cast<int64_t>(status_.st_blocks) * 512)) {
      return;
    }
    ::close(descriptor_);
    descriptor_ = -1;
  }
  // A file that is open was a regular file with its blocks: one whose bytes
  // lie in no block is refused on purpose, never read.
  CandidateFile(CandidateFile&& other) noexcept
      : descriptor_(other.descriptor_), error_(other.error_), status_(other.status_) {
    other.descriptor_ = -1;
  }
  CandidateFile(const CandidateFile&) = delete;
  CandidateFile& operator=(const CandidateFile&) = delete;
  CandidateFile& operator=(CandidateFile&&) = delete;
  ~CandidateFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }

  bool isOpen() const { return descriptor_ >= 0; }
  // Why the file is not open: the system's error number, or 0 when it was
  // refused on purpose (not a regular file, or not the file listed).
  int error() const { return error_; }
  int descriptor() const { return descriptor_; }
  int64_t size() const { return status_.st_size; }
  FileIdentity identity() const { return {status_.st_dev, status_.st_ino}; }
  // What removing the name `path` of this file alone frees, as the Trash
  // counts the move that takes it, worked out from the same status: its
  // blocks, or for a file of several names, its blocks only when every
  // other name already lies in a Trash.
  int64_t freedBytes(const std::string& path, const LinkedFileRelease::TrashedNameCount& namesInTrash) const {
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
    const DirectorySizeSummary measured = BulkDirectoryReader::measureSize(path, status_, linkedNames);
    if (linkedNames.empty()) {
      return measured.allocatedSize;
    }
    const BulkDirectoryReader::LinkedFileName& name = linkedNames.front();
    uint64_t trashed = 0;
    if (namesInTrash) {
      const std::map<ino_t, uint64_t> names = namesInTrash(name.deviceID);
      const auto found = names.find(name.inode);
      trashed = found == names.end() ? 0 : found->second;
    }
    return trashed + 1 >= name.linkCount ? name.allocatedSize : 0;
  }

 private:
  int descriptor_;
  int error_ = 0;
  struct stat status_ {};
};

// Reads up to `count` bytes at `offset`; fewer only at the end of the file,
// nothing (errno telling why) when a read fails.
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

// The error number a failed checksum read carries; a failure of the digest
// itself has none and counts as an input/output error.
int errorOf(const std::exception& failure) {
  const auto* systemError = dynamic_cast<const std::system_error*>(&failure);
  return systemError != nullptr && systemError->code().value() != 0 ? systemError->code().value() : EIO;
}

// Small enough for two of them to stay in a core's own cache while they
// are compared and hashed.
constexpr size_t comparisonChunkBytes = 262'144;

}  // namespace

TrashedNames::TrashedNames() : homeTrashRoot_(TrashFolderRule().homeTrashRoot()) {}

LinkedFileRelease::TrashedNameCount TrashedNames::count() {
  return [this](dev_t device) {
    const std::lock_guard lock(lock_);
    const auto found = byDevice_.find(device);
    if (found != byDevice_.end()) {
      return found->second;
    }
    return byDevice_.emplace(device, LinkedFileRelease::namesInUsersTrashes(device, homeTrashRoot_)).first->second;
  };
}

std::optional<HashedFile> partialFingerprintOf(const FileEntryMeta& file, size_t sampleBytes, int& readError,
                                               const LinkedFileRelease::TrashedNameCount& namesInTrash) {
  const CandidateFile opened(file);
  readError = opened.error();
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
                      opened.identity(), opened.freedBytes(file.url, namesInTrash)};
  } catch (const std::exception& failure) {
    readError = errorOf(failure);
    return std::nullopt;
  }
}

std::optional<HashedFile> fullHashOf(const FileEntryMeta& file, size_t chunkBytes, int& readError,
                                     const vorn::CancellationToken& cancellation) {
  const CandidateFile opened(file);
  readError = opened.error();
  if (!opened.isOpen()) {
    return std::nullopt;
  }
  ::posix_fadvise(opened.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // A small file gets a buffer of its own size rather than a whole chunk.
  const auto bufferBytes = static_cast<size_t>(
      std::min(std::max<int64_t>(opened.size() + 1, 4096), static_cast<int64_t>(chunkBytes)));
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferBytes);
  try {
    vorn::VornChecksum::Sha256Hasher hasher;
    for (int64_t offset = 0;;) {
      // Between chunks: a file of many gigabytes must not hold a quit.
      if (cancellation.isCancelled()) {
        return std::nullopt;
      }
      const std::optional<size_t> read = readAt(opened.descriptor(), buffer.get(), bufferBytes, offset);
      if (!read) {
        readError = errno;
        return std::nullopt;
      }
      hasher.update(buffer.get(), *read);
      if (*read < bufferBytes) {
        break;
      }
      offset += static_cast<int64_t>(*read);
    }
    return HashedFile{hasher.hexDigest(), opened.identity()};
  } catch (const std::exception& failure) {
    readError = errorOf(failure);
    return std::nullopt;
  }
}

LeaderComparison compareWithLeader(const FileEntryMeta& leader, bool hashLeaderAlone,
                                   std::span<const FileEntryMeta* const> members,
                                   const vorn::CancellationToken& cancellation) {
  LeaderComparison comparison;
  const CandidateFile leaderFile(leader);
  if (!leaderFile.isOpen()) {
    comparison.leaderError = leaderFile.error();
    return comparison;
  }
  ::posix_fadvise(leaderFile.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<CandidateFile> memberFiles;
  memberFiles.reserve(members.size());
  comparison.members.reserve(members.size());
  comparison.memberErrors.assign(members.size(), 0);
  size_t active = 0;
  for (const FileEntryMeta* member : members) {
    const CandidateFile& file = memberFiles.emplace_back(*member);
    if (!file.isOpen()) {
      comparison.memberErrors[comparison.members.size()] = file.error();
      comparison.members.push_back(ContentVerdict::unreadable);
    } else if (file.size() != leaderFile.size()) {
      comparison.members.push_back(ContentVerdict::different);
    } else {
      ::posix_fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
      comparison.members.push_back(ContentVerdict::sameAsLeader);
      ++active;
    }
  }

  thread_local const auto leaderBuffer = std::make_unique_for_overwrite<unsigned char[]>(comparisonChunkBytes);
  thread_local const auto memberBuffer = std::make_unique_for_overwrite<unsigned char[]>(comparisonChunkBytes);
  try {
    vorn::VornChecksum::Sha256Hasher hasher;
    for (int64_t offset = 0;;) {
      if (cancellation.isCancelled()) {
        return comparison;  // stopped: no verdict holds
      }
      const std::optional<size_t> leaderRead =
          readAt(leaderFile.descriptor(), leaderBuffer.get(), comparisonChunkBytes, offset);
      if (!leaderRead) {
        comparison.leaderError = errno;
        return comparison;  // not readable: no verdict holds
      }
      hasher.update(leaderBuffer.get(), *leaderRead);
      for (size_t member = 0; member < memberFiles.size(); ++member) {
        if (comparison.members[member] != ContentVerdict::sameAsLeader) {
          continue;
        }
        const std::optional<size_t> memberRead =
            readAt(memberFiles[member].descriptor(), memberBuffer.get(), comparisonChunkBytes, offset);
        if (!memberRead) {
          comparison.members[member] = ContentVerdict::unreadable;
          comparison.memberErrors[member] = errno;
          --active;
        } else if (*memberRead != *leaderRead ||
                   std::memcmp(leaderBuffer.get(), memberBuffer.get(), *leaderRead) != 0) {
          comparison.members[member] = ContentVerdict::different;
          --active;
        }
      }
      if (*leaderRead < comparisonChunkBytes) {
        break;
      }
      if (active == 0 && !hashLeaderAlone) {
        comparison.leaderReadable = true;
        return comparison;
      }
      offset += static_cast<int64_t>(*leaderRead);
    }
    comparison.leaderReadable = true;
    comparison.leaderHash = hasher.hexDigest();
  } catch (const std::exception& failure) {
    comparison.leaderReadable = false;
    comparison.leaderError = errorOf(failure);
  }
  return comparison;
}

}  // namespace sorvik::duplicates_detail
