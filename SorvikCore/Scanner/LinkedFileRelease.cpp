#include "SorvikCore/Scanner/LinkedFileRelease.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"

namespace sorvik {

int64_t LinkedFileRelease::release(const std::vector<BulkDirectoryReader::LinkedFileName>& names) {
  int64_t freed = 0;
  for (const BulkDirectoryReader::LinkedFileName& name : names) {
    if (++namesGone_[{name.deviceID, name.inode}] == name.linkCount) {
      freed = saturatingAdd(freed, effectiveSize(name.allocatedSize, name.logicalSize));
    }
  }
  return freed;
}

}  // namespace sorvik
