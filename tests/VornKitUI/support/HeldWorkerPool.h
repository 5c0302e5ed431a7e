#pragma once
// Holds every thread of the kit's worker pool (VornBackgroundWork.h) until
// released, so that work asked for meanwhile waits: what a view shows
// before a worker's answer can be seen, without timing.

#include "VornKit/Design/VornBackgroundWork.h"

#include <QThreadPool>

#include <atomic>

namespace vorn::uitest {

class HeldWorkerPool {
 public:
  HeldWorkerPool() {
    QThreadPool& pool = backgroundWork::pool();
    pool.waitForDone();
    const int threads = pool.maxThreadCount();
    for (int index = 0; index < threads; ++index) {
      pool.start([this] {
        started_.fetch_add(1);
        started_.notify_all();
        released_.wait(false);
      });
    }
    for (int running = started_.load(); running < threads; running = started_.load()) {
      started_.wait(running);
    }
  }
  HeldWorkerPool(const HeldWorkerPool&) = delete;
  HeldWorkerPool& operator=(const HeldWorkerPool&) = delete;
  ~HeldWorkerPool() { release(); }

  // Lets the pool go, and waits until the work held back has run.
  void release() {
    released_.store(true);
    released_.notify_all();
    backgroundWork::pool().waitForDone();
  }

 private:
  std::atomic<int> started_{0};
  std::atomic<bool> released_{false};
};

}  // namespace vorn::uitest
