#pragma once
// Work over a range of indices on oneTBB's threads, told to ThreadSanitizer.
// oneTBB is built without the sanitizer, and a parallel_for's own splitting
// (inlined from its headers) hands state between threads in an order the
// sanitizer cannot see; a few long-lived lanes on a task_group, marked at
// one address on both sides of the hand-over, keep every report meaningful.

#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace sorvik {

// The address both sides of every hand-over name for ThreadSanitizer: one of
// its own, not a captured variable's, since a task reads its capture
// (written by the thread that started it) before it could say that it
// acquired what that thread released.
inline char parallelHandOverMark = 0;

// Runs `work` for every index below `count` on oneTBB's threads: a few
// tasks (one a thread, the calling thread's among them) that take the next
// index until none is left, so that a thread that finishes early takes more.
// What the calling thread wrote before comes before every `work`, and every
// `work` before the return. The tasks are made before ThreadSanitizer is
// told of the hand-over and started after it, so that the copies of the lane
// they read come before it.
template <typename Work>
void forEachIndex(size_t count, const Work& work) {
  const auto threads = static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
  std::atomic<size_t> next{0};
  const auto lane = [&] {
    vorn::threadSanitizer::acquired(&parallelHandOverMark);
    for (size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
      work(index);
    }
    vorn::threadSanitizer::released(&parallelHandOverMark);
  };
  tbb::task_group group;
  std::vector<tbb::task_handle> lanes;
  for (size_t made = 1; made < std::min(count, threads); ++made) {
    lanes.push_back(group.defer(lane));
  }
  vorn::threadSanitizer::released(&parallelHandOverMark);
  for (tbb::task_handle& other : lanes) {
    group.run(std::move(other));
  }
  lane();
  group.wait();
  vorn::threadSanitizer::acquired(&parallelHandOverMark);
}

}  // namespace sorvik
