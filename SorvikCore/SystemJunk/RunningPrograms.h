#pragma once
// Which programs the user is running, learnt from the user's own entries in
// /proc. Each process is read for two purposes:
// - the names it goes by (command name, executable name and the name it was
//   started by, lower-cased, with the application identifier the Linux
//   program aliases give each of them, and a Flatpak application's
//   identifier): the junk and privacy scans use them to tell an application's
//   caches in use. A name says nothing certain about which program runs, so
//   nothing that signals a process may go by them;
// - what it runs, for sure: its executable (/proc/<pid>/exe), the AppImage
//   whose image it was started from (the runtime's record of the image and of
//   the folder it made for it, when the executable lies in that folder), and
//   the Flatpak sandbox it runs in (the instance's ".flatpak-info", else the
//   systemd scope Flatpak gives each instance), and the file it runs with
//   the first arguments it was given (a script's interpreter and the
//   script). ApplicationProcessMatch judges by these.
// Processes of other users are passed over. Reads only; safe from any thread.

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik::RunningPrograms {

// `procRoot` is "/proc" outside tests; `uid` the user whose processes count.
std::set<std::string> runningIdentifiers(const std::string& procRoot, uid_t uid);

// One process of the user.
struct UserProcess {
  pid_t pid = 0;
  std::set<std::string> identifiers;  // names and aliases, lower-cased (see above)
  std::string name;  // the command name the kernel keeps (15 bytes at most), for showing

  // The file it runs, links resolved: the path the kernel gives, when the
  // file at that path is the one it runs, or when the one it ran was removed
  // or replaced since it started ("<path> (deleted)": the path it had).
  // Empty when that cannot be told (a path of another mount namespace, an
  // executable the kernel does not show).
  std::string executable;
  // Started from an AppImage: the image file its runtime recorded
  // ("APPIMAGE"), links resolved, when `executable` lies in the folder the
  // runtime made for the image ("APPDIR"). Empty otherwise.
  std::string appImage;
  // In a Flatpak sandbox: the application's identifier as Flatpak writes it,
  // and the deployment's files folder the instance runs ("app-path"; empty
  // when only the instance's scope told the identifier).
  std::string flatpakApplication;
  std::string flatpakFiles;
  // The file it runs as the kernel holds it (its device and inode, both 0
  // when that cannot be told), and its first arguments as it was started
  // (argv[0] to argv[2] at most, fewer when it had fewer): a script runs as
  // its interpreter, which the kernel hands the script's path. With each
  // of them, when it is an absolute path of a file, that path with its
  // links resolved (empty otherwise, and always for argv[0]).
  dev_t executableDevice = 0;
  ino_t executableInode = 0;
  std::vector<std::string> leadingArguments;
  std::vector<std::string> resolvedArguments;

  friend bool operator==(const UserProcess&, const UserProcess&) = default;
};

// The same reading, process by process.
std::vector<UserProcess> runningProcesses(const std::string& procRoot, uid_t uid);

// One process, read afresh; nothing when it is gone or not the user's.
std::optional<UserProcess> readProcess(const std::string& procRoot, pid_t pid, uid_t uid);

}  // namespace sorvik::RunningPrograms
