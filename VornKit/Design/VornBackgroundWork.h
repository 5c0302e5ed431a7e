#pragma once
// Runs blocking work (a file read, a keychain call) on Qt's global thread
// pool and hands its result back to the GUI thread, so the GUI thread never
// waits. The answer is dropped when `context` is gone by then. Qt hands both
// ways over under its own locks, which the thread sanitizer cannot see; the
// hand-overs are announced to it on the job and the answer's event.
// Call from the GUI thread.

#include <QObject>

#include <functional>
#include <memory>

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

}  // namespace vorn::backgroundWork
