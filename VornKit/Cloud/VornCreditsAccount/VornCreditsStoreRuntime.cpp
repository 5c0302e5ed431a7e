#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"

namespace vorn {

VornCreditsThreadRuntime::VornCreditsThreadRuntime(std::function<void(Job)> postToMainThread)
    : VornCreditsThreadRuntime(std::move(postToMainThread),
                               [](std::function<void()> body) { return std::thread(std::move(body)); }) {}

VornCreditsThreadRuntime::VornCreditsThreadRuntime(std::function<void(Job)> postToMainThread,
                                                   ThreadStarter startThread)
    : postToMainThread_(std::move(postToMainThread)),
      startThread_(std::move(startThread)),
      ownThread_([this] { runOwnThread(); }) {}

VornCreditsThreadRuntime::~VornCreditsThreadRuntime() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
    timers_.clear();
  }
  ownThreadWakes_.notify_all();
  jobsQueued_.notify_all();
  // The own thread starts the workers still asked for before it ends; they
  // run what is queued and end.
  ownThread_.join();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

void VornCreditsThreadRuntime::postToMain(Job job) { postToMainThread_(std::move(job)); }

void VornCreditsThreadRuntime::runInBackground(Job job) {
  bool startOne = false;
  {
    const std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
    // A worker more only when the queue holds more jobs than there are
    // workers waiting or on their way.
    if (jobs_.size() > static_cast<size_t>(idleWorkers_ + startingWorkers_)) {
      ++startingWorkers_;
      ++workersToStart_;
      startOne = true;
    }
  }
  if (startOne) {
    ownThreadWakes_.notify_one();
  } else {
    jobsQueued_.notify_one();
  }
}

uint64_t VornCreditsThreadRuntime::schedule(std::chrono::milliseconds delay, Job job) {
  uint64_t timer = 0;
  {
    const std::lock_guard guard(lock_);
    timer = nextTimer_++;
    timers_.emplace(std::chrono::steady_clock::now() + delay, std::make_pair(timer, std::move(job)));
  }
  ownThreadWakes_.notify_one();
  return timer;
}

void VornCreditsThreadRuntime::cancelScheduled(uint64_t timer) {
  const std::lock_guard guard(lock_);
  for (auto entry = timers_.begin(); entry != timers_.end(); ++entry) {
    if (entry->second.first == timer) {
      timers_.erase(entry);
      return;
    }
  }
}

std::chrono::system_clock::time_point VornCreditsThreadRuntime::now() const { return std::chrono::system_clock::now(); }

std::chrono::steady_clock::time_point VornCreditsThreadRuntime::steadyNow() const {
  return std::chrono::steady_clock::now();
}

void VornCreditsThreadRuntime::runOwnThread() {
  std::unique_lock guard(lock_);
  while (!stopping_ || workersToStart_ > 0) {
    if (workersToStart_ > 0) {
      // Started without the lock: a thread's start may wait on the memory
      // map, which other threads freeing memory hold.
      --workersToStart_;
      guard.unlock();
      std::thread worker = startThread_([this] { runWorker(); });
      guard.lock();
      workers_.push_back(std::move(worker));
      continue;
    }
    if (timers_.empty()) {
      ownThreadWakes_.wait(guard);
      continue;
    }
    const auto due = timers_.begin()->first;
    if (std::chrono::steady_clock::now() < due) {
      ownThreadWakes_.wait_until(guard, due);
      continue;
    }
    Job job = std::move(timers_.begin()->second.second);
    timers_.erase(timers_.begin());
    guard.unlock();
    postToMainThread_(std::move(job));
    guard.lock();
  }
}

void VornCreditsThreadRuntime::runWorker() {
  std::unique_lock guard(lock_);
  --startingWorkers_;
  for (;;) {
    ++idleWorkers_;
    jobsQueued_.wait(guard, [this] { return !jobs_.empty() || stopping_; });
    --idleWorkers_;
    if (jobs_.empty()) {
      return;  // stopping, and nothing left to run
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    guard.unlock();
    job();
    job = nullptr;  // what the job holds goes before the next one
    guard.lock();
  }
}

}  // namespace vorn
