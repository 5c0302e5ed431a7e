#pragma once
// A thread pool's threads started once and kept. A pool that grows starts
// its new thread on the thread that hands it a job, and one whose idle
// threads expire starts them again there later: on the window's thread
// that is a clone, a stack's mapping and the pool's lock held across both,
// which under load took tens of milliseconds of an event. Here the pool's
// threads never expire, and all of them are started right away, each new
// one from a thread of the pool itself: the calling thread starts at most
// the first. The pool is any type with Qt's QThreadPool calls
// (setExpiryTimeout, maxThreadCount, start and tryStart of a callable);
// this header needs no Qt.

#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vorn::keptPoolThreads {

namespace detail {

// Where a step is handed to the pool: the pool's own locks are invisible to
// ThreadSanitizer, and the step reads what its starter made.
inline const char handOff = 0;

template <typename Pool>
struct WarmUp {
  Pool* pool = nullptr;
  std::function<void()> allRunning;
  std::mutex lock;
  std::condition_variable ended;
  bool over = false;
};

// One step on a pool thread: the next step is handed to the pool while this
// one still holds its thread, so the pool can only give it to an idle
// thread or start a new one (from here). Every step holds its thread until
// the pool refuses one more: then every thread the pool may have runs.
template <typename Pool>
void step(const std::shared_ptr<WarmUp<Pool>>& warmUp) {
  // Made before the hand-off is marked: the pool thread reads what this
  // one wrote in making it.
  std::function<void()> next = [warmUp] {
    threadSanitizer::acquired(&handOff);
    step(warmUp);
  };
  threadSanitizer::released(&handOff);
  if (warmUp->pool->tryStart(std::move(next))) {
    std::unique_lock guard(warmUp->lock);
    warmUp->ended.wait(guard, [&] { return warmUp->over; });
    return;
  }
  {
    const std::lock_guard guard(warmUp->lock);
    warmUp->over = true;
  }
  warmUp->ended.notify_all();
  if (warmUp->allRunning) {
    warmUp->allRunning();
  }
}

}  // namespace detail

// Keeps every thread of `pool` for the pool's life and starts them now,
// without waiting for them. `allRunning`, when given, is called on a pool
// thread once the pool runs all the threads it may have (at that moment some
// of them may still be finishing the warm-up). The pool waits for the
// warm-up when it is destroyed, as for any job.
template <typename Pool>
void keepAll(Pool& pool, std::function<void()> allRunning = {}) {
  pool.setExpiryTimeout(-1);
  auto warmUp = std::make_shared<detail::WarmUp<Pool>>();
  warmUp->pool = &pool;
  warmUp->allRunning = std::move(allRunning);
  std::function<void()> first = [warmUp] {
    threadSanitizer::acquired(&detail::handOff);
    detail::step(warmUp);
  };
  threadSanitizer::released(&detail::handOff);
  pool.start(std::move(first));
}

}  // namespace vorn::keptPoolThreads
