// Work off the GUI thread and the way back to it: jobs on the two pools, one
// queued call per post, nothing delivered to a destroyed target, the run id
// that tells a replaced run's result from the current one. These also run
// under ThreadSanitizer (preset debug-tsan).

#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/Published.h"
#include "SorvikApp/ViewModels/TaskHandle.h"
#include "SorvikApp/ViewModels/WayBack.h"
#include "SorvikApp/ViewModels/WorkQueues.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <QThread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>
#include <latch>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

// A small stand-in for a flow: a run id guarded result, as the view model's
// flows keep theirs.
class CountingTarget : public ObservableObject {
 public:
  Published<std::vector<int>> results{*this, std::in_place};
  uint64_t currentRun = 0;

  TaskHandle startRun() {
    if (active) {
      active->cancel();
    }
    active = TaskHandle::make(++currentRun);
    return *active;
  }
  void finish(uint64_t runId, int value) {
    assertOnOwnThread();
    if (runId != currentRun) {
      return;
    }
    results.mutate([value](std::vector<int>& list) { list.push_back(value); });
  }

  std::optional<TaskHandle> active;
};

class WorkQueueTest : public ::testing::Test {
 protected:
  WorkQueueTest() { testing::workspaceApplication(); }
  WorkQueues queues{2, 2};
};

TEST_F(WorkQueueTest, EveryPostArrivesOnceOnTheGuiThreadInTheOrderOfOneWorker) {
  CountingTarget target;
  const TaskHandle run = target.startRun();
  WayBack<CountingTarget> back(&target);
  queues.startUserInitiated([back, run] {
    for (int value = 0; value < 100; ++value) {
      back.post([value, runId = run.runId](CountingTarget& target) { target.finish(runId, value); });
    }
  });
  queues.waitForDone();
  EXPECT_TRUE(target.results.get().empty());
  testing::deliverQueuedCalls();
  ASSERT_EQ(target.results.get().size(), 100u);
  for (int value = 0; value < 100; ++value) {
    EXPECT_EQ(target.results.get()[value], value);
  }
}

TEST_F(WorkQueueTest, AReplacedRunIsCancelledAndItsLateResultIsDropped) {
  CountingTarget target;
  std::latch release(1);
  const TaskHandle first = target.startRun();
  WayBack<CountingTarget> back(&target);
  std::atomic<bool> sawStop{false};
  queues.startUserInitiated([back, first, &release, &sawStop] {
    release.wait();
    sawStop = first.token().stop_requested();
    back.post([runId = first.runId](CountingTarget& target) { target.finish(runId, 1); });
  });
  const TaskHandle second = target.startRun();
  // Cancelled through the target's copy: both forms of the stop see it.
  EXPECT_TRUE(first.isCancelled());
  EXPECT_TRUE(first.cancellation().isCancelled());
  EXPECT_FALSE(second.cancellation().isCancelled());
  EXPECT_FALSE(second.isCancelled());
  queues.startUserInitiated(
      [back, second] { back.post([runId = second.runId](CountingTarget& target) { target.finish(runId, 2); }); });
  release.count_down();
  queues.waitForDone();
  testing::deliverQueuedCalls();
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(target.results.get(), std::vector<int>{2});
}

TEST_F(WorkQueueTest, NothingReachesATargetDestroyedWhileItsWorkRan) {
  auto target = std::make_unique<CountingTarget>();
  std::latch started(1);
  std::latch release(1);
  std::atomic<int> bodiesRun{0};
  const TaskHandle run = target->startRun();
  WayBack<CountingTarget> back(target.get());
  queues.startUtility([back, run, &started, &release, &bodiesRun] {
    started.count_down();
    release.wait();
    back.post([&bodiesRun, runId = run.runId](CountingTarget& target) {
      ++bodiesRun;
      target.finish(runId, 7);
    });
  });
  started.wait();
  target.reset();
  release.count_down();
  queues.waitForDone();
  testing::deliverQueuedCalls();
  EXPECT_EQ(bodiesRun.load(), 0);
}

TEST_F(WorkQueueTest, ManyWorkersReportingAtOnceAllArrive) {
  CountingTarget target;
  const TaskHandle run = target.startRun();
  WayBack<CountingTarget> back(&target);
  constexpr int workers = 8;
  constexpr int reportsEach = 250;
  for (int worker = 0; worker < workers; ++worker) {
    const auto start = worker % 2 == 0 ? &WorkQueues::startUserInitiated : &WorkQueues::startUtility;
    (queues.*start)([back, run] {
      for (int report = 0; report < reportsEach; ++report) {
        back.post([runId = run.runId](CountingTarget& target) { target.finish(runId, 1); });
      }
    });
  }
  queues.waitForDone();
  testing::deliverQueuedCalls();
  EXPECT_EQ(target.results.get().size(), static_cast<size_t>(workers * reportsEach));
}

