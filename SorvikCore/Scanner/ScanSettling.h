#pragma once
// A scan's result made to hold what the disk holds after the cleanups that
// ran while its walk read the disk (FolderChangeWatch). For each item a
// cleanup moved, the walk may have counted it where it lay, where it went,
// at both places or at neither: a node there says it did; a folder listed
// whole without one says it did not; a folder listed before the cleanup
// began (no note) held the item, as a node or among the files a crowded
// folder lists no node for, and did not yet hold it where it went. So the
// item is taken out where it lay when it was counted there, moved where it
// went when it was counted only where it lay, and measured where it lies
// now when it was counted nowhere (or only as a folder that was gone before
// the walk could open it). Info files and folders a cleanup made go in
// where the walk did not meet them.

#include "SorvikCore/Models/DiskScanResult.h"
#include "SorvikCore/Models/DiskTreeFollow.h"
#include "SorvikCore/Scanner/FolderChangeWatch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvik {

// An item measured where it lies now, as a scan measures it.
struct MeasuredItem {
  DiskNode node;
  std::shared_ptr<const LinkedFileNames> linkedFiles;
  std::vector<LargeFileItem> largeFiles;
};
// Nothing when the item is gone or cannot be measured.
using ItemMeasure = std::function<std::optional<MeasuredItem>(const std::string& path)>;

// `listedWhole`: the folders the walk listed whole (Walk::listedWhole);
// `taken`: the cleanups in the order they began. The scanned root leaving
// leaves the result as it is (the workspace takes it out).
void settleCleanups(DiskScanResult& result, const std::unordered_set<std::string>& listedWhole,
                    const std::vector<FolderChangeWatch::TakenCleanup>& taken, const TrashPathRule& liesInTrash,
                    const ItemMeasure& measure, int maxLargeFiles);

}  // namespace sorvik
