/*
 * Counts nested closings under a mutex and wakes the waiting threads when the last one is undone.
 * An atomic flag, changed under the same mutex, lets threads pass an open gate without locking.
 */
#include "VornKit/Utilities/ForegroundGate.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vorn::foregroundGate {
namespace {

struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  int closings = 0;                // guarded by `mutex`
  std::atomic<bool> closed{false};  // `closings > 0`, for the waiters' quick look
};

Gate& gate() {
  static Gate instance;
  return instance;
}

}  // namespace

void close() {
  Gate& state = gate();
  const std::lock_guard lock(state.mutex);
  ++state.closings;
  state.closed.store(true, std::memory_order_relaxed);
}

void open() {
  Gate& state = gate();
  {
    const std::lock_guard lock(state.mutex);
    // A surplus open is ignored. After two closes, the first open leaves 1 and returns without
    // waking anyone.
    if (state.closings == 0 || --state.closings > 0) {
      return;
    }
    state.closed.store(false, std::memory_order_relaxed);
  }
  state.opened.notify_all();
}

bool isClosed() { return gate().closed.load(std::memory_order_relaxed); }

void waitWhileClosed(std::chrono::milliseconds longest) {
  Gate& state = gate();
  if (!state.closed.load(std::memory_order_relaxed)) {
    return;
  }
  std::unique_lock lock(state.mutex);
  // The count decides here, so a gate opened since the quick look causes no wait.
  state.opened.wait_for(lock, longest, [&] { return state.closings == 0; });
}

}  // namespace vorn::foregroundGate
