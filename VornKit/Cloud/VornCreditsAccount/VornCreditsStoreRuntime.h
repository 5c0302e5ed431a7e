#pragma once
// Where the account store's work runs: the store's own thread (the host's
// main thread), background threads for the blocking account calls, timers on
// the store's thread, and the clocks. The host supplies the way onto its main
// thread; tests supply a runtime whose time they advance by hand.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn {

class VornCreditsStoreRuntime {
 public:
  using Job = std::function<void()>;
  virtual ~VornCreditsStoreRuntime() = default;

  // Any thread: runs `job` on the store's thread after the jobs queued before.
  virtual void postToMain(Job job) = 0;
  // Any thread: runs `job` on a background thread. The runtime outlives its
  // background jobs: destroying it waits for those still running.
  virtual void runInBackground(Job job) = 0;
  // Store's thread: runs `job` on the store's thread after `delay`, unless
  // cancelled first. Returns the timer's handle.
  virtual uint64_t schedule(std::chrono::milliseconds delay, Job job) = 0;
  virtual void cancelScheduled(uint64_t timer) = 0;

  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
};

// A runtime on real threads and clocks. Background jobs each get a thread of
// their own; timers wait on one thread and are then posted to the main
// thread. Destruction waits for running background jobs (callers stop them
// first) and drops timers not yet due.
class VornCreditsThreadRuntime final : public VornCreditsStoreRuntime {
 public:
  explicit VornCreditsThreadRuntime(std::function<void(Job)> postToMainThread);
  ~VornCreditsThreadRuntime() override;

  void postToMain(Job job) override;
  void runInBackground(Job job) override;
  uint64_t schedule(std::chrono::milliseconds delay, Job job) override;
  void cancelScheduled(uint64_t timer) override;
  std::chrono::system_clock::time_point now() const override;
  std::chrono::steady_clock::time_point steadyNow() const override;

 private:
  void runTimers();

  std::function<void(Job)> postToMainThread_;
  std::mutex lock_;
  std::condition_variable timersChanged_;
  std::multimap<std::chrono::steady_clock::time_point, std::pair<uint64_t, Job>> timers_;
  uint64_t nextTimer_ = 1;
  bool stopping_ = false;
  struct Worker {
    std::thread thread;
    std::shared_ptr<bool> finished;
  };
  std::list<Worker> workers_;
  std::thread timerThread_;
};

}  // namespace vorn
