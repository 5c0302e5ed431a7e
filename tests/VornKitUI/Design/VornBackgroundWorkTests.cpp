#include "VornKit/Design/VornBackgroundWork.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <string>

namespace vorn {
namespace {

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
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace vorn
