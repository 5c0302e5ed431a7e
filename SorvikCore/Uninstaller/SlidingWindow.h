#pragma once
// The window in which the catalogue inspects bundles and the orphan scan
// measures folders: work items start in list order, at most `width` at a
// time, a new one as soon as one finishes. Plain threads rather than pool
// jobs: a pool thread waiting inside one item's parallel size walk could
// pick up another item's whole loop and hold the first back. Internal to
// SorvikCore/Uninstaller.

#include "VornKit/Utilities/CancellationToken.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sorvik::uninstaller_detail {

// Runs `work(index)` for every index below `count` until the token is
// found cancelled: before an item starts, or after one has finished (its
// size walk may have stopped short). Returns false in that case, once every
// item already started has ended; `work` must fold its results in itself,
// under its own lock.
bool runInSlidingWindow(size_t count, int64_t width, const vorn::CancellationToken& cancellation,
                        const std::function<void(size_t)>& work);

}  // namespace sorvik::uninstaller_detail
