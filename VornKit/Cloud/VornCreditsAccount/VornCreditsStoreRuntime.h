#pragma once
// Where the account store's work runs: the store's own thread (the host's
// main thread), background threads for the blocking account calls, timers on
// the store's thread, and the clocks. The host supplies the way onto its main
// thread; tests supply a runtime whose time they advance by hand.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

// A runtime on real threads and clocks. Its own thread (started when it is
// made) waits for timers, posts them to the main thread when due, and starts
// the threads that run background jobs; those threads stay for the next
// jobs. The caller of runInBackground only queues the job: it never starts,
// joins or waits for a thread, and the lock it takes is held by no one for
// longer than a queue's step. Destruction runs the background jobs already
// queued, waits for them (callers stop them first) and drops timers not yet
// due.
class VornCreditsThreadRuntime final : public VornCreditsStoreRuntime {
 public:
  explicit VornCreditsThreadRuntime(std::function<void(Job)> postToMainThread);
  // How the workers' threads are started (tests watch where).
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  VornCreditsThreadRuntime(std::function<void(Job)> postToMainThread, ThreadStarter startThread);
  ~VornCreditsThreadRuntime() override;

  void postToMain(Job job) override;
  void runInBackground(Job job) override;
  uint64_t schedule(std::chrono::milliseconds delay, Job job) override;
  void cancelScheduled(uint64_t timer) override;
  std::chrono::system_clock::time_point now() const override;
  std::chrono::steady_clock::time_point steadyNow() const override;

 private:
  void runOwnThread();
  void runWorker();

  std::function<void(Job)> postToMainThread_;
  ThreadStarter startThread_;
  std::mutex lock_;
  std::condition_variable ownThreadWakes_;
  std::condition_variable jobsQueued_;
  std::multimap<std::chrono::steady_clock::time_point, std::pair<uint64_t, Job>> timers_;
  uint64_t nextTimer_ = 1;
  bool stopping_ = false;
  std::deque<Job> jobs_;
  int idleWorkers_ = 0;      // waiting for a job
  int startingWorkers_ = 0;  // asked for, not yet waiting
  int workersToStart_ = 0;   // asked for, not yet started by the own thread
  std::list<std::thread> workers_;  // the own thread's; the destructor's once it has ended
  std::thread ownThread_;
};

}  // namespace vorn
