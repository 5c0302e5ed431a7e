#pragma once
// The way back from a worker to the GUI thread: made on the GUI thread
// around an object that lives there (the view model), copied into the work,
// and used from any thread to run a body on the GUI thread with that object,
// one queued call per post, in the order each thread posted. The object is
// held through a QPointer made on the GUI thread, so a body posted after the
// object was destroyed is dropped and never touches it.
//
// Each post is an event the worker builds whole before posting it to the
// way-back inbox, an object of the GUI thread that lives as long as the
// process, so a post is delivered (and then does nothing) even when its
// target is gone. Building the event ourselves, rather than handing Qt a
// functor to copy, lets ThreadSanitizer see the hand-over (see ThreadHandOff).
//
// A body that publishes a result should also check the run id it carries
// against the target's current one (see TaskHandle).

#include "SorvikApp/ViewModels/ThreadHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace sorvik {

// One post on its way: delivered on the GUI thread, where it is also
// destroyed (or, undelivered, wherever Qt drops it).
class WayBackParcel : public QEvent {
 public:
  WayBackParcel() : QEvent(eventType()) {}
  ~WayBackParcel() override { threadHandOff::acquired(this); }

  virtual void deliver() = 0;

  static QEvent::Type eventType();
};

// The GUI thread's receiver of every parcel, made by the first WayBack once
// the application object exists; never destroyed.
class WayBackInbox final : public QObject {
 public:
  static WayBackInbox& instance();

  bool event(QEvent* event) override;

 private:
  WayBackInbox() = default;
};

template <typename Target>
class WayBack {
 public:
  // On the GUI thread.
  explicit WayBack(Target* target) : target_(target), inbox_(&WayBackInbox::instance()) {}

  // From any thread. `body` is called as body(Target&) on the GUI thread if
  // the target still exists by then; it is destroyed there too.
  template <typename Body>
  void post(Body&& body) const {
    auto* parcel = new Parcel<std::decay_t<Body>>(target_, std::forward<Body>(body));
    threadHandOff::released(parcel);
    QCoreApplication::postEvent(inbox_, parcel);
  }

 private:
  template <typename Body>
  class Parcel final : public WayBackParcel {
   public:
    Parcel(QPointer<Target> target, Body body) : target_(std::move(target)), body_(std::move(body)) {}

    void deliver() override {
      if (Target* object = target_.data()) {
        body_(*object);
      }
    }

   private:
    QPointer<Target> target_;
    Body body_;
  };

  QPointer<Target> target_;
  WayBackInbox* inbox_;
};

}  // namespace sorvik
