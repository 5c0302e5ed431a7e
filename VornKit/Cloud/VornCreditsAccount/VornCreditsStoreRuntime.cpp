#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"

namespace vorn {

VornCreditsThreadRuntime::VornCreditsThreadRuntime(std::function<void(Job)> postToMainThread)
    : postToMainThread_(std::move(postToMainThread)), timerThread_([this] { runTimers(); }) {}

VornCreditsThreadRuntime::~VornCreditsThreadRuntime() {
  std::list<Worker> workers;
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
    timers_.clear();
    workers.swap(workers_);
  }
  timersChanged_.notify_all();
  timerThread_.join();
  for (auto& worker : workers) {
    worker.thread.join();
  }
}

void VornCreditsThreadRuntime::postToMain(Job job) { postToMainThread_(std::move(job)); }

void VornCreditsThreadRuntime::runInBackground(Job job) {
  const std::lock_guard guard(lock_);
  // Threads that have ended are joined here, so the list stays short.
  for (auto worker = workers_.begin(); worker != workers_.end();) {
    if (*worker->finished) {
      worker->thread.join();
      worker = workers_.erase(worker);
    } else {
      ++worker;
    }
  }
  auto finished = std::make_shared<bool>(false);
  workers_.push_back({std::thread([this, job = std::move(job), finished] {
                        job();
                        const std::lock_guard done(lock_);
                        *finished = true;
                      }),
                      finished});
}

uint64_t VornCreditsThreadRuntime::schedule(std::chrono::milliseconds delay, Job job) {
  uint64_t timer = 0;
  {
    const std::lock_guard guard(lock_);
    timer = nextTimer_++;
    timers_.emplace(std::chrono::steady_clock::now() + delay, std::make_pair(timer, std::move(job)));
  }
  timersChanged_.notify_all();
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

void VornCreditsThreadRuntime::runTimers() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    if (timers_.empty()) {
      timersChanged_.wait(guard);
      continue;
    }
    const auto due = timers_.begin()->first;
    if (std::chrono::steady_clock::now() < due) {
      timersChanged_.wait_until(guard, due);
      continue;
    }
    Job job = std::move(timers_.begin()->second.second);
    timers_.erase(timers_.begin());
    guard.unlock();
    postToMainThread_(std::move(job));
    guard.lock();
  }
}

}  // namespace vorn
