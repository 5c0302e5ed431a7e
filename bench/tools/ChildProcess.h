#pragma once
// Ending a program a tool started: asked with SIGTERM, given two seconds to
// go, then killed; reaped either way, so no tool leaves one behind.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

inline void endChild(pid_t child) {
  ::kill(child, SIGTERM);
  for (int waited = 0; waited < 200; ++waited) {
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}
