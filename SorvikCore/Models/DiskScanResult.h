#pragma once
// The result of one disk scan: the size tree (of one folder or a synthetic
// root over several), the large files, the duplicate candidates (one list
// shared by every copy of the result), the number
// of entries that could not be read, the wall-clock duration and the names
// met of the files of several names.

#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DuplicateCandidateList.h"
#include "SorvikCore/Models/LargeFileItem.h"
#include "SorvikCore/Models/LinkedFileNames.h"
#include "SorvikCore/Models/UnreadablePlace.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sorvik {

struct DiskScanResult {
  DiskNode root;
  std::vector<LargeFileItem> largeFiles;
  DuplicateCandidateList duplicateCandidates;  // shared by the result's copies
  int64_t skippedEntries = 0;
  double durationSeconds = 0;
  // The files of several names met, with their names: null when none was.
  std::shared_ptr<const LinkedFileNames> linkedFiles = nullptr;
  // The folders the scan could not read whole, by path, each once: what
  // they hold is missing from the tree and from the large files.
  std::vector<UnreadablePlace> unreadablePlaces = {};
};

}  // namespace sorvik
