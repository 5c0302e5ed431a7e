#include "SorvikApp/ViewModels/RunningApplications.h"

#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace sorvik {

std::vector<RunningProcess> quitTargets(const std::vector<RunningProcess>& processes,
                                        std::string_view bundleIdentifier, uid_t user, pid_t self) {
  std::vector<RunningProcess> targets;
  if (bundleIdentifier.empty()) {
    return targets;
  }
  const std::string wanted = vorn::unicode::lowercased(bundleIdentifier);
  for (const RunningProcess& process : processes) {
    if (process.uid == user && process.pid > 1 && process.pid != self && process.identifiers.contains(wanted)) {
      targets.push_back(process);
    }
  }
  return targets;
}

std::vector<RunningProcess> LinuxRunningApplications::list() const {
  const uid_t user = ::getuid();
  std::vector<RunningProcess> processes;
  for (RunningPrograms::UserProcess& process : RunningPrograms::runningProcesses("/proc", user)) {
    processes.push_back(RunningProcess{process.pid, user, std::move(process.identifiers)});
  }
  return processes;
}

bool LinuxRunningApplications::requestQuit(const RunningProcess& process) const {
  const uid_t user = ::getuid();
  if (process.pid <= 1 || process.pid == ::getpid() || process.uid != user) {
    return false;
  }
  // The descriptor pins the process: whatever is checked through it below is
  // the process that gets the signal, even if the number is reused meanwhile.
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
  if (descriptor < 0) {
    return false;
  }
  bool sent = false;
  struct stat owner {};
  const std::string entry = "/proc/" + std::to_string(process.pid);
  if (::stat(entry.c_str(), &owner) == 0 && owner.st_uid == user) {
    sent = ::syscall(SYS_pidfd_send_signal, descriptor, SIGTERM, nullptr, 0) == 0;
  }
  ::close(descriptor);
  return sent;
}

}  // namespace sorvik
