#include "VornKit/Design/VornBackgroundWork.h"

#include "VornKit/Utilities/KeptPoolThreads.h"
#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace vorn::backgroundWork {
namespace {

// The answer, posted to the receiver on the GUI thread.
class AnswerEvent : public QEvent {
 public:
  explicit AnswerEvent(std::function<void()> done)
      : QEvent(static_cast<QEvent::Type>(eventType())), done_(std::move(done)) {}
  static int eventType() {
    static const int type = QEvent::registerEventType();
    return type;
  }
  void answer() { done_(); }

 private:
  std::function<void()> done_;
};

// Lives on the GUI thread for one job; runs the answer unless the caller's
// context is gone, then goes itself.
class Receiver : public QObject {
 public:
  Receiver(QObject* context) : QObject(QCoreApplication::instance()), context_(context) {}

  bool event(QEvent* event) override {
    // Before even its type is read: the answer was made on the pool thread.
    threadSanitizer::acquired(event);
    if (event->type() != AnswerEvent::eventType()) {
      return QObject::event(event);
    }
    if (!context_.isNull()) {
      static_cast<AnswerEvent*>(event)->answer();
    }
    deleteLater();
    return true;
  }

 private:
  QPointer<QObject> context_;
};

// A job built whole before the pool sees it; the pool deletes it on its
// thread once it has run.
class Job : public QRunnable {
 public:
  explicit Job(std::function<void()> work) : work_(std::move(work)) {}
  ~Job() override { threadSanitizer::acquired(this); }

  void run() override {
    threadSanitizer::acquired(this);
    work_();
    work_ = nullptr;
  }

 private:
  std::function<void()> work_;
};

void start(std::function<void()> work) {
  auto* job = new Job(std::move(work));
  threadSanitizer::released(job);
  pool().start(job);
}

}  // namespace

QThreadPool& pool() {
  // A thread a processor, and at least four: much of the work here waits
  // on a disk or a service rather than on the processor.
  static QThreadPool* const made = [] {
    auto* created = new QThreadPool();
    created->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    // Started now and kept: a pool that grows starts its thread on the
    // thread that hands it the job, the window's (see KeptPoolThreads.h).
    keptPoolThreads::keepAll(*created);
    return created;
  }();
  return *made;
}

void run(QObject* context, std::function<void()> work, std::function<void()> done) {
  start([work = std::move(work), done = std::move(done), receiver = new Receiver(context)]() mutable {
    work();
    auto* event = new AnswerEvent(std::move(done));
    threadSanitizer::released(event);
    QCoreApplication::postEvent(receiver, event);
  });
}

struct RepeatedWork::State {
  std::function<void()> work;
  std::mutex lock;
  bool running = false;  // a run is started or runs
  bool again = false;    // asked for while it was
};

RepeatedWork::RepeatedWork(std::function<void()> work) : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
}

void RepeatedWork::request() {
  {
    const std::lock_guard lock(state_->lock);
    if (state_->running) {
      state_->again = true;
      return;
    }
    state_->running = true;
  }
  start([state = state_] {
    while (true) {
      state->work();
      const std::lock_guard lock(state->lock);
      if (!state->again) {
        state->running = false;
        return;
      }
      state->again = false;
    }
  });
}

}  // namespace vorn::backgroundWork
