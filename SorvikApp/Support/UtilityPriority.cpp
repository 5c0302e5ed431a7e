#include "SorvikApp/Support/UtilityPriority.h"

#include <QRunnable>
#include <QThreadPool>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorvik {
namespace {

// From linux/ioprio.h, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassShift = 13;
constexpr int lowestBestEffortLevel = 7;

QThreadPool& utilityPool() {
  // Two threads: enough to keep a list's icons coming while one read
  // waits on a slow disk, few enough to stay out of a scan's way.
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool();
    created->setMaxThreadCount(2);
    return created;
  }();
  return *pool;
}

}  // namespace

void lowerCurrentThreadToUtilityPriority() {
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  // Both only ever lower the thread's priority, which needs no privilege;
  // a refusal leaves it where it was, which is harmless.
  if (::getpriority(PRIO_PROCESS, thread) < 10) {
    ::setpriority(PRIO_PROCESS, thread, 10);
  }
  ::syscall(SYS_ioprio_set, ioprioWhoProcess, static_cast<int>(thread),
            (ioprioClassBestEffort << ioprioClassShift) | lowestBestEffortLevel);
}

void runAtUtilityPriority(std::function<void()> work) {
  utilityPool().start([work = std::move(work)] {
    lowerCurrentThreadToUtilityPriority();
    work();
  });
}

}  // namespace sorvik

namespace sorvik {

void finishBackgroundWork() {
  for (QThreadPool* pool : {&utilityPool(), QThreadPool::globalInstance()}) {
    pool->clear();
    pool->waitForDone();
  }
}

}  // namespace sorvik
