#include "SorvikCore/Models/DuplicateGroup.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"

namespace sorvik {

DuplicateGroup::DuplicateGroup(std::string hash, int64_t fileSize, std::vector<std::string> files,
                               std::map<std::string, Date> modificationDates)
    : id(hash),
      hash(std::move(hash)),
      fileSize(fileSize),
      files(std::move(files)),
      modificationDates(std::move(modificationDates)) {}

int64_t DuplicateGroup::reclaimableBytes() const {
  if (files.size() < 2) {
    return 0;
  }
  return saturatingMultiply(fileSize, static_cast<int64_t>(files.size() - 1));
}

}  // namespace sorvik

size_t std::hash<sorvik::DuplicateGroup>::operator()(const sorvik::DuplicateGroup& group) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(group.id, group.hash, group.fileSize, group.files, group.modificationDates);
  return hasher.value();
}
