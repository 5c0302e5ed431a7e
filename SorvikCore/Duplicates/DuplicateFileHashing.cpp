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
#include <limits>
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
  // `path`: the file's whole path (see FileEntryMeta::path).
  CandidateFile(const std::string& path, const FileEntryMeta& file)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)) {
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
  const struct stat& status() const { return status_; }
  FileIdentity identity() const { return {status_.st_dev, status_.st_ino}; }
  // What removing the name `path` of this file alone frees, as the Trash
  // counts the move that takes it, worked out from the same status: its
  // blocks, or for a file of several names, its blocks only when every
  // other name already lies in a Trash.
  int64_t freedBytes(const std::string& path, const RemovalFigure::TrashedNameCount& namesInTrash) const {
    PlaceBlocks place = RemovalFigure::measure(path, status_);
    RemovalFigure::countNamesInTrash(place, namesInTrash);
    return RemovalFigure::freedAlone(place);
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

// Zeros, which a hole reads as: what a chunk that lies in a hole is hashed
// and compared as, without reading it.
const unsigned char* zeros() {
  static const auto buffer = std::make_unique<unsigned char[]>(comparisonChunkBytes);  // value-initialised
  return buffer.get();
}

bool allZero(const unsigned char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    const size_t part = std::min(count - done, comparisonChunkBytes);
    if (std::memcmp(bytes + done, zeros(), part) != 0) {
      return false;
    }
    done += part;
  }
  return true;
}

// Where a sparse file holds data, asked of the file system (SEEK_DATA,
// SEEK_HOLE) as a read moves forward through it: a chunk that lies wholly
// in a hole need not be read. A file whose blocks cover its length has no
// holes worth asking for, and a file system that cannot tell says the file
// is all data.
class HoleMap {
 public:
  HoleMap(int descriptor, const struct stat& status)
      : descriptor_(descriptor),
        sparse_(S_ISREG(status.st_mode) && static_cast<int64_t>(status.st_blocks) * 512 < status.st_size) {}

  // Whether the `length` bytes at `offset` lie wholly in a hole (offsets
  // asked in rising order).
  bool isHole(int64_t offset, int64_t length) {
    if (!sparse_ || length <= 0) {
      return false;
    }
    if (offset >= dataEnd_) {
      const off_t data = ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_DATA);
      if (data < 0) {
        if (errno != ENXIO) {
          sparse_ = false;  // not told: read it all
          return false;
        }
        dataStart_ = dataEnd_ = std::numeric_limits<int64_t>::max();  // holes to the end
      } else {
        const off_t hole = ::lseek(descriptor_, data, SEEK_HOLE);
        if (hole < 0) {
          sparse_ = false;
          return false;
        }
        dataStart_ = data;
        dataEnd_ = hole;
      }
    }
    return offset < dataStart_ && offset + length <= dataStart_;
  }

 private:
  int descriptor_;
  bool sparse_;
  int64_t dataStart_ = -1;  // the data range at or after the last offset asked
  int64_t dataEnd_ = -1;
};

}  // namespace

std::optional<HashedFile> partialFingerprintOf(const FileEntryMeta& file, size_t sampleBytes, int& readError,
                                               const RemovalFigure::TrashedNameCount& namesInTrash) {
  const std::string path = file.path();
  const CandidateFile opened(path, file);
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
                      opened.identity(), opened.freedBytes(path, namesInTrash)};
  } catch (const std::exception& failure) {
    readError = errorOf(failure);
    return std::nullopt;
  }
}

std::optional<HashedFile> fullHashOf(const FileEntryMeta& file, size_t chunkBytes, int& readError,
                                     const vorn::CancellationToken& cancellation) {
  const CandidateFile opened(file.path(), file);
  readError = opened.error();
  if (!opened.isOpen()) {
    return std::nullopt;
  }
  ::posix_fadvise(opened.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // A small file gets a buffer of its own size rather than a whole chunk.
  const auto bufferBytes = static_cast<size_t>(
      std::min(std::max<int64_t>(opened.size() + 1, 4096), static_cast<int64_t>(chunkBytes)));
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferBytes);
  HoleMap holes(opened.descriptor(), opened.status());
  try {
    vorn::VornChecksum::Sha256Hasher hasher;
    for (int64_t offset = 0;;) {
      // Between chunks: a file of many gigabytes must not hold a quit.
      if (cancellation.isCancelled()) {
        return std::nullopt;
      }
      // A chunk in a hole is the zeros it stands for, hashed unread.
      const auto left = static_cast<size_t>(std::max<int64_t>(0, opened.size() - offset));
      if (left >= bufferBytes && holes.isHole(offset, static_cast<int64_t>(bufferBytes))) {
        for (size_t done = 0; done < bufferBytes;) {
          const size_t part = std::min(bufferBytes - done, comparisonChunkBytes);
          hasher.update(zeros(), part);
          done += part;
        }
        offset += static_cast<int64_t>(bufferBytes);
        continue;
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
  const CandidateFile leaderFile(leader.path(), leader);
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
    const CandidateFile& file = memberFiles.emplace_back(member->path(), *member);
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
  // What the files hold is compared, not their holes: a chunk that lies in
  // a hole is the zeros it stands for, neither read nor compared where the
  // other file has a hole there too.
  HoleMap leaderHoles(leaderFile.descriptor(), leaderFile.status());
  std::vector<HoleMap> memberHoles;
  memberHoles.reserve(memberFiles.size());
  for (const CandidateFile& file : memberFiles) {
    memberHoles.emplace_back(file.descriptor(), file.status());
  }
  try {
    vorn::VornChecksum::Sha256Hasher hasher;
    for (int64_t offset = 0;;) {
      if (cancellation.isCancelled()) {
        return comparison;  // stopped: no verdict holds
      }
      const auto whole = static_cast<int64_t>(comparisonChunkBytes);
      const bool leaderHole = leaderFile.size() - offset >= whole && leaderHoles.isHole(offset, whole);
      std::optional<size_t> leaderRead = comparisonChunkBytes;
      if (!leaderHole) {
        leaderRead = readAt(leaderFile.descriptor(), leaderBuffer.get(), comparisonChunkBytes, offset);
      }
      if (!leaderRead) {
        comparison.leaderError = errno;
        return comparison;  // not readable: no verdict holds
      }
      const unsigned char* leaderBytes = leaderHole ? zeros() : leaderBuffer.get();
      hasher.update(leaderBytes, *leaderRead);
      for (size_t member = 0; member < memberFiles.size(); ++member) {
        if (comparison.members[member] != ContentVerdict::sameAsLeader) {
          continue;
        }
        if (leaderHole && memberHoles[member].isHole(offset, whole)) {
          continue;  // zeros beside zeros
        }
        const std::optional<size_t> memberRead =
            readAt(memberFiles[member].descriptor(), memberBuffer.get(), comparisonChunkBytes, offset);
        if (!memberRead) {
          comparison.members[member] = ContentVerdict::unreadable;
          comparison.memberErrors[member] = errno;
          --active;
        } else if (*memberRead != *leaderRead ||
                   (leaderHole ? !allZero(memberBuffer.get(), *memberRead)
                               : std::memcmp(leaderBytes, memberBuffer.get(), *leaderRead) != 0)) {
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
