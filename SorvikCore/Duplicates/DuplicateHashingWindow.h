#pragma once
// The hashing window of the duplicate finder's second and third stages: the
// files are started in order on at most `width` threads, a new one as soon
// as one finishes, and each result is folded into the hash map one at a time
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

// What hashing one file gave: its hash, or the index of an earlier file of
// the list whose content it was found to equal byte for byte (and whose
// hash it therefore shares).
struct HashedFile {
  std::string hash;
  std::optional<FileIdentity> identity;  // of the file the hash was read from, when known
  std::optional<size_t> sameContentAs;
};

// Hashes the file at an index of the list; nothing when it cannot be opened
// or read. Must not throw.
using FileHasher = std::function<std::optional<HashedFile>(size_t index)>;

struct HashBucketEntry {
  size_t index;  // into the hashed list
  std::optional<FileIdentity> identity;
};

// Hash → the files that gave it, in the order they finished.
using HashBuckets = std::unordered_map<std::string, std::vector<HashBucketEntry>>;

// A file that could not be hashed counts in the stage's progress and is left
// out of the map. A file found equal to another joins that file's hash; if
// that one could not be hashed after all, `fallback` hashes it on its own. Each file checks `cancellation` before it is hashed; once
// one has found it set, no further file starts, the running ones end, and
// vorn::CancellationError is thrown. A cancellation that comes after every
// file has made its check changes nothing.
HashBuckets computeHashes(const std::vector<FileEntryMeta>& files, ScanPhase phase, const FileHasher& hasher,
                          const FileHasher& fallback, const std::function<void(const ScanProgress&)>& onProgress,
                          const vorn::CancellationToken& cancellation, int64_t width);

}  // namespace sorvik::duplicates_detail
