#pragma once
// The pieces of a streamed answer as they arrive. The answer is produced on
// a thread of its own; the stream buffers every piece until it is taken.
// A consumer on a worker thread waits with next(); one on a GUI thread is
// woken by the `onReady` callback given to the client and takes what is
// there with poll(), which never blocks. Dropping or cancelling the stream
// stops the producer and abandons the request at once; neither waits for it.
// The stream itself is used from one consumer thread at a time.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace vorn {

class VornAITextStream {
 public:
  // What the producer and the consumer share.
  class Channel {
   public:
    explicit Channel(std::function<void()> onReady) : onReady_(std::move(onReady)) {}

    // Producer side; after finish() or fail() further calls are ignored.
    void yield(std::string piece);
    void finish();
    void fail(std::exception_ptr error);
    std::stop_token stopToken() const { return stop_.get_token(); }

   private:
    friend class VornAITextStream;
    void notify(std::unique_lock<std::mutex>& lock);

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;
    bool finished_ = false;
    std::exception_ptr error_;
    std::stop_source stop_;
    std::function<void()> onReady_;
  };

  explicit VornAITextStream(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  VornAITextStream(VornAITextStream&&) noexcept = default;
  VornAITextStream& operator=(VornAITextStream&& other) noexcept;
  VornAITextStream(const VornAITextStream&) = delete;
  VornAITextStream& operator=(const VornAITextStream&) = delete;
  ~VornAITextStream();

  // Waits for the next piece; nothing once the stream finished normally.
  // Throws the error that ended it, after every piece before it was taken.
  std::optional<std::string> next();

  enum class Poll { piece, pending, finished };
  // Never waits: a piece (stored in `piece`), nothing yet, or the end
  // (throwing the error that ended it, as next() does).
  Poll poll(std::string& piece);

  // Stops the producer; pieces already buffered can still be taken, then
  // the stream reads as finished.
  void cancel();

 private:
  std::shared_ptr<Channel> channel_;
};

}  // namespace vorn
