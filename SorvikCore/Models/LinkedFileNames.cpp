/*
 * Gathers the names a scan met into one record for each file, then indexes the records by name and
 * by inode. Both constructors fill the record list first and index it last, because the name index
 * holds views into the records' own strings.
 */
#include "SorvikCore/Models/LinkedFileNames.h"

#include <map>
#include <utility>

namespace sorvik {

LinkedFileNames::LinkedFileNames(std::vector<MetLinkedName> names) {
  std::map<std::pair<dev_t, ino_t>, size_t> found;
  for (MetLinkedName& name : names) {
    // The device is part of the key since inode numbers repeat across devices. The size passed is
    // the place a new file will take.
    auto [at, added] = found.try_emplace({name.device, name.inode}, files_.size());
    if (added) {
      files_.push_back({name.device, name.inode, name.linkCount, name.allocatedSize, name.logicalSize, {}, {}});
    }
    LinkedFile& file = files_[at->second];
    if (name.counted && !file.counted) {
      // Taken before the name is appended, so it is that name's own index; the first counted name
      // wins.
      file.counted = file.names.size();
    }
    file.names.push_back(std::move(name.path));
  }
  index();
}

LinkedFileNames::LinkedFileNames(std::vector<LinkedFile> files) : files_(std::move(files)) { index(); }

void LinkedFileNames::index() {
  size_t names = 0;
  for (const LinkedFile& file : files_) {
    names += file.names.size();
  }
  byName_.reserve(names);
  byInode_.reserve(files_.size());
  for (size_t index = 0; index < files_.size(); ++index) {
    for (const std::string& name : files_[index].names) {
      // A path listed twice stays with the first file that has it.
      byName_.emplace(name, index);
    }
    // Files of different devices may share this bucket; file() tells them apart by device.
    byInode_[static_cast<uint64_t>(files_[index].inode)].push_back(index);
  }
}

const LinkedFile* LinkedFileNames::fileNamed(std::string_view path) const {
  const auto found = byName_.find(path);
  return found != byName_.end() ? &files_[found->second] : nullptr;
}

const LinkedFile* LinkedFileNames::file(dev_t device, ino_t inode) const {
  const auto found = byInode_.find(static_cast<uint64_t>(inode));
  if (found == byInode_.end()) {
    return nullptr;
  }
  for (const size_t index : found->second) {
    if (files_[index].device == device) {
      return &files_[index];
    }
  }
  return nullptr;
}

}  // namespace sorvik