TEST_F(WorkQueueTest, UtilityJobsRunAtALowerPriorityThanUserInitiatedOnes) {
  std::atomic<int> utilityNice{-100};
  std::atomic<int> userNice{-100};
  queues.startUtility([&] { utilityNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); });
  queues.startUserInitiated([&] { userNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); });
  queues.waitForDone();
  EXPECT_GE(utilityNice.load(), 10);
  // A user-initiated job keeps the priority of the program.
  EXPECT_EQ(userNice.load(), ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
}

TEST_F(WorkQueueTest, HeldJobsWaitForTheLastReleaseAndStartInTheirOrder) {
  std::mutex lock;
  std::vector<int> ran;
  const auto job = [&](int value) {
    return [&, value] {
      const std::lock_guard held(lock);
      ran.push_back(value);
    };
  };
  WorkQueues one{1, 1};  // one thread each: the order is the start order
  one.hold();
  one.hold();
  one.startUserInitiated(job(1));
  one.startUtility(job(2));
  one.startUserInitiated(job(3));
  one.release();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time they would have had
  {
    const std::lock_guard held(lock);
    EXPECT_TRUE(ran.empty());
  }
  one.release();
  one.release();  // one too many: nothing to undo
  one.startUserInitiated(job(4));
  one.waitForDone();
  const std::lock_guard held(lock);
  ASSERT_EQ(ran.size(), 4u);
  // Each pool keeps its jobs' order; the one started after the release ran last on its pool.
  std::vector<int> user;
  for (const int value : ran) {
    if (value != 2) {
      user.push_back(value);
    }
  }
  EXPECT_EQ(user, (std::vector<int>{1, 3, 4}));
}

TEST_F(WorkQueueTest, WaitingForTheJobsStartsTheHeldOnes) {
  std::atomic<int> ran{0};
  queues.hold();
  queues.startUserInitiated([&] { ++ran; });
  queues.startUtility([&] { ++ran; });
  queues.waitForDone();  // would never return if they stayed held
  EXPECT_EQ(ran.load(), 2);
  queues.startUserInitiated([&] { ++ran; });  // and nothing holds the next ones
  queues.waitForDone();
  EXPECT_EQ(ran.load(), 3);
}

// How many of the threads that ran `jobs` jobs at once (each waits for all
// the others to have begun) were started by the calling thread: a QThread
// belongs to the thread that made it.
template <typename Start>
int threadsStartedByCaller(int jobs, Start start) {
  // Held by the jobs too: they may still be waking when the caller returns.
  struct Meeting {
    std::mutex lock;
    std::condition_variable arrived;
    int begun = 0;
    int byCaller = 0;
  };
  const auto meeting = std::make_shared<Meeting>();
  QThread* const caller = QThread::currentThread();
  for (int job = 0; job < jobs; ++job) {
    start([meeting, caller, jobs] {
      std::unique_lock guard(meeting->lock);
      meeting->byCaller += QThread::currentThread()->thread() == caller ? 1 : 0;
      ++meeting->begun;
      meeting->arrived.notify_all();
      meeting->arrived.wait(guard, [&] { return meeting->begun == jobs; });
    });
  }
  std::unique_lock guard(meeting->lock);
  meeting->arrived.wait(guard, [&] { return meeting->begun == jobs; });
  return meeting->byCaller;
}

// A pool that grows starts its new thread on the thread that hands it the
// job, the GUI thread: the queues start every thread of theirs when made,
// each from a thread of the pool, and keep them, through a wait too.
TEST_F(WorkQueueTest, ThePoolsThreadsAreStartedByThePoolsNotByWhoeverGivesAJob) {
  WorkQueues wide{4, 3};
  for (int round = 0; round < 2; ++round) {
    EXPECT_LE(threadsStartedByCaller(4, [&](WorkQueues::Job job) { wide.startUserInitiated(std::move(job)); }), 1)
        << "round " << round;
    EXPECT_LE(threadsStartedByCaller(3, [&](WorkQueues::Job job) { wide.startUtility(std::move(job)); }), 1)
        << "round " << round;
    wide.waitForDone();
  }
}

// A value let go of goes on the freeing thread, at the program's priority
// (a freer lowered while it holds the heap's lock holds up the GUI thread).
TEST_F(WorkQueueTest, ValuesAreDestroyedOffTheCallerAtTheProgramsPriority) {
  struct Noted {
    std::atomic<int>* nice;
    std::atomic<bool>* onCaller;
    std::thread::id caller;
    Noted(std::atomic<int>* n, std::atomic<bool>* c) : nice(n), onCaller(c), caller(std::this_thread::get_id()) {}
    Noted(Noted&& other) noexcept : nice(std::exchange(other.nice, nullptr)), onCaller(other.onCaller), caller(other.caller) {}
    ~Noted() {
      if (nice != nullptr) {
        *nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        *onCaller = std::this_thread::get_id() == caller;
      }
    }
  };
  std::atomic<int> nice{-100};
  std::atomic<bool> onCaller{true};
  queues.startUtility([] {});  // a utility thread lowered
  queues.destroyOnWorker(Noted(&nice, &onCaller));
  queues.waitForDone();
  EXPECT_FALSE(onCaller.load());
  EXPECT_EQ(nice.load(), ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
}

}  // namespace
}  // namespace sorvik
