#pragma once
// What `sorvik` was started with: the files and folders to open (as the
// desktop passes them through "Exec=sorvik %U": file URLs or plain paths)
// and the start-up mark the start-up benchmark waits for. Read from the
// arguments' bytes, never from Qt's text of them, so that a name that is not
// valid UTF-8 arrives as it lies on disk.

#include <string>
#include <vector>

namespace sorvik {

struct CommandLine {
  // Absolute, standardised local paths (bytes) in the order given.
  // Arguments that name something other than a local file (an http address,
  // say) are dropped: nothing from outside decides what else the
  // application reaches.
  std::vector<std::string> paths;
  // "--startup-mark": print "sorvik: window shown <ms>" when the main window
  // is first shown.
  bool printStartupMark = false;
  // "--map-marks": print what each frame of the disk map shows and where its
  // sectors lie on the screen (MapMarks.h), for the drill and hover
  // benchmark that drives the window from outside.
  bool printMapMarks = false;

  // `arguments` without the program name; relative paths are taken from
  // `workingDirectory`.
  static CommandLine parse(const std::vector<std::string>& arguments, const std::string& workingDirectory);
  // argv as QApplication left it (it takes its own options out), relative
  // paths taken from the current folder.
  static CommandLine parse(int argc, const char* const* argv);
};

}  // namespace sorvik
