#pragma once
// Runs an action on the GUI thread after a delay: the toast's dismissal and
// the telemetry loop's pauses. Injected, so tests advance virtual time
// instead of sleeping. Cancellation goes through the token of the work's
// TaskHandle: an action whose token has been stopped by its due time does
// not run.
//
// Called on the GUI thread only.

#include <chrono>
#include <functional>
#include <stop_token>

class QObject;

namespace sorvik {

class Scheduler {
 public:
  using Action = std::function<void()>;

  virtual ~Scheduler() = default;
  virtual void after(std::chrono::milliseconds delay, std::stop_token stop, Action action) = 0;
};

// A single-shot Qt timer per action, on the thread of `context` (the GUI
// thread); timers still pending when the context is destroyed never fire.
class QtScheduler final : public Scheduler {
 public:
  explicit QtScheduler(QObject* context);
  void after(std::chrono::milliseconds delay, std::stop_token stop, Action action) override;

 private:
  QObject* context_;
};

}  // namespace sorvik
