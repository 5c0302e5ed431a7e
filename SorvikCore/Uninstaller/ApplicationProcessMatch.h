#pragma once
// Which of the user's processes are an installed application's, judged by
// what each runs and never by a name (an AppImage called "python3-…" is not
// every "python3" script):
// - an application folder (a bundle, a program's own folder): a process whose
//   executable lies in it; a program file: a process running that file;
//   for a script there, which runs as its interpreter: a process running
//   the interpreter its "#!" line names (the same file, by device and
//   inode; for "#!/usr/bin/env …", the program env starts past its options
//   and variables, a name as the search path finds it) that was handed the
//   script's path as the kernel hands it (the argument after the
//   interpreter, or after the line's one argument; through env, after the
//   words of a -S string that follow its program), that path leading to
//   the script;
// - an AppImage: a process started from its image (its runtime's record of
//   the image, for an executable inside the folder the runtime made for it),
//   and the runtime itself (a process running the image file), which serves
//   the image's files to the others and ends once they have ended;
// - a Flatpak application: a process in a sandbox of that application, of a
//   deployment inside the application's folder when the sandbox names one.
// This decides whether the catalogue shows an application running and which
// processes a quit request goes to. Construction resolves the location's
// links (reads the file system); judging is pure but for a process handed
// a script of the application, whose "#!" line is read. Safe from any
// thread.

#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"

#include <string>
#include <vector>

namespace sorvik {

struct InstalledAppInfo;

class ApplicationProcessMatch {
 public:
  // The application at `location` (the catalogue's path) of `kind`, going
  // by `identifier` (for a Flatpak application, its application id).
  ApplicationProcessMatch(const std::string& location, InstalledAppKind kind, const std::string& identifier);
  explicit ApplicationProcessMatch(const InstalledAppInfo& app);

  enum class Role {
    none,         // not the application's
    application,  // one of the application's own processes
    runtime,      // the AppImage runtime serving the application's files
  };
  Role roleOf(const RunningPrograms::UserProcess& process) const;
  bool matches(const RunningPrograms::UserProcess& process) const { return roleOf(process) != Role::none; }

  // Whether any of `processes` is the application's.
  bool anyRunning(const std::vector<RunningPrograms::UserProcess>& processes) const;

  const std::string& location() const { return location_; }
  InstalledAppKind kind() const { return kind_; }
  const std::string& identifier() const { return identifier_; }

 private:
  // `path` (standardised) is the location, or lies in it, spelt as given or
  // with its links resolved.
  bool isAtOrInside(const std::string& path) const;
  // The process runs a script of the application (see above).
  bool runsScriptInside(const RunningPrograms::UserProcess& process) const;

  std::string location_;  // standardised, as given
  std::string resolved_;  // the same with its links resolved
  InstalledAppKind kind_;
  std::string identifier_;
};

}  // namespace sorvik
