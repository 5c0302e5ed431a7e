#include "SorvikApp/ViewModels/WorkQueues.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

namespace sorvik {
namespace {

// From linux/ioprio.h, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassShift = 13;
constexpr int lowestBestEffortLevel = 7;
constexpr int utilityNiceValue = 10;

int processorCount() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

WorkQueues::WorkQueues(int userInitiatedThreads, int utilityThreads) {
  userInitiated_.setMaxThreadCount(std::max(1, userInitiatedThreads));
  utility_.setMaxThreadCount(std::max(1, utilityThreads));
}

WorkQueues::WorkQueues() : WorkQueues(std::max(2, processorCount()), std::max(2, processorCount() / 2)) {}

WorkQueues::~WorkQueues() { waitForDone(); }

void WorkQueues::startUserInitiated(Job job) { start(userInitiated_, std::move(job), false); }

void WorkQueues::startUtility(Job job) { start(utility_, std::move(job), true); }

void WorkQueues::start(QThreadPool& pool, Job job, bool lowerPriority) {
  auto parcel = std::make_shared<Job>(std::move(job));
  threadHandOff::released(parcel.get());
  pool.start([this, parcel, lowerPriority] {
    threadHandOff::acquired(parcel.get());
    if (lowerPriority) {
      lowerCurrentThreadPriority();
    }
    (*parcel)();
    threadHandOff::released(&jobsEnded_);
  });
}

void WorkQueues::waitForDone() {
  userInitiated_.waitForDone();
  utility_.waitForDone();
  threadHandOff::acquired(&jobsEnded_);
}

void WorkQueues::lowerCurrentThreadPriority() {
  const auto thread = static_cast<id_t>(::gettid());
  if (::getpriority(PRIO_PROCESS, thread) < utilityNiceValue) {
    (void)::setpriority(PRIO_PROCESS, thread, utilityNiceValue);
  }
  (void)::syscall(SYS_ioprio_set, ioprioWhoProcess, static_cast<int>(thread),
                  (ioprioClassBestEffort << ioprioClassShift) | lowestBestEffortLevel);
}

}  // namespace sorvik
