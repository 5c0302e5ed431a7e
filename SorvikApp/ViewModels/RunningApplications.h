#pragma once
// The user's running programs as the applications list sees them (each
// process with the identifiers it goes by, lower-cased), and the request
// that asks one to quit: SIGTERM, the signal a desktop sends when the user
// closes a program, never a forced kill. Which processes a quit may reach
// is decided by quitTargets alone: only the user's own processes, never
// process 1 and never this process, whatever the list holds.
//
// The Linux implementation reads /proc and signals through a process file
// descriptor, checked again right before the signal; the tests hand the view
// model a fake list (they run as root and must never signal a real process).
// Safe from any thread.

#include <sys/types.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct RunningProcess {
  pid_t pid = 0;
  uid_t uid = 0;
  std::set<std::string> identifiers;  // lower-cased
};

class RunningApplications {
 public:
  virtual ~RunningApplications() = default;
  virtual std::vector<RunningProcess> list() const = 0;
  // Asks the process to quit; false when it is gone or the signal was refused.
  virtual bool requestQuit(const RunningProcess& process) const = 0;
};

// The processes of `processes` that go by `bundleIdentifier` (compared
// without regard to letter case; an empty identifier matches nothing), run as
// `user`, and are neither process 1 nor `self`.
std::vector<RunningProcess> quitTargets(const std::vector<RunningProcess>& processes,
                                        std::string_view bundleIdentifier, uid_t user, pid_t self);

class LinuxRunningApplications final : public RunningApplications {
 public:
  // The current user's processes.
  std::vector<RunningProcess> list() const override;
  bool requestQuit(const RunningProcess& process) const override;
};

}  // namespace sorvik
