#pragma once
// Exact duplicates: a set of files with identical content, and the counters
// of one staged duplicate scan. Plain values; a group's identity is its
// content hash.

#include "SorvikCore/Models/CompactPathList.h"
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
// than its length, a small file a whole block more), and nothing at all
// while its file keeps another name (a hard link) elsewhere. Copies of one
// content may differ in this (one sparse, one written out), so each copy
// has its own figure, and the group's saving is what keeping any one copy
// is sure to free: every copy's figure but the largest.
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
  // `freedBytes`: what removing each of `files` alone frees, in order.
  static DuplicateGroup withCopies(std::string hash, int64_t fileSize, CompactPathList files,
                                   std::vector<std::optional<Date>> fileDates, std::vector<int64_t> freedBytes);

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

  // What removing the copy at `index` of `files` alone frees.
  int64_t freedBytes(size_t index) const {
    return index < copyFreedBytes.size() ? copyFreedBytes[index] : freedBytesEach;
  }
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

  // What deleting every copy but one frees, whichever copy is kept: the sum
  // of every copy's freed bytes less the largest (with equal copies,
  // freedBytesEach × (copies − 1)); 0 for a group of one file or none;
  // stops at the largest 64-bit value.
  int64_t reclaimableBytes() const;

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
