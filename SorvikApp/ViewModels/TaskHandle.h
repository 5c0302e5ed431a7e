#pragma once
// The handle of one piece of work the view model started: a shared stop
// source and the run's id. Cancelling only asks the work to stop and never
// waits for it; the work checks its token between units and ends. The run id
// tells the work's way back whether it still belongs to the current run (a
// result whose run id is no longer current is dropped), so a cancelled or
// replaced run never touches the state of the run after it.
//
// A plain value; copies share the stop source. The view model creates and
// reads handles on its own thread; the token may be read anywhere.

#include <cstdint>
#include <memory>
#include <stop_token>

namespace sorvik {

struct TaskHandle {
  std::shared_ptr<std::stop_source> stop = std::make_shared<std::stop_source>();
  std::uint64_t runId = 0;

  static TaskHandle make(std::uint64_t runId) { return TaskHandle{std::make_shared<std::stop_source>(), runId}; }

  void cancel() const { stop->request_stop(); }
  bool isCancelled() const { return stop->stop_requested(); }
  std::stop_token token() const { return stop->get_token(); }

  friend bool operator==(const TaskHandle& left, const TaskHandle& right) {
    return left.stop == right.stop && left.runId == right.runId;
  }
};

}  // namespace sorvik
