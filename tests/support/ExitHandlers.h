#pragma once
// Checks that what a process shares with its workers outlives its own exit
// handlers: a worker of a pool may still be reading a shared instance while
// the main thread runs `exit`. Meant for a death test (EXPECT_EXIT, exit code
// 0): under AddressSanitizer a use of a destroyed instance ends the child
// with a report instead.

#include <cstdlib>

namespace sorvik::testing {

// `use` is registered as an exit handler before its first call makes the
// shared instance, so at exit it runs after that instance's destructor, if
// the instance has one.
[[noreturn]] inline void useAgainWhileExiting(void (*use)()) {
  std::atexit(use);
  use();
  std::exit(0);
}

}  // namespace sorvik::testing
