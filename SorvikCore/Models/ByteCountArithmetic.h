#pragma once
// Sums, differences and products of byte counts that stop at the largest (or smallest)
// signed 64-bit value instead of wrapping: a total over many findings must
// never turn negative because one figure was absurd. The kit's arithmetic,
// under the names the engines use.

#include "VornKit/Utilities/SaturatingArithmetic.h"

namespace sorvik {

using vorn::saturatingAdd;
using vorn::saturatingMultiply;
using vorn::saturatingSubtract;
using ByteCountTotal = vorn::SaturatingTotal;

}  // namespace sorvik
