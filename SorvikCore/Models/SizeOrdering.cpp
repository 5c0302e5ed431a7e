/*
 * Compares the sizes first and reaches the costlier comparison of names only when both the
 * allocated and logical sizes tie.
 */
#include "SorvikCore/Models/SizeOrdering.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace sorvik {

bool ordersBefore(const SizeOrderKey& left, const SizeOrderKey& right) {
  if (const int bySize = compareBySize(left.allocatedSize, left.logicalSize, right.allocatedSize, right.logicalSize)) {
    return bySize < 0;
  }
  return vorn::unicode::localizedStandardLess(left.name, right.name);
}

}  // namespace sorvik
