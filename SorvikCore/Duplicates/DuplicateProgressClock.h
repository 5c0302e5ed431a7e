#pragma once
// The 100 ms throttle of the duplicate finder's progress reports: a report
// is due once 100 ms have passed since the clock started or was last
// restarted. Internal to SorvikCore/Duplicates; not thread-safe.

#include <chrono>

namespace sorvik::duplicates_detail {

class DuplicateProgressClock {
 public:
  static constexpr std::chrono::milliseconds interval{100};

  bool isDue() const { return std::chrono::steady_clock::now() - last_ >= interval; }
  void restart() { last_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace sorvik::duplicates_detail
