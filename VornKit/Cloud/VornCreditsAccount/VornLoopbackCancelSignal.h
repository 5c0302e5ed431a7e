#pragma once
// Wakes a browser sign-in's blocked accept loop at once when the sign-in is
// cancelled: a flag and a self-pipe, both guarded by one lock. Cancelling
// sets the flag and writes one byte into the pipe; closing sets both ends to
// -1 under the same lock, so a late cancellation never writes into a closed
// or reused descriptor. Without a pipe (its creation failed) the loop still
// sees the flag at its next wake-up. Safe from any thread.

#include <mutex>

namespace vorn {

class VornLoopbackCancelSignal {
 public:
  VornLoopbackCancelSignal();
  struct WithoutPipe {};
  explicit VornLoopbackCancelSignal(WithoutPipe);
  VornLoopbackCancelSignal(const VornLoopbackCancelSignal&) = delete;
  VornLoopbackCancelSignal& operator=(const VornLoopbackCancelSignal&) = delete;
  ~VornLoopbackCancelSignal();

  void signalCancel();
  void closePipe();

  bool isCancelled() const;
  // The read end, or -1; the accept loop polls it.
  int readDescriptor() const;

 private:
  mutable std::mutex lock_;
  int readFD_ = -1;
  int writeFD_ = -1;
  bool cancelled_ = false;
};

}  // namespace vorn
