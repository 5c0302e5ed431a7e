/*
 * Tells, item by item, how many bytes a run of removals frees, as the growth of one running
 * RemovalTally. The overloads for a measured folder and for a PlaceBlocks add the plain bytes and
 * leave names and shared data to the first `release`, which looks up what lies in a Trash where
 * that matters and adds the batch to the tally. Items must come in the order they go, after their
 * move when the run fills a Trash, since each device's Trash is counted once and this run's own
 * names are taken off that count.
 */
#include "SorvikCore/Scanner/LinkedFileRelease.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace sorvik {

int64_t LinkedFileRelease::release(const std::vector<BulkDirectoryReader::LinkedFileName>& names,
                                   const std::vector<SharedExtent>& shared) {
  if (names.empty() && shared.empty()) {
    return 0;
  }
  for (const BulkDirectoryReader::LinkedFileName& name : names) {
    // Noted before any Trash is asked: countNamesInTrash subtracts these, because a name this run
    // has moved is found in the Trash as well.
    ++namesGone_[{name.deviceID, name.inode}];
  }
  // A file this run has not taken every name of yet may have the rest in a
  // Trash: those are asked once its file system first needs them.
  PlaceBlocks batch;
  batch.linkedNames = names;
  batch.sharedExtents = shared;
  // The data it shares may have its other holders in a Trash already.
  if (namesInTrash_ && !shared.empty()) {
    std::set<dev_t> devices;
    for (const SharedExtent& extent : shared) {
      devices.insert(extent.deviceID);
    }
    for (const dev_t device : devices) {
      countNamesInTrash(device);
      const std::vector<SharedExtent>& trashed = extentsTrashedBefore_[device];
      std::vector<SharedExtent> own;
      std::copy_if(shared.begin(), shared.end(), std::back_inserter(own),
                   [device](const SharedExtent& extent) { return extent.deviceID == device; });
      // Files this run moved itself may be among these holders; the tally tells holders apart by
      // inode, so such a file still counts as one.
      std::vector<SharedExtent> holders = RemovalFigure::holdersAmong(trashed, own);
      batch.sharedExtentsGone.insert(batch.sharedExtentsGone.end(), holders.begin(), holders.end());
    }
  }
  for (BulkDirectoryReader::LinkedFileName& name : batch.linkedNames) {
    const FileKey key{name.deviceID, name.inode};
    // Once this run has taken every name itself, the Trash has nothing to add and need not be
    // walked for this file.
    if (namesGone_[key] < name.linkCount && namesInTrash_) {
      countNamesInTrash(name.deviceID);
      const auto before = namesTrashedBefore_.find(key);
      name.namesGone = std::max(name.namesGone, before == namesTrashedBefore_.end() ? 0 : before->second);
    }
  }
  // Taking the difference puts a file's blocks on the item that completes it; items that took its
  // earlier names get 0 for it.
  const int64_t before = noted_.bytes();
  noted_.add(batch);
  return saturatingSubtract(noted_.bytes(), before);
}

int64_t LinkedFileRelease::release(const DirectorySizeSummary& measured,
                                   const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  return saturatingAdd(saturatingAdd(measured.allocatedSize, measured.folderBytes), release(names));
}

int64_t LinkedFileRelease::release(const PlaceBlocks& place) {
  return saturatingAdd(saturatingAdd(place.ownBytes, place.folderBytes),
                       release(place.linkedNames, place.sharedExtents));
}

RemovalFigure::TrashedHolders LinkedFileRelease::holdersInUsersTrashes(dev_t device, std::string_view homeTrashRoot) {
  RemovalFigure::TrashedHolders holders;
  for (const std::string& folder : FreedesktopTrash::userTrashItemFoldersOn(device, homeTrashRoot)) {
    std::vector<BulkDirectoryReader::LinkedFileName> linked;
    const DirectorySizeSummary measured = BulkDirectoryReader::measureSize(folder, linked);
    for (const BulkDirectoryReader::LinkedFileName& name : linked) {
      // The map is keyed by inode alone, and inode numbers repeat between file systems, so names
      // of another device must stay out.
      if (name.deviceID == device) {
        ++holders.names[name.inode];
      }
    }
    std::copy_if(measured.sharedExtents.begin(), measured.sharedExtents.end(),
                 std::back_inserter(holders.sharedExtents),
                 [device](const SharedExtent& extent) { return extent.deviceID == device; });
  }
  // holdersAmong searches this list by binary search on the physical start, so it must stay in
  // this order; the device needs no comparing, being the same throughout.
  std::sort(holders.sharedExtents.begin(), holders.sharedExtents.end(),
            [](const SharedExtent& left, const SharedExtent& right) {
              return std::tie(left.physical, left.length, left.inode) < std::tie(right.physical, right.length, right.inode);
            });
  holders.sharedExtents.erase(std::unique(holders.sharedExtents.begin(), holders.sharedExtents.end()),
                              holders.sharedExtents.end());
  return holders;
}

void LinkedFileRelease::countNamesInTrash(dev_t device) {
  if (!devicesCounted_.insert(device).second) {
    return;
  }
  // Asked after this run's own moves so far: the names it moved lie there
  // too, and are already counted as gone.
  RemovalFigure::TrashedHolders trashed = namesInTrash_(device);
  extentsTrashedBefore_[device] = std::move(trashed.sharedExtents);
  for (const auto& [inode, count] : trashed.names) {
    // With 3 names of a file found in the Trash and 1 of them moved by this run, 2 lay there
    // before. A count no larger than the run's own leaves no entry, which `release` reads as 0.
    const auto moved = namesGone_.find({device, inode});
    const uint64_t own = moved == namesGone_.end() ? 0 : moved->second;
    if (count > own) {
      namesTrashedBefore_[{device, inode}] = count - own;
    }
  }
}

}  // namespace sorvik
