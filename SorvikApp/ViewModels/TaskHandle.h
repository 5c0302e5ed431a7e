#pragma once
// The handle of one piece of work the view model started: a shared stop
// source and the run's id. Cancelling only asks the work to stop and never
// waits for it; the work checks its token between units and ends. The run id
// tells the work's way back whether it still belongs to the current run (a
// result whose run id is no longer current is dropped), so a cancelled or
// replaced run never touches the state of the run after it.
//
// The stop reaches the work in two forms that cancel together: a
// std::stop_token (timers, the workspace's own loops) and the kit's
// vorn::CancellationToken, which the engines take.
//
// A plain value; copies share the stop. The view model creates and reads
// handles on its own thread; the tokens may be read anywhere.

#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <memory>
#include <stop_token>

namespace sorvik {

struct TaskHandle {
  std::shared_ptr<std::stop_source> stop = std::make_shared<std::stop_source>();
  std::uint64_t runId = 0;

  static TaskHandle make(std::uint64_t runId) {
    TaskHandle handle;
    handle.runId = runId;
    return handle;
  }

  void cancel() const {
    stop->request_stop();
    engineStop_.cancel();
  }
  bool isCancelled() const { return stop->stop_requested(); }
  std::stop_token token() const { return stop->get_token(); }
  // What an engine run for this work checks between its units.
  vorn::CancellationToken cancellation() const { return engineStop_.token(); }

  friend bool operator==(const TaskHandle& left, const TaskHandle& right) {
    return left.stop == right.stop && left.runId == right.runId;
  }

 private:
  // Copies share its flag, so cancelling through any copy is seen by all.
  mutable vorn::CancellationSource engineStop_;
};

}  // namespace sorvik
