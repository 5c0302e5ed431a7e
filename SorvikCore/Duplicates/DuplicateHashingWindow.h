#pragma once
// The hashing window of the duplicate finder's second and third stages. The
// files are hashed in work items (a run of consecutive files of the list: a
// single file in the second stage, up to 16 files of one fingerprint in the
// third), started in order on at most `width` threads, a new one as soon as
// one finishes: the calling thread and threads it starts for the call, which
// run at its processor and disk priority (a pass at utility priority hashes
// at utility priority) and end with it. Each file's result is folded into the hash map one at a time
// by the thread that produced it, which then sends the stage's progress
// report when it is due. Internal to SorvikCore/Duplicates.

#include "SorvikCore/Duplicates/DuplicateFileEntry.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <functional>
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

struct HashBucketEntry {
  size_t index;  // into the hashed list
  std::optional<FileIdentity> identity;
  std::optional<int64_t> freedBytes = std::nullopt;
};

// Hash → the files that gave it, in the order they finished.
using HashBuckets = std::unordered_map<std::string, std::vector<HashBucketEntry>>;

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
                          const vorn::CancellationToken& cancellation, int64_t width);

// One item per file.
std::vector<HashingItem> singleFileItems(size_t fileCount);

}  // namespace sorvik::duplicates_detail
