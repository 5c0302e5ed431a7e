#pragma once
// The way back from a worker to the GUI thread: made on the GUI thread
// around an object that lives there (the view model), copied into the work,
// and used from any thread to run a body on the GUI thread with that object,
// one queued call per post. The object is held through a QPointer made on
// the GUI thread, so a body posted after the object was destroyed is dropped
// and never touches it. The queued call goes to the application object, so
// it is delivered even when the target is gone (and then does nothing).
//
// A body that publishes a result should also check the run id it carries
// against the target's current one (see TaskHandle).

#include "SorvikApp/ViewModels/ThreadHandOff.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <type_traits>
#include <utility>

namespace sorvik {

template <typename Target>
class WayBack {
 public:
  // On the GUI thread.
  explicit WayBack(Target* target) : target_(target) {}

  // From any thread. `body` is called as body(Target&) on the GUI thread if
  // the target still exists by then; it is destroyed there too.
  template <typename Body>
  void post(Body&& body) const {
    auto parcel = std::make_shared<Parcel<std::decay_t<Body>>>(target_, std::forward<Body>(body));
    threadHandOff::released(parcel.get());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [parcel = std::move(parcel)] { parcel->deliver(); }, Qt::QueuedConnection);
  }

 private:
  template <typename Body>
  struct Parcel {
    Parcel(QPointer<Target> target, Body body) : target(std::move(target)), body(std::move(body)) {}
    Parcel(const Parcel&) = delete;
    Parcel& operator=(const Parcel&) = delete;
    // The last owner may drop an undelivered parcel on either thread.
    ~Parcel() { threadHandOff::acquired(this); }

    void deliver() {
      threadHandOff::acquired(this);
      if (Target* object = target.data()) {
        body(*object);
      }
    }

    QPointer<Target> target;
    Body body;
  };

  QPointer<Target> target_;
};

}  // namespace sorvik
