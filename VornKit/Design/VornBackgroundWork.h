#pragma once
// Runs blocking work (a file read, a keychain call) on a thread pool of its
// own and hands its result back to the GUI thread, so the GUI thread never
// waits. The answer is dropped when `context` is gone by then. Qt hands both
// ways over under its own locks, which the thread sanitizer cannot see; the
// hand-overs are announced to it on the job and the answer's event.
//
// Never Qt's global pool: Qt splits a large image conversion, smooth scaling
// or raster fill made on the GUI thread across that pool's threads and waits
// for the parts, so work there that waits on a disk would hold up a layout
// or a paint of the window behind it.
// Call from the GUI thread.

#include <QObject>

#include <functional>
#include <memory>

class QThreadPool;

namespace vorn::backgroundWork {

// `work` on a pool thread, then `done` on the GUI thread.
void run(QObject* context, std::function<void()> work, std::function<void()> done);

// The same with a result handed from `work` to `done`.
template <typename Result>
void run(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
  auto result = std::make_shared<Result>();
  run(
      context, [work = std::move(work), result] { *result = work(); },
      [done = std::move(done), result] { done(std::move(*result)); });
}

// The pool the work runs on (for a caller that waits for it to be done).
QThreadPool& pool();

// Work asked for again and again, as a file written anew after each change:
// one run at a time on the pool, and however many requests come while a run
// waits or runs, one more run follows it. Every run begins after the
// requests it answers, so the last one sees every change made before the
// last request; the runs asked for go on when this object is gone. A run
// reports its own failures (nothing comes back to the GUI thread).
class RepeatedWork {
 public:
  explicit RepeatedWork(std::function<void()> work);
  void request();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorn::backgroundWork
