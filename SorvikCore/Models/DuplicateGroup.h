#pragma once
// Exact duplicates: a set of files with identical content, and the counters
// of one staged duplicate scan. Plain values; a group's identity is its
// content hash.

#include "SorvikCore/Models/CompactPathList.h"
#include "SorvikCore/Models/SharedExtent.h"
#include "SorvikCore/Models/SharedList.h"
#include "VornKit/Utilities/Date.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik {

using vorn::Date;

// What a group offers is what removing its copies frees, which is not their
// length: a copy frees the blocks it takes on its disk (a sparse file fewer
// than its length, a small file a whole block more), nothing at all while
// its file keeps another name (a hard link) elsewhere, and its data shared
// with other files (a copy by reference of another copy, say) only with
// every holder of it. Copies of one content may differ in this (one
// sparse, one written out), so each copy has its own figure, and the
// group's saving is what its default keep frees: removing every copy but
// the first, the oldest, which Keep Oldest and a selection of every copy
// keep. Keeping another copy may free more or less (savingRange says the
// least and the most, and which copy each keeps).
struct DuplicateGroup {
  // `modificationDates`: the copies' known dates by path. A copy takes the
  // date given under its path as listed, else under its standardised path;
  // the dates are then kept beside `files`, not by path. Every copy frees
  // `fileSize` (a group made by hand; a search gives each copy its blocks).
  DuplicateGroup(std::string hash, int64_t fileSize, CompactPathList files,
                 const std::map<std::string, Date>& modificationDates = {});
  // `fileDates`: each of `files`' date, in order (none known: all empty).
  static DuplicateGroup withDates(std::string hash, int64_t fileSize, CompactPathList files,
                                  std::vector<std::optional<Date>> fileDates);
  // The data a copy shares with other files by reference, as its blocks
  // count for a removal (PlaceBlocks): what it frees of its own (its blocks
  // but the shared ones, by the rule), the shared extents it holds, and
  // their holders that lay in a Trash when it was measured.
  struct SharedCopy {
    uint32_t copy = 0;  // its index in `files`
    int64_t ownBytes = 0;
    std::vector<SharedExtent> held;
    std::vector<SharedExtent> gone;

    friend bool operator==(const SharedCopy&, const SharedCopy&) = default;
  };
  // `freedBytes`: what removing each of `files` alone frees, in order;
  // `shared`: the copies that share data by reference (ordered by copy).
  static DuplicateGroup withCopies(std::string hash, int64_t fileSize, CompactPathList files,
                                   std::vector<std::optional<Date>> fileDates, std::vector<int64_t> freedBytes,
                                   std::vector<SharedCopy> shared = {});

  std::string hash;
  // The group's identity: its hash (held once: a large home has tens of
  // thousands of groups).
  const std::string& id() const { return hash; }
  int64_t fileSize = 0;              // the length of one copy (of the content)
  // The copies' paths, in the finder's order, kept as folder and name (the
  // groups of one search share one table of folders); a copy of the group
  // (and the duplicate folder tree's copies) shares them. Each path read is
  // made anew.
  CompactPathList files;
  // Beside `files`: each copy's date, when known (empty when none is); the
  // duplicate folder tree's copies share it as they share `files`.
  SharedList<std::optional<Date>> fileDates;
  // What removing one copy alone frees, when it is the same for every copy
  // (as it nearly always is); else `copyFreedBytes` holds each copy's,
  // beside `files`.
  int64_t freedBytesEach = 0;
  SharedList<int64_t> copyFreedBytes;
  // The copies that share data with other files by reference, by their
  // index in `files`; empty for nearly every group.
  SharedList<SharedCopy> sharedCopies;

  // What removing the copy at `index` of `files` alone frees.
  int64_t freedBytes(size_t index) const {
    return index < copyFreedBytes.size() ? copyFreedBytes[index] : freedBytesEach;
  }
  // The copy's data shared by reference, when it shares any.
  const SharedCopy* sharedCopy(size_t index) const;
  // What removing the first copy listed exactly as `file` frees; 0 for a
  // file the group does not list.
  int64_t freedBytes(std::string_view file) const;
  // The least and the most a copy frees (0 and 0 for a group of no file).
  std::pair<int64_t, int64_t> freedBytesRange() const;

  // Drops every copy whose path `removes` (a predicate on the path) names,
  // with its date, so that the dates left stay beside their files.
  template <typename Removes>
  void removeFiles(Removes&& removes);
  // The same with the verdict on each copy already worked out, one mark
  // beside each of `files` (nonzero: it goes), as a pass over many groups
  // works them out together.
  void removeMarkedFiles(std::span<const char> goes);

  // The date of the first copy listed exactly as `file`, when known.
  std::optional<Date> modificationDate(std::string_view file) const;

  // The copy a default keep keeps: the first, the oldest (a copy without a
  // date counts as the latest; ties by path).
  static constexpr size_t defaultKept = 0;
  // What deleting every copy but the one at `kept` frees, by the one rule
  // (with copies that share nothing, the sum of the others' freed bytes);
  // 0 for a group of one file or none; stops at the largest 64-bit value.
  int64_t freedKeeping(size_t kept) const;
  // What deleting the copies `goes` marks (one mark beside each of
  // `files`, nonzero: it goes) frees, by the one rule: the data a copy
  // that goes shares with one that stays, stays.
  int64_t freedRemoving(std::span<const char> goes) const;
  // What the group's default keep frees: freedKeeping(defaultKept).
  int64_t reclaimableBytes() const;
  // The least and the most a keep of one copy frees, and the copy each
  // keeps (the first such copy); for a group of fewer than two copies 0 by
  // keeping the first.
  struct SavingRange {
    size_t leastKept = 0;
    int64_t least = 0;
    size_t mostKept = 0;
    int64_t most = 0;
    friend bool operator==(const SavingRange&, const SavingRange&) = default;
  };
  SavingRange savingRange() const;

  friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;

 private:
  // Keeps `dates` (one for each of `files`) beside the files when any is known.
  void keepDates(std::vector<std::optional<Date>> dates);
  // Keeps `freed` (one for each of `files`): one figure when they agree.
  void keepFreedBytes(std::vector<int64_t> freed);
};

template <typename Removes>
void DuplicateGroup::removeFiles(Removes&& removes) {
  std::vector<char> goes(files.size(), 0);
  std::string path;
  for (size_t index = 0; index < files.size(); ++index) {
    goes[index] = removes(files.readPath(index, path)) ? 1 : 0;
  }
  removeMarkedFiles(goes);
}

struct DuplicateScanStats {
  int64_t totalFilesScanned = 0;
  int64_t stage1SizeCandidates = 0;     // left after the size stage
  int64_t stage2PartialCandidates = 0;  // left after the partial-fingerprint stage
  int64_t duplicateGroupCount = 0;
  int64_t totalReclaimableBytes = 0;

  friend bool operator==(const DuplicateScanStats&, const DuplicateScanStats&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::DuplicateGroup> {
  size_t operator()(const sorvik::DuplicateGroup& group) const noexcept;
};
