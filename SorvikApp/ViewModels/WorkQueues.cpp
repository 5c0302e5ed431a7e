#include "SorvikApp/ViewModels/WorkQueues.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Platform/WorkPriority.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace sorvik {
namespace {

int processorCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

WorkQueues::WorkQueues(int userInitiatedThreads, int utilityThreads) {
  userInitiated_.setMaxThreadCount(std::max(1, userInitiatedThreads));
  utility_.setMaxThreadCount(std::max(1, utilityThreads));
}

WorkQueues::WorkQueues() : WorkQueues(std::max(2, processorCount()), std::max(2, processorCount() / 2)) {}

WorkQueues::~WorkQueues() { waitForDone(); }

void WorkQueues::startUserInitiated(Job job) { start(userInitiated_, std::move(job), false); }

void WorkQueues::startUtility(Job job) { start(utility_, std::move(job), true); }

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

namespace {

// A job handed to a pool, built whole before the pool sees it, so that
// ThreadSanitizer sees the hand-over (see ThreadHandOff); the pool deletes it
// on its thread once it has run.
class QueuedJob final : public QRunnable {
 public:
  QueuedJob(WorkQueues::Job job, bool lowerPriority, const void* jobsEnded)
      : job_(std::move(job)), lowerPriority_(lowerPriority), jobsEnded_(jobsEnded) {}
  ~QueuedJob() override { threadHandOff::acquired(this); }

  void run() override {
    threadHandOff::acquired(this);
    if (lowerPriority_) {
      WorkQueues::lowerCurrentThreadPriority();
    }
    job_();
    job_ = nullptr;
    threadHandOff::released(jobsEnded_);
  }

 private:
  WorkQueues::Job job_;
  bool lowerPriority_;
  const void* jobsEnded_;
};

}  // namespace

void WorkQueues::start(QThreadPool& pool, Job job, bool lowerPriority) {
  {
    const std::lock_guard lock(heldLock_);
    if (holds_ > 0) {
      held_.push_back({&pool, std::move(job), lowerPriority});
      return;
    }
  }
  startNow(pool, std::move(job), lowerPriority);
}

void WorkQueues::startNow(QThreadPool& pool, Job job, bool lowerPriority) {
  auto* queued = new QueuedJob(std::move(job), lowerPriority, &jobsEnded_);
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
    if (holds_ > 0) {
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
  startHeldUnlessHeld();
  userInitiated_.waitForDone();
  utility_.waitForDone();
  threadHandOff::acquired(&jobsEnded_);
}

void WorkQueues::lowerCurrentThreadPriority() { vorn::WorkPriority::lowerCurrentThread(); }

}  // namespace sorvik
