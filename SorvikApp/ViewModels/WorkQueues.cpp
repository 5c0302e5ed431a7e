#include "SorvikApp/ViewModels/WorkQueues.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/Utilities/KeptPoolThreads.h"

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

namespace sorvik {
namespace {

int processorCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

WorkQueues::WorkQueues(int userInitiatedThreads, int utilityThreads) {
  userInitiated_.setMaxThreadCount(std::max(1, userInitiatedThreads));
  utility_.setMaxThreadCount(std::max(1, utilityThreads));
  freeing_.setMaxThreadCount(1);
  // Jobs wait until the pools run all their threads: a job given to a
  // pool still growing would have the giver start the thread.
  {
    const std::lock_guard lock(heldLock_);
    poolsWarming_ = 3;
  }
  const auto warm = [this] {
    {
      const std::lock_guard lock(heldLock_);
      --poolsWarming_;
    }
    startHeldUnlessHeld();
  };
  vorn::keptPoolThreads::keepAll(userInitiated_, warm);
  vorn::keptPoolThreads::keepAll(utility_, warm);
  vorn::keptPoolThreads::keepAll(freeing_, warm);
}

WorkQueues::WorkQueues() : WorkQueues(std::max(2, processorCount()), std::max(2, processorCount() / 2)) {}

WorkQueues::~WorkQueues() {
  waitForDone();
  // The warm-ups too, which are no jobs of the queues: their last step
  // reads these members.
  userInitiated_.waitForDone();
  utility_.waitForDone();
  freeing_.waitForDone();
  // The pools' wait is invisible to ThreadSanitizer; the warm-ups' last
  // touch of the held jobs was under this lock.
  const std::lock_guard lock(heldLock_);
}

void WorkQueues::startUserInitiated(Job job) { start(userInitiated_, std::move(job), false); }

void WorkQueues::startUtility(Job job) { start(utility_, std::move(job), true); }

void WorkQueues::startFreeing(Job job) { start(freeing_, std::move(job), false); }

void WorkQueues::releaseFreedHeap() {
  startFreeing([] { vorn::releaseFreedHeap(); });
}

void WorkQueues::releaseFreedHeapAndWait() {
  std::promise<void> released;
  std::future<void> done = released.get_future();
  // Past any hold: the worker waits here, and a test that holds the queues
  // while a pass runs must not stop the pass.
  unfinished_.fetch_add(1);
  startNow(freeing_, [&released] {
    vorn::releaseFreedHeap();
    released.set_value();
  }, false);
  done.wait();
}

void WorkQueues::startInOrder(Job job) {
  {
    const std::lock_guard lock(inOrderLock_);
    inOrder_.push_back(std::move(job));
    ++inOrderJobsGiven_;
    if (runningInOrder_) {
      return;
    }
    runningInOrder_ = true;
  }
  start(userInitiated_, [this] { runInOrder(); }, false);
}

void WorkQueues::runInOrder() {
  while (true) {
    Job next;
    {
      const std::lock_guard lock(inOrderLock_);
      if (inOrder_.empty()) {
        runningInOrder_ = false;
        return;
      }
      next = std::move(inOrder_.front());
      inOrder_.pop_front();
    }
    next();
  }
}

// A job handed to a pool, built whole before the pool sees it, so that
// ThreadSanitizer sees the hand-over (see ThreadHandOff); the pool deletes it
// on its thread once it has run.
class WorkQueues::QueuedJob final : public QRunnable {
 public:
  QueuedJob(WorkQueues& queues, Job job, bool lowerPriority)
      : queues_(queues), job_(std::move(job)), lowerPriority_(lowerPriority) {}
  ~QueuedJob() override { threadHandOff::acquired(this); }

  void run() override {
    threadHandOff::acquired(this);
    if (lowerPriority_) {
      WorkQueues::lowerCurrentThreadPriority();
    }
    job_();
    job_ = nullptr;
    threadHandOff::released(&queues_.jobsEnded_);
    queues_.jobEnded();
  }

 private:
  WorkQueues& queues_;
  WorkQueues::Job job_;
  bool lowerPriority_;
};

void WorkQueues::start(QThreadPool& pool, Job job, bool lowerPriority) {
  unfinished_.fetch_add(1);
  {
    const std::lock_guard lock(heldLock_);
    if (holds_ > 0 || poolsWarming_ > 0) {
      held_.push_back({&pool, std::move(job), lowerPriority});
      return;
    }
  }
  startNow(pool, std::move(job), lowerPriority);
}

void WorkQueues::startNow(QThreadPool& pool, Job job, bool lowerPriority) {
  auto* queued = new QueuedJob(*this, std::move(job), lowerPriority);
  threadHandOff::released(queued);
  pool.start(queued);
}

void WorkQueues::hold() {
  const std::lock_guard lock(heldLock_);
  ++holds_;
}

void WorkQueues::release() {
  {
    const std::lock_guard lock(heldLock_);
    if (holds_ == 0) {
      return;
    }
    --holds_;
  }
  startHeldUnlessHeld();
}

void WorkQueues::startHeldUnlessHeld() {
  std::vector<HeldJob> jobs;
  {
    const std::lock_guard lock(heldLock_);
    if (holds_ > 0 || poolsWarming_ > 0) {
      return;
    }
    jobs.swap(held_);
  }
  for (HeldJob& held : jobs) {
    startNow(*held.pool, std::move(held.job), held.lowerPriority);
  }
}

void WorkQueues::waitForDone() {
  {
    const std::lock_guard lock(heldLock_);
    holds_ = 0;
  }
  // Held jobs still waiting for the pools' threads start once they run.
  startHeldUnlessHeld();
  std::unique_lock guard(endLock_);
  allEnded_.wait(guard, [this] { return unfinished_.load() == 0; });
  threadHandOff::acquired(&jobsEnded_);
}

void WorkQueues::jobEnded() {
  if (unfinished_.fetch_sub(1) == 1) {
    // Under the lock the waiter checks the count with, so that it cannot
    // miss the news between its check and its sleep.
    const std::lock_guard guard(endLock_);
    allEnded_.notify_all();
  }
}

void WorkQueues::lowerCurrentThreadPriority() { vorn::WorkPriority::lowerCurrentThread(); }

}  // namespace sorvik
