#pragma once
// The user's running programs as the applications list sees them (each
// process with what it runs), and the request that asks one to quit:
// SIGTERM, the signal a desktop sends when the user closes a program, never
// a forced kill. Which processes belong to an application is decided by
// what they run (ApplicationProcessMatch), never by a name; which of them a
// quit may reach by quitTargets alone: only the user's own, never process 1
// and never this process, whatever the list holds.
//
// The Linux implementation reads /proc and signals through a process file
// descriptor, after reading the process again through that descriptor's
// pin: a process that is no longer the user's or no longer the
// application's is left alone. The tests hand the view model a fake list
// (they run as root and must never signal a process they did not start).
// Safe from any thread.

#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/Uninstaller/ApplicationProcessMatch.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace sorvik {

struct RunningProcess {
  RunningPrograms::UserProcess process;  // its number, names and what it runs
  uid_t uid = 0;

  pid_t pid() const { return process.pid; }
};

class RunningApplications {
 public:
  virtual ~RunningApplications() = default;
  virtual std::vector<RunningProcess> list() const = 0;
  // Asks process `pid` to quit when it is, read again now, still the
  // user's and still one of `application`'s; false when it is gone, no
  // longer the application's, or the signal was refused.
  virtual bool requestQuit(pid_t pid, const ApplicationProcessMatch& application) const = 0;
};

// The processes of `processes` a quit of `application` goes to: those run
// as `user`, neither process 1 nor `self`, that are the application's own;
// when none of those runs, its AppImage runtime (which otherwise ends by
// itself once they have ended, and must not end before them: it serves
// their files).
std::vector<RunningProcess> quitTargets(const std::vector<RunningProcess>& processes,
                                        const ApplicationProcessMatch& application, uid_t user, pid_t self);

// What a confirmation shows for a process: its executable's file name, else
// the command name the kernel keeps, else "#<pid>".
std::string shownProcessName(const RunningPrograms::UserProcess& process);

class LinuxRunningApplications final : public RunningApplications {
 public:
  // The current user's processes.
  std::vector<RunningProcess> list() const override;
  bool requestQuit(pid_t pid, const ApplicationProcessMatch& application) const override;
};

}  // namespace sorvik
