#pragma once
// What a job brings back to the GUI thread: its value, or the
// exception it ended with (vorn::CancellationError, an EngineError or any
// other). A plain value, moved from the worker into the way back.

#include <exception>
#include <optional>
#include <utility>

namespace sorvik {

template <typename T>
struct WorkOutcome {
  std::optional<T> value;
  std::exception_ptr failure;

  // Runs `work` and keeps what it returned or threw.
  template <typename Work>
  static WorkOutcome capture(Work&& work) {
    WorkOutcome outcome;
    try {
      outcome.value.emplace(std::forward<Work>(work)());
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    return outcome;
  }
};

}  // namespace sorvik
