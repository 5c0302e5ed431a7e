/*
 * Fills a buffer from getrandom, looping because a call may return fewer bytes than asked or be
 * interrupted by a signal before it delivers any.
 */
#include "SorvikCore/Platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace sorvik::SecureRandom {

bool fill(void* bytes, size_t count) {
  auto* cursor = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t got = ::getrandom(cursor, count, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    cursor += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace sorvik::SecureRandom
