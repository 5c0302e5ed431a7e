#include "SorvikCore/Scanner/LinkedFileRelease.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"

namespace sorvik {

int64_t LinkedFileRelease::release(const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  if (names.empty()) {
    return 0;
  }
  for (const BulkDirectoryReader::LinkedFileName& name : names) {
    ++namesGone_[{name.deviceID, name.inode}];
  }
  // A file this run has not taken every name of yet may have the rest in a
  // Trash: those are asked once its file system first needs them.
  PlaceBlocks batch;
  batch.linkedNames = names;
  for (BulkDirectoryReader::LinkedFileName& name : batch.linkedNames) {
    const FileKey key{name.deviceID, name.inode};
    if (namesGone_[key] < name.linkCount && namesInTrash_) {
      countNamesInTrash(name.deviceID);
      const auto before = namesTrashedBefore_.find(key);
      name.namesGone = std::max(name.namesGone, before == namesTrashedBefore_.end() ? 0 : before->second);
    }
  }
  const int64_t before = noted_.bytes();
  noted_.add(batch);
  return saturatingSubtract(noted_.bytes(), before);
}

int64_t LinkedFileRelease::release(const DirectorySizeSummary& measured,
                                   const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  return saturatingAdd(saturatingAdd(measured.allocatedSize, measured.folderBytes), release(names));
}

int64_t LinkedFileRelease::release(const PlaceBlocks& place) {
  return saturatingAdd(saturatingAdd(place.ownBytes, place.folderBytes), release(place.linkedNames));
}

std::map<ino_t, uint64_t> LinkedFileRelease::namesInUsersTrashes(dev_t device, std::string_view homeTrashRoot) {
  std::map<ino_t, uint64_t> names;
  for (const std::string& folder : FreedesktopTrash::userTrashItemFoldersOn(device, homeTrashRoot)) {
    std::vector<BulkDirectoryReader::LinkedFileName> linked;
    BulkDirectoryReader::measureSize(folder, linked);
    for (const BulkDirectoryReader::LinkedFileName& name : linked) {
      if (name.deviceID == device) {
        ++names[name.inode];
      }
    }
  }
  return names;
}

void LinkedFileRelease::countNamesInTrash(dev_t device) {
  if (!devicesCounted_.insert(device).second) {
    return;
  }
  // Asked after this run's own moves so far: the names it moved lie there
  // too, and are already counted as gone.
  for (const auto& [inode, count] : namesInTrash_(device)) {
    const auto moved = namesGone_.find({device, inode});
    const uint64_t own = moved == namesGone_.end() ? 0 : moved->second;
    if (count > own) {
      namesTrashedBefore_[{device, inode}] = count - own;
    }
  }
}

}  // namespace sorvik
