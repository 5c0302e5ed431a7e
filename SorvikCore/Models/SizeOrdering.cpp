#include "SorvikCore/Models/SizeOrdering.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace sorvik {

bool ordersBefore(const SizeOrderKey& left, const SizeOrderKey& right) {
  const int64_t leftEffective = effectiveSize(left.allocatedSize, left.logicalSize);
  const int64_t rightEffective = effectiveSize(right.allocatedSize, right.logicalSize);
  if (leftEffective != rightEffective) {
    return leftEffective > rightEffective;
  }
  if (left.logicalSize != right.logicalSize) {
    return left.logicalSize > right.logicalSize;
  }
  return vorn::unicode::localizedStandardLess(left.name, right.name);
}

}  // namespace sorvik
