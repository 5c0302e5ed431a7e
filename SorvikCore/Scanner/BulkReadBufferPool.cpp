/*
 * Keeps returned buffers in a vector used as a stack: borrow pops from its end or allocates, and
 * release appends until maxPooled_ are idle and lets any other buffer be freed.
 */
#include "SorvikCore/Scanner/BulkReadBufferPool.h"

#include "SorvikCore/Platform/OpenFileLimit.h"

#include <algorithm>

namespace sorvik {

BulkReadBufferPool::BulkReadBufferPool(int maxPooled, int64_t bufferSize)
    : maxPooled_(std::max(1, maxPooled)), bufferSize_(bufferSize) {}

BulkReadBufferPool& BulkReadBufferPool::shared() {
  // The lambda's result initialises the static in place, which is needed because the pool's mutex
  // can be neither copied nor moved.
  static BulkReadBufferPool pool = [] {
    raiseOpenFileLimit();
    return BulkReadBufferPool(24, defaultBufferSize);
  }();
  return pool;
}

size_t BulkReadBufferPool::idleCount() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

std::unique_ptr<BulkReadBuffer> BulkReadBufferPool::borrow() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto buffer = std::move(idle_.back());
      idle_.pop_back();
      return buffer;
    }
  }
  return std::make_unique<BulkReadBuffer>(bufferSize_);
}

void BulkReadBufferPool::release(std::unique_ptr<BulkReadBuffer> buffer) {
  if (buffer == nullptr || buffer->byteCount() != bufferSize_) {
    return;
  }
  std::lock_guard lock(mutex_);
  if (static_cast<int>(idle_.size()) < maxPooled_) {
    idle_.push_back(std::move(buffer));
  }
}

void BulkReadBufferPool::releaseIdle() {
  // Declared outside the locked block so that the buffers are freed after the mutex is released.
  std::vector<std::unique_ptr<BulkReadBuffer>> idle;
  {
    std::lock_guard lock(mutex_);
    idle.swap(idle_);
  }
}

}  // namespace sorvik
