/*
 * Raises the soft limit on open files to the hard limit, once per process, and returns the soft
 * limit.
 */
#include "SorvikCore/Platform/OpenFileLimit.h"

#include <sys/resource.h>

#include <mutex>

namespace sorvik {

long raiseOpenFileLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
  });
  // Read anew, so a failed raise reports the unchanged limit.
  rlimit limit{};
  return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<long>(limit.rlim_cur) : -1;
}

}  // namespace sorvik
