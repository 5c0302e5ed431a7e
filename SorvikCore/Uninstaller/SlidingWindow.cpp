/*
 * Workers, the calling thread among them, draw positions from one shared counter, so each index is
 * handed out once; a shared flag stops them all after a cancellation.
 */
#include "SorvikCore/Uninstaller/SlidingWindow.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sorvik::uninstaller_detail {

bool runInSlidingWindow(size_t count, int64_t width, const vorn::CancellationToken& cancellation,
                        const std::function<void(size_t)>& work) {
  if (count == 0) {
    return true;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> cancelled{false};
  const auto worker = [&] {
    while (!cancelled.load(std::memory_order_relaxed)) {
      const size_t index = next.fetch_add(1, std::memory_order_relaxed);
      if (index >= count) {
        return;
      }
      if (cancellation.isCancelled()) {
        cancelled.store(true, std::memory_order_relaxed);
        return;
      }
      work(index);
      if (cancellation.isCancelled()) {
        cancelled.store(true, std::memory_order_relaxed);
        return;
      }
    }
  };
  // Count 3 and width 8 give 3, so two helpers; the clamp needs a count of at least 1, which the
  // early return ensures.
  const auto threads = static_cast<size_t>(std::clamp<int64_t>(width, 1, static_cast<int64_t>(count)));
  {
    // Leaving this block joins the helpers, so the flag read afterwards is final.
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (size_t thread = 1; thread < threads; ++thread) {
      helpers.emplace_back(worker);
    }
    worker();
  }
  return !cancelled.load(std::memory_order_relaxed);
}

}  // namespace sorvik::uninstaller_detail
