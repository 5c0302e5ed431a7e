#pragma once
// Bytes from the kernel's cryptographically secure generator (getrandom).
// Safe from any thread.

#include <cstddef>

namespace sorvik::SecureRandom {

// Fills `count` bytes; false with errno set when the generator fails.
bool fill(void* bytes, size_t count);

}  // namespace sorvik::SecureRandom
