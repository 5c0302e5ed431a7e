#pragma once
// Marks where work is handed to oneTBB's threads and where its results are
// read back after the group's wait(). oneTBB's queues and waits live in a
// library built without ThreadSanitizer, so the sanitizer cannot see that
// what the starting thread wrote comes before a task's reads, nor that a
// task's writes come before the reads after wait(); these two calls tell it,
// on one address both sides name. They do nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vorn::threadSanitizer {

// After the last write the other side will read.
inline void released([[maybe_unused]] const void* address) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(address));
#endif
}

// Before the first read of what the other side wrote.
inline void acquired([[maybe_unused]] const void* address) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(address));
#endif
}

}  // namespace vorn::threadSanitizer
