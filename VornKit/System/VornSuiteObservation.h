#pragma once
// What a suite listener or observer holds: while it lives its handler gets
// each notification, on the host's main thread when the host gave a
// dispatcher, else on the bus client's delivery thread; either way one call
// at a time. Once it is reset or destroyed the handler is not running and is
// never called again, also for work already handed to the dispatcher (from
// inside the handler it only stops later calls). Movable, not copyable.

#include "VornKit/Platform/DistributedNotificationCenter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vorn {

class VornSuiteObservation {
 public:
  // Runs work on the host's main thread, later.
  using Dispatcher = std::function<void(std::function<void()> work)>;

  VornSuiteObservation() = default;
  VornSuiteObservation(VornSuiteObservation&&) noexcept = default;
  VornSuiteObservation& operator=(VornSuiteObservation&& other) noexcept;
  VornSuiteObservation(const VornSuiteObservation&) = delete;
  VornSuiteObservation& operator=(const VornSuiteObservation&) = delete;
  ~VornSuiteObservation();

  void reset();
  explicit operator bool() const { return gate_ != nullptr; }

  // Observes `name`; each notification's object goes to `handler`.
  static VornSuiteObservation observe(const DistributedNotificationCenter& notifications, std::string_view name,
                                      std::function<void(const std::optional<std::string>& object)> handler,
                                      Dispatcher dispatcher);

  // As observe, and also calls `handler` once by itself after `delay`
  // (unless reset before), as a listener's catch-up read.
  static VornSuiteObservation observeWithCatchUp(const DistributedNotificationCenter& notifications,
                                                 std::string_view name, std::function<void()> handler,
                                                 Dispatcher dispatcher, std::chrono::milliseconds delay);

 private:
  struct Gate {
    std::recursive_mutex mutex;  // held while the handler runs
    bool open = true;
  };
  static std::function<void()> gated(const std::shared_ptr<Gate>& gate, std::function<void()> call,
                                     const Dispatcher& dispatcher);

  std::shared_ptr<Gate> gate_;
  DistributedNotificationCenter::Observation observation_;
  std::jthread catchUp_;
};

}  // namespace vorn
