/*
 * Holds a cancellation in two forms, a flag to ask for and a pipe to poll, and owns both pipe ends
 * until closePipe, which the destructor also runs.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornLoopbackCancelSignal.h"

#include <fcntl.h>
#include <unistd.h>

namespace vorn {

VornLoopbackCancelSignal::VornLoopbackCancelSignal() {
  int ends[2] = {-1, -1};
  // Non-blocking, so that a write into a full pipe fails at once and does not hang signalCancel
  // while it holds the lock.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    readFD_ = ends[0];
    writeFD_ = ends[1];
  }
}

VornLoopbackCancelSignal::VornLoopbackCancelSignal(WithoutPipe) {}

VornLoopbackCancelSignal::~VornLoopbackCancelSignal() { closePipe(); }

void VornLoopbackCancelSignal::signalCancel() {
  const std::lock_guard guard(lock_);
  cancelled_ = true;
  if (writeFD_ >= 0) {
    const char byte = 0x01;
    // The result does not matter: a full pipe is already readable.
    [[maybe_unused]] const ssize_t written = ::write(writeFD_, &byte, 1);
  }
}

void VornLoopbackCancelSignal::closePipe() {
  const std::lock_guard guard(lock_);
  for (int* end : {&readFD_, &writeFD_}) {
    if (*end >= 0) {
      ::close(*end);
      *end = -1;
    }
  }
}

bool VornLoopbackCancelSignal::isCancelled() const {
  const std::lock_guard guard(lock_);
  return cancelled_;
}

int VornLoopbackCancelSignal::readDescriptor() const {
  const std::lock_guard guard(lock_);
  return readFD_;
}

}  // namespace vorn
