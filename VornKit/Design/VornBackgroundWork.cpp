#include "VornKit/Design/VornBackgroundWork.h"

#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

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

class Job : public QRunnable {
 public:
  Job(std::function<void()> work, std::function<void()> done, Receiver* receiver)
      : work_(std::move(work)), done_(std::move(done)), receiver_(receiver) {}
  ~Job() override { threadSanitizer::acquired(this); }

  void run() override {
    threadSanitizer::acquired(this);
    work_();
    auto* event = new AnswerEvent(std::move(done_));
    threadSanitizer::released(event);
    QCoreApplication::postEvent(receiver_, event);
  }

 private:
  std::function<void()> work_;
  std::function<void()> done_;
  Receiver* receiver_;
};

}  // namespace

void run(QObject* context, std::function<void()> work, std::function<void()> done) {
  auto* job = new Job(std::move(work), std::move(done), new Receiver(context));
  threadSanitizer::released(job);
  QThreadPool::globalInstance()->start(job);
}

}  // namespace vorn::backgroundWork
