/*
 * Ties a notification handler's life to an object that can be dropped at any time. The handler is
 * wrapped with a gate shared between the owner and calls still on their way; the wrapped call runs
 * directly or goes through the dispatcher. Resetting ends the subscription, then the catch-up
 * thread, and closes the gate last.
 */
#include "VornKit/System/VornSuiteObservation.h"

#include <condition_variable>
#include <utility>

namespace vorn {

VornSuiteObservation& VornSuiteObservation::operator=(VornSuiteObservation&& other) noexcept {
  if (this != &other) {
    reset();
    gate_ = std::move(other.gate_);
    observation_ = std::move(other.observation_);
    catchUp_ = std::move(other.catchUp_);
  }
  return *this;
}

VornSuiteObservation::~VornSuiteObservation() { reset(); }

void VornSuiteObservation::reset() {
  observation_.reset();
  if (catchUp_.joinable()) {
    catchUp_.request_stop();
    // A thread cannot join itself, so a handler that resets its own observation from the catch-up
    // thread lets that thread finish alone.
    if (catchUp_.get_id() == std::this_thread::get_id()) {
      catchUp_.detach();  // reset from inside the catch-up call itself
    } else {
      catchUp_.join();
    }
  }
  // Taking the lock waits for a handler running on another thread; the recursive mutex lets a
  // handler reset its own observation. The emptied gate_ makes a second reset harmless.
  if (const auto gate = std::exchange(gate_, nullptr)) {
    std::lock_guard lock(gate->mutex);
    gate->open = false;
  }
}

std::function<void()> VornSuiteObservation::gated(const std::shared_ptr<Gate>& gate, std::function<void()> call,
                                                  const Dispatcher& dispatcher) {
  // The gate is checked when the work runs, not when it is queued, so work dispatched before a
  // reset does nothing afterwards.
  auto run = [gate, call = std::move(call)] {
    std::lock_guard lock(gate->mutex);
    if (gate->open) {
      call();
    }
  };
  if (!dispatcher) {
    return run;
  }
  return [dispatcher, run = std::move(run)] { dispatcher(run); };
}

VornSuiteObservation VornSuiteObservation::observe(
    const DistributedNotificationCenter& notifications, std::string_view name,
    std::function<void(const std::optional<std::string>& object)> handler, Dispatcher dispatcher) {
  VornSuiteObservation result;
  result.gate_ = std::make_shared<Gate>();
  auto gate = result.gate_;
  result.observation_ = notifications.addObserver(
      name, [gate, handler = std::move(handler), dispatcher = std::move(dispatcher)](const std::optional<std::string>& object) {
        gated(gate, [handler, object] { handler(object); }, dispatcher)();
      });
  return result;
}

VornSuiteObservation VornSuiteObservation::observeWithCatchUp(const DistributedNotificationCenter& notifications,
                                                              std::string_view name, std::function<void()> handler,
                                                              Dispatcher dispatcher, std::chrono::milliseconds delay) {
  auto result = observe(notifications, name, [handler](const std::optional<std::string>&) { handler(); }, dispatcher);
  auto call = gated(result.gate_, std::move(handler), dispatcher);
  result.catchUp_ = std::jthread([call = std::move(call), delay](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true, so only the delay or a stop request ends the wait; reset need
    // not sit out the delay.
    wake.wait_for(lock, stop, delay, [] { return false; });
    if (!stop.stop_requested()) {
      call();
    }
  });
  return result;
}

}  // namespace vorn
