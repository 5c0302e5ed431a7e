#include "SorvikCore/Uninstaller/ApplicationProcessMatch.h"

#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/CommandProgram.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace sorvik {
namespace {

// A script's "#!" line as the kernel reads it: the interpreter's path, then,
// after blanks, the rest of the line as one argument, blanks around it
// trimmed (empty for none).
struct InterpreterLine {
  std::string interpreter;
  std::string argument;
};

// The kernel reads this much of a file for the line, and refuses a line it
// cuts short.
constexpr size_t interpreterLineBytes = 256;

std::optional<InterpreterLine> interpreterLineOf(std::string_view head) {
  if (!head.starts_with("#!")) {
    return std::nullopt;
  }
  const size_t end = head.find('\n');
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view line = head.substr(2, end - 2);
  const auto isBlank = [](char character) { return character == ' ' || character == '\t'; };
  while (!line.empty() && isBlank(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  const size_t blank = std::min(line.find_first_of(" \t"), line.size());
  InterpreterLine parsed{std::string(line.substr(0, blank)), {}};
  std::string_view argument = line.substr(blank);
  while (!argument.empty() && isBlank(argument.front())) {
    argument.remove_prefix(1);
  }
  parsed.argument = std::string(argument);
  // A relative interpreter is taken from wherever the script was started.
  if (!parsed.interpreter.starts_with('/')) {
    return std::nullopt;
  }
  return parsed;
}

// Whether the process runs the file at `path` (links followed).
bool runsFile(const RunningPrograms::UserProcess& process, const std::string& path) {
  struct stat file {};
  return ::stat(path.c_str(), &file) == 0 && file.st_dev == process.executableDevice &&
         file.st_ino == process.executableInode;
}

// For "#!/usr/bin/env …": the program env starts, its one argument read as
// env reads it (vorn::commandProgram: options, variables, a -S string split
// into words), found as env finds it (a path as it stands, a name through
// the search path's absolute entries); the process then runs it, handed
// the rest of the split words and the script after them. Nothing for any
// other line, or where env's program cannot be told.
std::optional<vorn::CommandProgram> programStartedThroughEnv(const InterpreterLine& line) {
  if (!vorn::isEnvProgram(line.interpreter) || line.argument.empty()) {
    return std::nullopt;
  }
  std::optional<vorn::CommandProgram> program = vorn::commandProgram({line.interpreter, line.argument});
  if (!program || program->name.find('/') != std::string::npos) {
    return program;
  }
  const std::optional<std::filesystem::path> found = vorn::VornBinaryLocator::locateOnSearchPath(program->name);
  if (!found) {
    return std::nullopt;
  }
  program->name = found->string();
  return program;
}

}  // namespace

ApplicationProcessMatch::ApplicationProcessMatch(const std::string& location, InstalledAppKind kind,
                                                 const std::string& identifier)
    : location_(vorn::standardizedPath(location, {})),
      resolved_(location_.empty() ? std::string() : vorn::realPathOfExistingPart(location_)),
      kind_(kind),
      identifier_(identifier) {}

ApplicationProcessMatch::ApplicationProcessMatch(const InstalledAppInfo& app)
    : ApplicationProcessMatch(app.url, app.kind, app.bundleIdentifier) {}

bool ApplicationProcessMatch::isAtOrInside(const std::string& path) const {
  if (path.empty() || location_.empty() || location_ == "/") {
    return false;
  }
  return vorn::pathLiesUnder(path, location_) || vorn::pathLiesUnder(path, resolved_);
}

ApplicationProcessMatch::Role ApplicationProcessMatch::roleOf(const RunningPrograms::UserProcess& process) const {
  switch (kind_) {
    case InstalledAppKind::flatpak: {
      const std::string wanted = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(identifier_));
      if (wanted.empty() || vorn::unicode::lowercased(process.flatpakApplication) != wanted) {
        return Role::none;
      }
      // The same application installed twice (the system's and the user's
      // installation) runs from one of them: the sandbox names which.
      return process.flatpakFiles.empty() || isAtOrInside(process.flatpakFiles) ? Role::application : Role::none;
    }
    case InstalledAppKind::appImage:
      if (!process.appImage.empty() && (process.appImage == location_ || process.appImage == resolved_)) {
        return Role::application;
      }
      return isAtOrInside(process.executable) ? Role::runtime : Role::none;
    case InstalledAppKind::appBundle:
    case InstalledAppKind::desktopEntry:
      break;
  }
  return isAtOrInside(process.executable) || runsScriptInside(process) ? Role::application : Role::none;
}

bool ApplicationProcessMatch::runsScriptInside(const RunningPrograms::UserProcess& process) const {
  if (process.executableInode == 0) {
    return false;
  }
  const std::vector<std::string>& arguments = process.leadingArguments;
  for (size_t position = 1; position < process.resolvedArguments.size() && position < arguments.size();
       ++position) {
    const std::string& script = process.resolvedArguments[position];
    if (script.empty() || !isAtOrInside(script)) {
      continue;
    }
    const std::optional<std::string> head = QuietFileReader::readHead(script, interpreterLineBytes);
    const std::optional<InterpreterLine> line = head ? interpreterLineOf(*head) : std::nullopt;
    if (!line) {
      continue;
    }
    // The kernel starts "<interpreter> [<argument>] <script> …"; a script
    // handed to its interpreter by hand comes right after it too.
    const bool handedByKernel = position == 1 || (!line->argument.empty() && arguments[1] == line->argument);
    if (handedByKernel && runsFile(process, line->interpreter)) {
      return true;
    }
    // env replaces itself by the program, which is handed the words of the
    // line that follow it, then the script.
    if (const std::optional<vorn::CommandProgram> program = programStartedThroughEnv(*line);
        program && position == 1 + program->handed.size() &&
        std::equal(program->handed.begin(), program->handed.end(), arguments.begin() + 1) &&
        runsFile(process, program->name)) {
      return true;
    }
  }
  return false;
}

bool ApplicationProcessMatch::anyRunning(const std::vector<RunningPrograms::UserProcess>& processes) const {
  return std::any_of(processes.begin(), processes.end(),
                     [this](const RunningPrograms::UserProcess& process) { return matches(process); });
}

}  // namespace sorvik
