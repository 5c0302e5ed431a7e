#pragma once
// The two thread pools the workspace's work runs on: user-initiated (scans
// the user started and is waiting for) and utility (volume refreshes,
// background passes). A utility job lowers its own thread's CPU and I/O
// priority before it runs, so it yields to the user's work and to the rest
// of the desktop. Jobs run in the order the pools choose; a job never touches
// the view model directly but returns through a WayBack.
//
// Start jobs from any thread: starting one only queues it. Every thread of
// both pools is started when the queues are made, each from a thread of its
// pool (the making thread starts one a pool), and kept until the queues go:
// a pool that grew would start its new thread on the thread that handed it
// the job, the window's. Jobs started before the pools run all their
// threads wait and start then. The owner outlives every job: destroying the
// queues waits for the jobs that run (do that at exit, never while the GUI
// must stay responsive).

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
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
  // Destroys `value` on the queues' freeing thread: a large value the GUI
  // thread lets go of (a cleanup's receipts, its memory of duplicate copies)
  // takes a while to free. Nothing else may still read it. The freeing
  // thread keeps the normal priority and runs nothing else: what the GUI
  // thread allocated lies in its heap arena, whose lock each free takes,
  // and a freer at a lowered priority, put off the processor while it held
  // that lock, kept the GUI thread waiting for the processor's next turn to
  // it (tens of milliseconds under load); nor does a free wait behind the
  // pools' long jobs. Values are destroyed in the order given.
  template <typename Value>
  void destroyOnWorker(Value value) {
    startFreeing([held = std::make_shared<Value>(std::move(value))]() mutable { held.reset(); });
  }
  // Runs `job` on the freeing thread (above): work that holds the heap's
  // locks a while, as giving the freed heap back to the system does.
  void startFreeing(Job job);
  // Gives the heap's freed memory back to the system (vorn::releaseFreedHeap)
  // on the freeing thread: the trim holds each arena's lock while it walks
  // it, the GUI thread's too. The second waits for it, held or not:
  // from a worker only.
  void releaseFreedHeap();
  void releaseFreedHeapAndWait();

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
  // start now); what the jobs wrote is then visible to the caller. The
  // pools keep their threads.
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

  class QueuedJob;

  void start(QThreadPool& pool, Job job, bool lowerPriority);
  void startNow(QThreadPool& pool, Job job, bool lowerPriority);
  // Starts the held jobs when nothing holds them any more.
  void startHeldUnlessHeld();
  // Runs the jobs in order until none is left.
  void runInOrder();
  // On a pool thread, once a job has run and let go of what it held.
  void jobEnded();

  QThreadPool userInitiated_;
  QThreadPool utility_;
  QThreadPool freeing_;  // one thread, never lowered
  std::mutex heldLock_;
  int holds_ = 0;
  int poolsWarming_ = 0;  // pools not yet running all their threads
  std::vector<HeldJob> held_;
  std::mutex inOrderLock_;
  std::deque<Job> inOrder_;
  // Whether a pool job runs the jobs in order (and will take the next).
  bool runningInOrder_ = false;
  std::atomic<uint64_t> inOrderJobsGiven_{0};
  // The address the jobs' ends are announced on (see ThreadHandOff).
  char jobsEnded_ = 0;
  // Jobs started and not yet ended, held ones too; waitForDone waits for
  // none (the pools' own wait would end their threads).
  std::atomic<int64_t> unfinished_{0};
  std::mutex endLock_;
  std::condition_variable allEnded_;
};

}  // namespace sorvik
