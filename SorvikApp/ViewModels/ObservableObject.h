#pragma once
// The publication side of the workspace's state objects: one object-wide
// signal, objectWillChange(), sent before every write of a published field
// (see Published). Observers connect to it, mark themselves dirty and read
// the fields again when they redraw; nothing subscribes to a single field.
//
// An observable object lives on the GUI thread: every write asserts that it
// runs on the object's own thread. Work done elsewhere returns to it first
// (see WayBack).

#include <QObject>
#include <QThread>

namespace sorvik {

class ObservableObject : public QObject {
  Q_OBJECT

 public:
  explicit ObservableObject(QObject* parent = nullptr) : QObject(parent) {}

  // Fails an assertion (in debug builds) off the object's own thread.
  void assertOnOwnThread() const { Q_ASSERT(QThread::currentThread() == thread()); }

  // Sends objectWillChange(); the published fields call it before they store.
  void announceChange();

 signals:
  void objectWillChange();
};

}  // namespace sorvik
