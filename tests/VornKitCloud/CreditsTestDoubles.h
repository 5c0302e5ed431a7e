#pragma once
// Test doubles of the credits account: a store runtime whose clocks move
// only when the test advances them (background work runs on real threads,
// and the test's thread is the store's thread), and a URL opener that
// records what it was asked to open.

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKit/Platform/UrlOpener.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::testing {

class ManualCreditsRuntime final : public vorn::VornCreditsStoreRuntime {
 public:
  ManualCreditsRuntime()
      : steady_(std::chrono::steady_clock::time_point() + std::chrono::hours(1000)),
        wallStart_(std::chrono::system_clock::time_point() + std::chrono::hours(480'000)) {}

  ~ManualCreditsRuntime() override {
    std::vector<std::thread> threads;
    {
      const std::lock_guard guard(lock_);
      threads.swap(threads_);
    }
    for (auto& thread : threads) thread.join();
  }

  void postToMain(Job job) override {
    {
      const std::lock_guard guard(lock_);
      queue_.push_back(std::move(job));
    }
    changed_.notify_all();
  }

  void runInBackground(Job job) override {
    const std::lock_guard guard(lock_);
    ++inFlight_;
    threads_.emplace_back([this, job = std::move(job)] {
      job();
      {
        const std::lock_guard done(lock_);
        --inFlight_;
      }
      changed_.notify_all();
    });
  }

  uint64_t schedule(std::chrono::milliseconds delay, Job job) override {
    const std::lock_guard guard(lock_);
    const uint64_t id = nextTimer_++;
    timers_.emplace(std::make_pair(steady_ + delay, id), std::move(job));
    return id;
  }

  void cancelScheduled(uint64_t timer) override {
    const std::lock_guard guard(lock_);
    for (auto entry = timers_.begin(); entry != timers_.end(); ++entry) {
      if (entry->first.second == timer) {
        timers_.erase(entry);
        return;
      }
    }
  }

  std::chrono::system_clock::time_point now() const override {
    const std::lock_guard guard(lock_);
    return wallStart_ + (steady_ - (std::chrono::steady_clock::time_point() + std::chrono::hours(1000)));
  }

  std::chrono::steady_clock::time_point steadyNow() const override {
    const std::lock_guard guard(lock_);
    return steady_;
  }

  // Runs queued main-thread jobs and waits for background work until
  // nothing is queued and nothing runs. Timers do not fire.
  void drain() {
    std::unique_lock guard(lock_);
    for (;;) {
      if (!queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        guard.unlock();
        job();
        guard.lock();
        continue;
      }
      if (inFlight_ == 0) return;
      changed_.wait(guard);
    }
  }

  // Like drain, but stops waiting once no more than `stillRunning` background
  // jobs run (those the test holds on purpose).
  void drainExcept(int stillRunning) {
    std::unique_lock guard(lock_);
    for (;;) {
      if (!queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        guard.unlock();
        job();
        guard.lock();
        continue;
      }
      if (inFlight_ <= stillRunning) return;
      changed_.wait(guard);
    }
  }

  // Moves time forward, firing each timer that falls due in order and
  // draining after each.
  void advance(std::chrono::milliseconds span) {
    drain();
    std::unique_lock guard(lock_);
    const auto target = steady_ + span;
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
      steady_ = timers_.begin()->first.first;
      Job job = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      guard.unlock();
      job();
      drain();
      guard.lock();
    }
    steady_ = target;
    guard.unlock();
    drain();
  }

  size_t pendingTimers() const {
    const std::lock_guard guard(lock_);
    return timers_.size();
  }

  // Seconds since the runtime was made.
  double elapsedSeconds() const {
    const std::lock_guard guard(lock_);
    return std::chrono::duration<double>(steady_ - (std::chrono::steady_clock::time_point() +
                                                    std::chrono::hours(1000)))
        .count();
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  int inFlight_ = 0;
  std::vector<std::thread> threads_;
  std::map<std::pair<std::chrono::steady_clock::time_point, uint64_t>, Job> timers_;
  uint64_t nextTimer_ = 1;
  std::chrono::steady_clock::time_point steady_;
  std::chrono::system_clock::time_point wallStart_;
};

class RecordingUrlOpener final : public vorn::UrlOpener {
 public:
  bool open(std::string_view address) override {
    {
      const std::lock_guard guard(lock_);
      opened_.emplace_back(address);
    }
    changed_.notify_all();
    return opens;
  }

  // False: no web browser is found (what was asked is still recorded).
  std::atomic<bool> opens = true;

  std::vector<std::string> opened() const {
    const std::lock_guard guard(lock_);
    return opened_;
  }

  // Blocks until the `count`-th address was opened and returns it.
  std::string waitForOpened(size_t count = 1) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return opened_.size() >= count; });
    return opened_[count - 1];
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> opened_;
};

// The whole file, or nothing when it cannot be read.
inline std::optional<std::string> fileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The permission bits as `stat` reports them.
inline unsigned permissionBits(const std::filesystem::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return 0xFFFF;
  return status.st_mode & 07777;
}

// How many descriptors the process has open.
inline size_t openDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

}  // namespace sorvik::testing
