#include "SorvikCore/Models/DuplicateGroup.h"

#include <algorithm>

namespace sorvik {

DuplicateGroup::DuplicateGroup(std::string hash, int64_t fileSize, std::vector<std::string> files,
                               std::map<std::string, Date> modificationDates)
    : id(hash),
      hash(std::move(hash)),
      fileSize(fileSize),
      files(std::move(files)),
      modificationDates(std::move(modificationDates)) {}

int64_t DuplicateGroup::reclaimableBytes() const {
  return fileSize * std::max<int64_t>(static_cast<int64_t>(files.size()) - 1, 0);
}

}  // namespace sorvik
