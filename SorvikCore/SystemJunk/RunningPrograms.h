#pragma once
// Which applications the user is running, learnt from the user's own
// entries in /proc: each process's command name, executable name and the
// name it was started by, lower-cased, together with the application
// identifier the Linux program aliases give each of them, and the
// application identifier of a Flatpak application's scope (its cgroup).
// Processes of other users are passed over. Reads only; safe from any thread.

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace sorvik::RunningPrograms {

// `procRoot` is "/proc" outside tests; `uid` the user whose processes count.
std::set<std::string> runningIdentifiers(const std::string& procRoot, uid_t uid);

// One process of the user and the identifiers it goes by (as above).
struct UserProcess {
  pid_t pid = 0;
  std::set<std::string> identifiers;
};

// The same reading, process by process.
std::vector<UserProcess> runningProcesses(const std::string& procRoot, uid_t uid);

}  // namespace sorvik::RunningPrograms
