#include "SorvikCore/Scanner/LinkedFileRelease.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"

namespace sorvik {

int64_t LinkedFileRelease::release(const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  for (const BulkDirectoryReader::LinkedFileName& name : names) {
    ++namesGone_[{name.deviceID, name.inode}];
  }
  int64_t freed = 0;
  for (const BulkDirectoryReader::LinkedFileName& name : names) {
    const FileKey key{name.deviceID, name.inode};
    uint64_t gone = namesGone_[key];
    if (gone < name.linkCount && namesInTrash_) {
      countNamesInTrash(name.deviceID);
      const auto before = namesTrashedBefore_.find(key);
      gone += before == namesTrashedBefore_.end() ? 0 : before->second;
    }
    if (gone >= name.linkCount && counted_.insert(key).second) {
      freed = saturatingAdd(freed, name.allocatedSize);
    }
  }
  return freed;
}

int64_t LinkedFileRelease::release(const DirectorySizeSummary& measured,
                                   const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  return saturatingAdd(measured.allocatedSize, release(names));
}

int64_t LinkedFileRelease::releaseAlone(const DirectorySizeSummary& measured,
                                        const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  LinkedFileRelease run;
  return run.release(measured, names);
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
    const uint64_t own = moved == namesGone_.end() || !movesAreMade_ ? 0 : moved->second;
    if (count > own) {
      namesTrashedBefore_[{device, inode}] = count - own;
    }
  }
}

}  // namespace sorvik
