#pragma once
// A writer of a store killed in the middle of its write, as a crash or a
// `kill -9` stops it: the change is made in a child process that is killed
// (SIGKILL) when its write reaches a step.

#include "SorvikCore/Safety/StoreFileLock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

namespace sorvik::testing {

// Makes `change` in a child process that is killed (SIGKILL) when its write
// reaches `step`, having run `beforeWrite` (where given) once its lock is
// taken and its read made. Whether it was killed there.
inline bool killedAt(StoreFileLock::WriteStep step, const std::function<void()>& change,
                     const std::function<void(const std::filesystem::path& store)>& beforeWrite = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    StoreFileLock::Moments moments;
    moments.writeBegins = [&](const std::filesystem::path& store) {
      if (beforeWrite) {
        beforeWrite(store);
      }
    };
    moments.writeStep = [&](StoreFileLock::WriteStep reached) {
      if (reached == step) {
        ::kill(::getpid(), SIGKILL);
      }
    };
    StoreFileLock::reportMoments(&moments);
    change();
    ::_exit(0);
  }
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return child > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace sorvik::testing
