#include "SorvikApp/ViewModels/ParallelTest.h"

#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace sorvik {

namespace {

// Indices a task takes at least.
constexpr size_t grain = 256;

}  // namespace

std::vector<char> testedInParallel(size_t count, size_t parallelFrom, const std::function<bool(size_t)>& test) {
  std::vector<char> flags(count, 0);
  if (count < parallelFrom) {
    for (size_t index = 0; index < count; ++index) {
      flags[index] = test(index) ? 1 : 0;
    }
    return flags;
  }
  vorn::threadSanitizer::released(&flags);
  tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](const tbb::blocked_range<size_t>& range) {
    vorn::threadSanitizer::acquired(&flags);
    for (size_t index = range.begin(); index != range.end(); ++index) {
      flags[index] = test(index) ? 1 : 0;
    }
    vorn::threadSanitizer::released(&flags);
  });
  vorn::threadSanitizer::acquired(&flags);
  return flags;
}

}  // namespace sorvik
