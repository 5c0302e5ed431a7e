/*
 * Writes timestamped lines to a stream through one state shared by the whole process. The atomic
 * flag lets a mark return without locking while marks are off. The mutex guards the prefix and the
 * stream for the length of a write, so turning off waits for a line under way.
 */
#include "VornKit/Utilities/TimelineMarks.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vorn::timelineMarks {
namespace {

struct Marks {
  std::atomic<bool> on{false};
  std::mutex mutex;
  std::string prefix;           // guarded by `mutex`
  std::FILE* output = nullptr;  // guarded by `mutex`
};

Marks& marks() {
  static Marks instance;
  return instance;
}

}  // namespace

void turnOn(std::string prefix, std::FILE* to) {
  Marks& state = marks();
  const std::lock_guard lock(state.mutex);
  state.prefix = std::move(prefix);
  state.output = to;
  state.on.store(true, std::memory_order_release);
}

void turnOff() {
  Marks& state = marks();
  const std::lock_guard lock(state.mutex);
  state.on.store(false, std::memory_order_release);
  // A mark that passed the flag check before this finds the null stream once it gets the mutex.
  state.output = nullptr;
}

bool areOn() { return marks().on.load(std::memory_order_acquire); }

void mark(std::string_view what, std::chrono::steady_clock::time_point at) {
  Marks& state = marks();
  if (!state.on.load(std::memory_order_acquire)) {
    return;
  }
  // The time was taken before waiting for the mutex, so lines from several threads can appear out
  // of time order.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  const std::lock_guard lock(state.mutex);
  // Turned off meanwhile: its output may be gone.
  if (state.output == nullptr) {
    return;
  }
  std::fprintf(state.output, "%s\t%lld\t%.*s\n", state.prefix.c_str(), static_cast<long long>(micros),
               static_cast<int>(what.size()), what.data());
  std::fflush(state.output);
}

}  // namespace vorn::timelineMarks
