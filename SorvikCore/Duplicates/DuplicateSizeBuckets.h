#pragma once
// The finder's first stage: files bucketed by their exact logical size, of
// which only sizes shared by at least two distinct files go on. Internal to
// SorvikCore/Duplicates; one instance belongs to one scan.

#include "SorvikCore/Duplicates/DuplicateFileEntry.h"
#include "SorvikCore/Duplicates/DuplicateHardLinks.h"

#include <vector>

namespace sorvik::duplicates_detail {

class DuplicateSizeBuckets {
 public:
  void reserve(size_t count) { entries_.reserve(count); }
  void add(FileEntryMeta entry) { entries_.push_back(std::move(entry)); }

  // The files of every shared size, largest size first (so that the longest
  // reads start first), each size's files in the order they were added. A
  // file whose identity equals that of a file added before it is a hard link
  // of that file and is left out before the sizes are counted. The list
  // handed back is the one the files were added to (no second list is made
  // beside it); this instance is empty afterwards.
  std::vector<FileEntryMeta> takeSurvivors();

 private:
  std::vector<FileEntryMeta> entries_;
};

}  // namespace sorvik::duplicates_detail
