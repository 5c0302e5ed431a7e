#pragma once
// The two thread pools the workspace's work runs on: user-initiated (scans
// the user started and is waiting for) and utility (volume refreshes,
// background passes). A utility job lowers its own thread's CPU and I/O
// priority before it runs, so it yields to the user's work and to the rest
// of the desktop. Jobs run in the order the pools choose; a job never touches
// the view model directly but returns through a WayBack.
//
// Start jobs from any thread. The owner outlives every job: destroying the
// queues waits for the jobs that run (do that at exit, never while the GUI
// must stay responsive).

#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvik {

class WorkQueues {
 public:
  using Job = std::function<void()>;

  // At most `userInitiatedThreads` and `utilityThreads` jobs at a time
  // (each at least 1).
  WorkQueues(int userInitiatedThreads, int utilityThreads);
  // Sized for this machine: as many user-initiated threads as processors,
  // half as many utility threads (at least 2 each).
  WorkQueues();
  WorkQueues(const WorkQueues&) = delete;
  WorkQueues& operator=(const WorkQueues&) = delete;
  ~WorkQueues();

  void startUserInitiated(Job job);
  void startUtility(Job job);
  // Jobs given here run one at a time, each after the one given before it
  // has ended, on the user-initiated pool: the writes of one stored file
  // (settings, the ignore list, the cleanup history) land in the order the
  // user made them, however slow the disk.
  void startInOrder(Job job);
  // Destroys `value` on a utility thread: a large value the GUI thread lets
  // go of (a cleanup's receipts, its memory of duplicate copies) takes a
  // while to free. Nothing else may still read it.
  template <typename Value>
  void destroyOnWorker(Value value) {
    startUtility([held = std::make_shared<Value>(std::move(value))]() mutable { held.reset(); });
  }

  // How many jobs were given in order so far: a caller that waited for the
  // jobs and delivered their way back can tell whether that delivery asked
  // for more stored writes.
  uint64_t inOrderJobsGiven() const { return inOrderJobsGiven_.load(); }

  // Jobs started between `hold` and its `release` wait, in their order,
  // and start at the release (holds nest: the last release starts them).
  // The window's first frame is painted before a scan that the command
  // line started takes every processor.
  void hold();
  void release();

  // Blocks until every job started so far has ended, held ones too (they
  // start now); what the jobs wrote is then visible to the caller.
  void waitForDone();

  // What a utility job does first on its thread: nice 10 and the lowest
  // best-effort I/O priority. Only lowers; failures are ignored.
  static void lowerCurrentThreadPriority();

 private:
  struct HeldJob {
    QThreadPool* pool;
    Job job;
    bool lowerPriority;
  };

  void start(QThreadPool& pool, Job job, bool lowerPriority);
  void startNow(QThreadPool& pool, Job job, bool lowerPriority);
  // Starts the held jobs when nothing holds them any more.
  void startHeldUnlessHeld();
  // Runs the jobs in order until none is left.
  void runInOrder();

  QThreadPool userInitiated_;
  QThreadPool utility_;
  std::mutex heldLock_;
  int holds_ = 0;
  std::vector<HeldJob> held_;
  std::mutex inOrderLock_;
  std::deque<Job> inOrder_;
  // Whether a pool job runs the jobs in order (and will take the next).
  bool runningInOrder_ = false;
  std::atomic<uint64_t> inOrderJobsGiven_{0};
  // The address the jobs' ends are announced on (see ThreadHandOff).
  char jobsEnded_ = 0;
};

}  // namespace sorvik
