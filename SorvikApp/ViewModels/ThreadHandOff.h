#pragma once
// Marks where one thread hands data to another through Qt (a queued call to
// the GUI thread, a job given to a thread pool). Qt's own locks are futexes
// inside a library built without ThreadSanitizer, so the sanitizer cannot
// see that the sender's writes come before the receiver's reads; these two
// calls tell it, on the same address, and do nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace sorvik::threadHandOff {

// On the sending thread, after the last write the receiver will read.
inline void released(const void* address) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(address));
#else
  (void)address;
#endif
}

// On the receiving thread, before the first read.
inline void acquired(const void* address) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(address));
#else
  (void)address;
#endif
}

}  // namespace sorvik::threadHandOff
