#pragma once
// One thing that makes a program start again and again, reduced to what the
// persistence rules read: the file that holds it, its label, the executable
// it starts and its whole command line. Launchd property lists, systemd
// units and autostart entries name one executable; crontab lines and the
// `exec`/`eval` lines of shell start-up files are commands only, so only the
// command rules read them, and a finding about one of them is about that
// line, never the whole file. A plain value.

#include <cstdint>
#include <string>

namespace sorvik {

enum class LaunchItemKind { launchdPropertyList, systemdUnit, autostartEntry, crontabLine, shellStartupLine };

struct LaunchItem {
  LaunchItemKind kind = LaunchItemKind::launchdPropertyList;
  std::string path;      // the file holding the item, standardised
  std::string fileName;  // its last component
  std::string label;     // the item's own name, else the file name
  std::string executable;   // what it starts; empty when it names none
  std::string commandLine;  // the program and its arguments as one text
  bool userScope = false;   // the file lies in the user's home folder
  int64_t lineNumber = 0;   // crontab and shell lines: the line, counted from 1; else 0
  std::string lineText;     // that line as written, trimmed

  // A line of a file that holds much else: the file is never the thing to remove.
  bool isLineOfLargerFile() const {
    return kind == LaunchItemKind::crontabLine || kind == LaunchItemKind::shellStartupLine;
  }

  friend bool operator==(const LaunchItem&, const LaunchItem&) = default;
};

}  // namespace sorvik
