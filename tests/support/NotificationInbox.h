#pragma once
// Collects what an observer receives, for tests that wait for deliveries
// from another thread or process.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::testing {

class NotificationInbox {
 public:
  void add(const std::optional<std::string>& object) {
    {
      std::lock_guard lock(mutex_);
      received_.push_back(object);
    }
    changed_.notify_all();
  }

  // Waits (up to `limit`) for `count` deliveries; returns what arrived.
  std::vector<std::optional<std::string>> await(size_t count,
                                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    return received_;
  }

  std::vector<std::optional<std::string>> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<std::string>> received_;
};

}  // namespace sorvik::testing
