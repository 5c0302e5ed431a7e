#pragma once
// Cooperative cancellation. A `CancellationSource` owns the flag and cancels
// it once; every `CancellationToken` copied from it sees the cancellation.
// Checking a token is one relaxed atomic load, cheap enough for inner loops.
// A default token is never cancelled.

#include <atomic>
#include <memory>

namespace vorn {

class CancellationToken {
 public:
  CancellationToken() = default;

  bool isCancelled() const {
    return flag_ != nullptr && flag_->load(std::memory_order_relaxed);
  }
  // False for a default token, which nothing can cancel.
  bool canBeCancelled() const { return flag_ != nullptr; }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}

  std::shared_ptr<const std::atomic<bool>> flag_;
};

class CancellationSource {
 public:
  CancellationSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  CancellationToken token() const { return CancellationToken(flag_); }
  void cancel() { flag_->store(true, std::memory_order_relaxed); }
  bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

// Thrown by long operations that stop because their token was cancelled.
struct CancellationError {};

}  // namespace vorn
