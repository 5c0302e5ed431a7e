#pragma once
// The two hashing operations of the duplicate finder, on a descriptor opened
// once per file: the partial fingerprint (size, first and last 4 KiB) and
// the SHA-256 of the whole content, both through the kit's checksums. Each
// also reports the file's device and inode, read from the same descriptor;
// the fingerprint also what removing the name alone frees, by the rule a
// move to the Trash measures an item with (its blocks, nothing while the
// file keeps another name).
// A link, anything else that is not a regular file when opened, a file
// whose device and inode differ from those its entry records (the path now
// names another file), and every open or read error give nothing; only an
// open or read error sets `readError` (to the system's error number), so
// that the scan can tell an unreadable file from one left out on purpose.
// A file whose bytes lie in no block (a sparse file never written) is left
// out on purpose before anything of it is read: removing it frees nothing,
// and reading it would read its whole length of zeros. The whole-content
// reads check their token between chunks and give nothing once it is
// cancelled. Internal to SorvikCore/Duplicates; thread-safe.

#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvik::duplicates_detail {

// The names in this user's Trashes of each file system, counted once per
// scan, when a candidate of several names on it is first met: a name in a
// Trash is gone from the user's view, so removing a file's last name
// outside a Trash frees it, as a move to the Trash counts it. Any thread.
class TrashedNames {
 public:
  TrashedNames();
  // The count of each file system's trashed names; it refers to this object.
  LinkedFileRelease::TrashedNameCount count();

 private:
  std::string homeTrashRoot_;
  std::mutex lock_;  // guards the map
  std::map<dev_t, std::map<ino_t, uint64_t>> byDevice_;
};

// `namesInTrash` (may be empty: no name counts as gone) decides what a
// name of a file of several names frees.
std::optional<HashedFile> partialFingerprintOf(const FileEntryMeta& file, size_t sampleBytes, int& readError,
                                               const LinkedFileRelease::TrashedNameCount& namesInTrash = {});
std::optional<HashedFile> fullHashOf(const FileEntryMeta& file, size_t chunkBytes, int& readError,
                                     const vorn::CancellationToken& cancellation = {});

enum class ContentVerdict { sameAsLeader, different, unreadable };

struct LeaderComparison {
  bool leaderReadable = false;            // opened, and read to its end or until every member differed
  std::optional<std::string> leaderHash;  // when the leader was read to its end
  std::vector<ContentVerdict> members;    // one per member; meaningless when the leader was not readable
  int leaderError = 0;                    // the open or read error that made the leader unreadable, if any
  std::vector<int> memberErrors;          // one per member: the open or read error of an unreadable one, else 0
};

// Reads the leader and the members side by side, each file once, in chunks
// small enough to stay in the core's cache: the leader's bytes are hashed,
// every member's bytes are compared with those same bytes, so a member
// found `sameAsLeader` has exactly `leaderHash`, whatever either file holds
// by now. A member of another size, or whose bytes differ, is `different`.
// Reading stops early, leaving the leader unhashed, once every member
// differs, unless the leader's hash is wanted whatever the members hold
// (`hashLeaderAlone`). A cancelled token stops it between two chunks: the
// leader then counts as not readable (with no error), and no verdict holds.
LeaderComparison compareWithLeader(const FileEntryMeta& leader, bool hashLeaderAlone,
                                   std::span<const FileEntryMeta* const> members,
                                   const vorn::CancellationToken& cancellation = {});

}  // namespace sorvik::duplicates_detail
