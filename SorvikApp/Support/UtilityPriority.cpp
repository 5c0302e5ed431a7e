#include "SorvikApp/Support/UtilityPriority.h"

// Header-only: the sanitizer's hand-over marks, shared with the workspace.
#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/Utilities/KeptPoolThreads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

namespace sorvik {
namespace {

QThreadPool& utilityPool() {
  // Two threads: enough to keep a list's icons coming while one read
  // waits on a slow disk, few enough to stay out of a scan's way.
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool();
    created->setMaxThreadCount(2);
    vorn::keptPoolThreads::keepAll(*created);
    return created;
  }();
  return *pool;
}

}  // namespace

void lowerCurrentThreadToUtilityPriority() { vorn::WorkPriority::lowerCurrentThread(); }

namespace {

class HandedOverJob final : public QRunnable {
 public:
  HandedOverJob(std::function<void()> work, bool utility) : work_(std::move(work)), utility_(utility) {}
  ~HandedOverJob() override { threadHandOff::acquired(this); }

  void run() override {
    threadHandOff::acquired(this);
    if (utility_) {
      lowerCurrentThreadToUtilityPriority();
    }
    work_();
    work_ = nullptr;
    threadHandOff::released(this);
  }

 private:
  std::function<void()> work_;
  bool utility_;
};

void startHandedOver(QThreadPool& pool, std::function<void()> work, bool utility) {
  auto* job = new HandedOverJob(std::move(work), utility);
  threadHandOff::released(job);
  pool.start(job);
}

class GuiThreadCall final : public QEvent {
 public:
  explicit GuiThreadCall(std::function<void()> body) : QEvent(type()), body_(std::move(body)) {}
  ~GuiThreadCall() override { threadHandOff::acquired(this); }

  void run() { body_(); }

  static QEvent::Type type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
  }

 private:
  std::function<void()> body_;
};

// Lives on the GUI thread for the rest of the process and runs the calls.
class GuiThreadInbox final : public QObject {
 public:
  bool event(QEvent* event) override {
    // Before the first read of the event, whoever posted it.
    threadHandOff::acquired(event);
    if (event->type() == GuiThreadCall::type()) {
      static_cast<GuiThreadCall*>(event)->run();
      return true;
    }
    return QObject::event(event);
  }

  static GuiThreadInbox& instance() {
    static GuiThreadInbox* inbox = [] {
      auto* made = new GuiThreadInbox();
      made->moveToThread(QCoreApplication::instance()->thread());
      return made;
    }();
    return *inbox;
  }
};

}  // namespace

void keepPoolThreads() {
  // The threads a background pass raises to the normal priority are started
  // by one launcher thread, which takes the priority of the thread that
  // starts it: this one, before any pass asks.
  vorn::WorkPriority::startLauncher();
  // And the one that reaps the openers a click launches.
  vorn::ChildProcess::startDetachedReaper();
  (void)utilityPool();
  (void)vorn::backgroundWork::pool();
  // Qt splits a large image conversion, smooth scaling or raster fill made
  // on this thread across its global pool and waits for the parts: a pool
  // that must grow first, or start again the threads it let expire, would
  // have this thread start them.
  static const bool globalKept = [] {
    vorn::keptPoolThreads::keepAll(*QThreadPool::globalInstance());
    return true;
  }();
  (void)globalKept;
}

void runAtUtilityPriority(std::function<void()> work) { startHandedOver(utilityPool(), std::move(work), true); }

void runForUser(std::function<void()> work) {
  startHandedOver(vorn::backgroundWork::pool(), std::move(work), false);
}

void postToGuiThread(std::function<void()> body) {
  auto* call = new GuiThreadCall(std::move(body));
  threadHandOff::released(call);
  QCoreApplication::postEvent(&GuiThreadInbox::instance(), call);
}

}  // namespace sorvik

namespace sorvik {

void finishBackgroundWork() {
  for (QThreadPool* pool : {&utilityPool(), &vorn::backgroundWork::pool(), QThreadPool::globalInstance()}) {
    pool->clear();
    pool->waitForDone();
  }
}

}  // namespace sorvik
