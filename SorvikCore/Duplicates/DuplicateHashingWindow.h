#pragma once
// The hashing window of the duplicate finder's second and third stages. The
// files are hashed in work items (a run of consecutive files of the list: a
// single file in the second stage, up to 16 files of one fingerprint in the
// third), started in order, a new one as soon as one finishes, never more
// than `width` at once. Without a priority they are hashed on the calling
// thread and threads it starts for the call, which run at its processor and
// disk priority (a pass at utility priority hashes at utility priority) and
// end with it. With one they are hashed at the level it wants, which may
// change while they are: on threads the call starts at that level, which
// end with it; a change takes effect at the next item (see
// vorn::WorkPriority), and the calling thread only waits. Each file's result
// is folded into the hash map one at a time by the thread that produced it,
// which then sends the stage's progress report when it is due. Internal to
// SorvikCore/Duplicates.

#include "SorvikCore/Duplicates/DuplicateFileEntry.h"
#include "SorvikCore/Duplicates/HashDigest.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvik::duplicates_detail {

// What hashing one file gave.
struct HashedFile {
  std::string hash;
  std::optional<FileIdentity> identity;  // of the file the hash was read from, when known
  std::optional<int64_t> freedBytes = std::nullopt;  // what removing that name alone frees, when known
};

// A run [begin, end) of the hashed list.
struct HashingItem {
  size_t begin;
  size_t end;
};

// Hashes the files of one item into `results` (one per file, in order;
// nothing for a file that cannot be opened or read). Must not throw.
using ItemHasher = std::function<void(HashingItem item, std::vector<std::optional<HashedFile>>& results)>;

// Hashes the one file at an index on its own.
using FileHasher = std::function<std::optional<HashedFile>(size_t index)>;

// One file of a bucket. A search holds one for every file it hashes, all at
// once: packed into 32 bytes (the optional fields took 48).
class HashBucketEntry {
 public:
  // `index` must be below maximumFiles.
  HashBucketEntry(size_t index, std::optional<FileIdentity> identity, std::optional<int64_t> freedBytes)
      : index(static_cast<uint32_t>(index)),
        known_((identity ? hasIdentity : 0U) | (freedBytes ? hasFreedBytes : 0U)),
        device_(identity ? identity->device : 0),
        inode_(identity ? identity->inode : 0),
        freedBytes_(freedBytes.value_or(0)) {}

  static constexpr size_t maximumFiles = UINT32_MAX;

  std::optional<FileIdentity> identity() const {
    return (known_ & hasIdentity) != 0 ? std::optional(FileIdentity{device_, inode_}) : std::nullopt;
  }
  std::optional<int64_t> freedBytes() const {
    return (known_ & hasFreedBytes) != 0 ? std::optional(freedBytes_) : std::nullopt;
  }

  uint32_t index;  // into the hashed list

 private:
  static constexpr uint32_t hasIdentity = 1;
  static constexpr uint32_t hasFreedBytes = 2;
  uint32_t known_;
  dev_t device_;
  ino_t inode_;
  int64_t freedBytes_;
};

// A bucket's hash: a SHA-256 in lower-case hex, as the hashers give it, is
// kept as its 32 bytes within the bucket (its text was a block of its own
// beside every bucket: one for nearly every file of a large search); any
// other text is kept as it is.
class HashKey {
 public:
  HashKey(std::string text);  // NOLINT(google-explicit-constructor)
  HashKey(const char* text) : HashKey(std::string(text)) {}  // NOLINT(google-explicit-constructor)

  std::string text() const;
  size_t hashValue() const;

  friend bool operator==(const HashKey& left, const HashKey& right) {
    return left.digest_ == right.digest_ &&
           (left.other_ == right.other_ || (left.other_ && right.other_ && *left.other_ == *right.other_));
  }

 private:
  HashDigest digest_{};
  std::shared_ptr<const std::string> other_;  // the text when it is no SHA-256 in hex
};

struct HashKeyHash {
  size_t operator()(const HashKey& key) const noexcept { return key.hashValue(); }
};

// Hash → the files that gave it, in the order they finished.
using HashBuckets = std::unordered_map<HashKey, std::vector<HashBucketEntry>, HashKeyHash>;

// A file that could not be hashed counts in the stage's progress and is left
// out of the map. Each item checks `cancellation` before its files are
// hashed, and again once they are (a hasher stops reading when it is
// cancelled, and gives no result then); once one has found it set, no
// further item starts, the running ones end, and vorn::CancellationError is
// thrown. A cancellation that comes after every item has been hashed
// changes nothing. `items` must cover the list.
HashBuckets computeHashes(const std::vector<FileEntryMeta>& files, const std::vector<HashingItem>& items,
                          ScanPhase phase, const ItemHasher& hasher,
                          const std::function<void(const ScanProgress&)>& onProgress,
                          const vorn::CancellationToken& cancellation, int64_t width,
                          vorn::WorkPriority* priority = nullptr);

// One item per file.
std::vector<HashingItem> singleFileItems(size_t fileCount);

}  // namespace sorvik::duplicates_detail
