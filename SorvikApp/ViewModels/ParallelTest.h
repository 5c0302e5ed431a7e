#pragma once
// One yes-or-no test over every index of a long list, spread over oneTBB's
// threads. Kept apart from the Qt-facing view model files: oneTBB's headers
// do not compile after Qt's `emit` macro.

#include <cstddef>
#include <functional>
#include <vector>

namespace sorvik {

// Whether `test` holds for each index below `count`, one flag each. From
// `parallelFrom` indices on (set where handing work to other threads starts
// to pay: a few thousand cheap tests, fewer costly ones), the indices are
// tested on several threads at once, so `test` must only read what it
// shares; below that, on the caller's thread.
std::vector<char> testedInParallel(size_t count, size_t parallelFrom, const std::function<bool(size_t)>& test);

}  // namespace sorvik
