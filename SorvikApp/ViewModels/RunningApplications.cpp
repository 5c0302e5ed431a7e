/*
 * Lists the user's processes from /proc, picks those a quit goes to, and sends SIGTERM to one
 * process at a time. A list is only a snapshot, so requestQuit() reads the process anew and
 * matches it against the application again before it signals.
 */
#include "SorvikApp/ViewModels/RunningApplications.h"

#include "VornKit/Utilities/PathText.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

namespace sorvik {

std::vector<RunningProcess> quitTargets(const std::vector<RunningProcess>& processes,
                                        const ApplicationProcessMatch& application, uid_t user, pid_t self) {
  std::vector<RunningProcess> own;
  std::vector<RunningProcess> runtimes;
  for (const RunningProcess& process : processes) {
    if (process.uid != user || process.pid() <= 1 || process.pid() == self) {
      continue;
    }
    switch (application.roleOf(process.process)) {
      case ApplicationProcessMatch::Role::application:
        own.push_back(process);
        break;
      case ApplicationProcessMatch::Role::runtime:
        runtimes.push_back(process);
        break;
      case ApplicationProcessMatch::Role::none:
        break;
    }
  }
  // With two own processes and one runtime, only the two are returned; a new list taken after they
  // have ended yields the runtime.
  return own.empty() ? runtimes : own;
}

std::string shownProcessName(const RunningPrograms::UserProcess& process) {
  if (!process.executable.empty()) {
    return std::string(vorn::lastPathComponent(process.executable));
  }
  if (!process.name.empty()) {
    return process.name;
  }
  return "#" + std::to_string(process.pid);
}

std::vector<RunningProcess> LinuxRunningApplications::list() const {
  const uid_t user = ::getuid();
  std::vector<RunningProcess> processes;
  for (RunningPrograms::UserProcess& process : RunningPrograms::runningProcesses("/proc", user)) {
    processes.push_back(RunningProcess{std::move(process), user});
  }
  return processes;
}

bool LinuxRunningApplications::requestQuit(pid_t pid, const ApplicationProcessMatch& application) const {
  // This method takes a bare number, so it applies the limits on process 1 and this process itself
  // instead of relying on quitTargets() having run.
  if (pid <= 1 || pid == ::getpid()) {
    return false;
  }
  // The descriptor pins the process: the reading below is of the process
  // that gets the signal, or, when its number was taken by another since,
  // the signal finds the pinned one gone and reaches nobody.
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // The process may have ended since it was listed, or the kernel may lack the call; no descriptor
  // was opened, so none needs closing.
  if (descriptor < 0) {
    return false;
  }
  bool sent = false;
  const std::optional<RunningPrograms::UserProcess> now = RunningPrograms::readProcess("/proc", pid, ::getuid());
  if (now && application.roleOf(*now) != ApplicationProcessMatch::Role::none) {
    // Success means that SIGTERM was sent, not that the process has ended: it may still handle or
    // ignore the signal.
    sent = ::syscall(SYS_pidfd_send_signal, descriptor, SIGTERM, nullptr, 0) == 0;
  }
  ::close(descriptor);
  return sent;
}

}  // namespace sorvik
