#include "VornKit/Design/VornBackgroundWork.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace std::chrono_literals;

TEST(VornBackgroundWorkTest, ResultComesBackOnTheGuiThreadUnlessItsContextIsGone) {
  uitest::offscreenApplication();
  QThread* gui = QThread::currentThread();
  QThread* worker = nullptr;
  std::string answer;
  QEventLoop loop;
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  QObject context;
  backgroundWork::run<std::string>(
      &context,
      [&worker] {
        worker = QThread::currentThread();
        return std::string("read");
      },
      [&](std::string result) {
        answer = std::move(result);
        EXPECT_EQ(QThread::currentThread(), gui);
        loop.quit();
      });
  loop.exec();
  EXPECT_EQ(answer, "read");
  EXPECT_NE(worker, gui);

  // The caller went away meanwhile: the work runs, the answer is dropped.
  auto gone = std::make_unique<QObject>();
  bool answered = false;
  backgroundWork::run(
      gone.get(), [] {}, [&answered] { answered = true; });
  gone.reset();
  backgroundWork::pool().waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(answered);
}

// Work that stands still until the test lets it go, or until it gave up
// waiting: then the test's GUI thread was held up behind it.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;
  int passed = 0;
  bool gaveUp = false;

  void pass() {
    std::unique_lock held(lock);
    ++waiting;
    changed.notify_all();
    if (!changed.wait_for(held, 10s, [this] { return open; })) {
      gaveUp = true;
    }
    ++passed;
    changed.notify_all();
  }
  bool waitFor(int count) {
    std::unique_lock held(lock);
    return changed.wait_for(held, 20s, [&] { return waiting >= count; });
  }
  // The gate may go once this returns true: every worker is past it, as the
  // sanitizer sees through the gate's own lock (not the pool's wait).
  bool waitUntilPassed(int count) {
    std::unique_lock held(lock);
    return changed.wait_for(held, 20s, [&] { return passed >= count; });
  }
  void openNow() {
    const std::lock_guard held(lock);
    open = true;
    changed.notify_all();
  }
};

TEST(VornBackgroundWorkTest, WorkThatWaitsNeverHoldsUpQtsImageWorkOnTheGuiThread) {
  uitest::offscreenApplication();
  // More waiting jobs than Qt's global pool has threads (a run of
  // keystrokes, each with its write on a slow disk).
  Gate gate;
  QObject context;
  const int jobs = QThreadPool::globalInstance()->maxThreadCount() + 2;
  for (int index = 0; index < jobs; ++index) {
    backgroundWork::run(&context, [&gate] { gate.pass(); }, [] {});
  }
  ASSERT_TRUE(gate.waitFor(std::min(jobs, backgroundWork::pool().maxThreadCount())));
  // A smooth scaling this large is split across Qt's global pool, and the
  // GUI thread waits for its parts.
  QImage picture(2048, 2048, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::darkCyan);
  const QImage scaled = picture.scaled(1536, 1536, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  {
    const std::lock_guard held(gate.lock);
    EXPECT_FALSE(gate.gaveUp) << "the scaling waited for the jobs";
  }
  gate.openNow();
  ASSERT_TRUE(gate.waitUntilPassed(jobs));
  backgroundWork::pool().waitForDone();
  EXPECT_EQ(scaled.size(), QSize(1536, 1536));
  EXPECT_EQ(scaled.pixelColor(700, 700), QColor(Qt::darkCyan));
}

TEST(VornBackgroundWorkTest, RepeatedWorkRunsOneAtATimeAndOnceMoreAfterTheRequestsOfARun) {
  uitest::offscreenApplication();
  Gate gate;
  std::mutex lock;
  int changes = 0;  // what the runs write
  std::vector<int> written;
  int running = 0;
  int mostAtOnce = 0;
  auto work = std::make_unique<backgroundWork::RepeatedWork>([&] {
    bool first = false;
    {
      const std::lock_guard held(lock);
      mostAtOnce = std::max(mostAtOnce, ++running);
      written.push_back(changes);
      first = written.size() == 1;
    }
    if (first) {
      gate.pass();  // the first run is slow
    }
    const std::lock_guard held(lock);
    --running;
  });
  const auto change = [&](int value) {
    {
      const std::lock_guard held(lock);
      changes = value;
    }
    work->request();
  };
  change(1);
  ASSERT_TRUE(gate.waitFor(1));
  for (int value = 2; value <= 10; ++value) {
    change(value);
  }
  // Gone before the slow run ends: the run asked for still follows.
  work.reset();
  gate.openNow();
  ASSERT_TRUE(gate.waitUntilPassed(1));
  backgroundWork::pool().waitForDone();
  // Read under the runs' own locks: the pool's wait is Qt's, which the
  // thread sanitizer does not see.
  {
    const std::lock_guard held(lock);
    EXPECT_EQ(written, (std::vector<int>{1, 10}));
    EXPECT_EQ(mostAtOnce, 1);
  }
  const std::lock_guard held(gate.lock);
  EXPECT_FALSE(gate.gaveUp);
}

}  // namespace
}  // namespace vorn
