#pragma once
// What `sorvik` was started with: the files and folders to open (as the
// desktop passes them through "Exec=sorvik %U": file URLs or plain paths)
// and the start-up mark the start-up benchmark waits for.

#include <QString>
#include <QStringList>

namespace sorvik {

struct CommandLine {
  // Absolute, cleaned local paths in the order given. Arguments that name
  // something other than a local file (an http address, say) are dropped:
  // nothing from outside decides what else the application reaches.
  QStringList paths;
  // "--startup-mark": print "sorvik: window shown <ms>" when the main window
  // is first shown.
  bool printStartupMark = false;

  // `arguments` without the program name; relative paths are taken from
  // `workingDirectory`.
  static CommandLine parse(const QStringList& arguments, const QString& workingDirectory);
};

}  // namespace sorvik
