/*
 * Hands pieces of text from a producer to one consumer through a shared Channel. Pieces, the end
 * flag and the error travel under the channel's lock, while a cancel goes the other way through
 * its stop source. The consumer empties the queue before it looks at how the stream ended.
 */
#include "VornKit/Cloud/VornAI/VornAITextStream.h"

namespace vorn {

// The lock must be held on entry. It is released before the callback runs, because an onReady_
// that calls poll() directly would otherwise deadlock on the same mutex.
void VornAITextStream::Channel::notify(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  changed_.notify_all();
  if (onReady_) {
    onReady_();
  }
}

void VornAITextStream::Channel::yield(std::string piece) {
  std::unique_lock lock(lock_);
  if (finished_) {
    return;
  }
  pieces_.push_back(std::move(piece));
  notify(lock);
}

void VornAITextStream::Channel::finish() {
  std::unique_lock lock(lock_);
  if (finished_) {
    return;
  }
  finished_ = true;
  notify(lock);
}

void VornAITextStream::Channel::fail(std::exception_ptr error) {
  std::unique_lock lock(lock_);
  if (finished_) {
    return;
  }
  // Flag and error change under one lock, so the consumer cannot see the end without its error.
  finished_ = true;
  error_ = std::move(error);
  notify(lock);
}

VornAITextStream& VornAITextStream::operator=(VornAITextStream&& other) noexcept {
  if (this != &other) {
    // The old channel is stopped before it is let go; its producer would otherwise keep working
    // for nobody.
    cancel();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

VornAITextStream::~VornAITextStream() { cancel(); }

void VornAITextStream::cancel() {
  // request_stop() is true only for the first request, so the destructor after an explicit
  // cancel() does nothing more. A moved-from stream has no channel.
  if (channel_ && channel_->stop_.request_stop()) {
    { const std::lock_guard lock(channel_->lock_); }  // a waiting next() sees the stop
    channel_->changed_.notify_all();
  }
}

std::optional<std::string> VornAITextStream::next() {
  if (!channel_) {
    return std::nullopt;
  }
  std::unique_lock lock(channel_->lock_);
  channel_->changed_.wait(
      lock, [&] { return !channel_->pieces_.empty() || channel_->finished_ || channel_->stop_.stop_requested(); });
  if (!channel_->pieces_.empty()) {
    std::string piece = std::move(channel_->pieces_.front());
    channel_->pieces_.pop_front();
    return piece;
  }
  // The error stays stored, so a further call throws it again; after a cancel it is withheld.
  if (channel_->error_ && !channel_->stop_.stop_requested()) {
    std::rethrow_exception(channel_->error_);
  }
  return std::nullopt;
}

VornAITextStream::Poll VornAITextStream::poll(std::string& piece) {
  if (!channel_) {
    return Poll::finished;
  }
  const std::lock_guard lock(channel_->lock_);
  if (!channel_->pieces_.empty()) {
    piece = std::move(channel_->pieces_.front());
    channel_->pieces_.pop_front();
    return Poll::piece;
  }
  if (channel_->stop_.stop_requested()) {
    return Poll::finished;
  }
  if (!channel_->finished_) {
    return Poll::pending;
  }
  if (channel_->error_) {
    std::rethrow_exception(channel_->error_);
  }
  return Poll::finished;
}

}  // namespace vorn
