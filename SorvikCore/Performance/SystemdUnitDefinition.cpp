#include "SorvikCore/Performance/SystemdUnitDefinition.h"

#include "SorvikCore/Protection/LaunchItemReader.h"
#include "VornKit/Utilities/CommandProgram.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <map>
#include <vector>

namespace sorvik {
namespace {

struct Assignment {
  std::string section;
  std::string key;
  std::string value;
};

// The assignments in file order; a line ending in a backslash continues on
// the next one, and lines starting with "#" or ";" are comments.
std::vector<Assignment> assignmentsOf(std::string_view contents) {
  std::vector<Assignment> assignments;
  std::string section;
  std::string pending;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = std::min(contents.find('\n', start), contents.size());
    std::string_view line = vorn::unicode::trimmingWhitespace(contents.substr(start, end - start));
    start = end + 1;
    if (pending.empty() && (line.empty() || line.front() == '#' || line.front() == ';')) {
      continue;
    }
    if (line.ends_with('\\')) {
      pending += std::string(line.substr(0, line.size() - 1)) + " ";
      continue;
    }
    const std::string joined = pending + std::string(line);
    pending.clear();
    if (joined.starts_with('[') && joined.ends_with(']')) {
      section = joined;
      continue;
    }
    const size_t equals = joined.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    assignments.push_back({section, std::string(vorn::unicode::trimmingWhitespace(joined.substr(0, equals))),
                           std::string(vorn::unicode::trimmingWhitespace(joined.substr(equals + 1)))});
  }
  return assignments;
}

// The program of a command line: prefixes dropped, the words split and
// unquoted as systemd splits them, the first word the program, or behind
// env the program env starts (vorn::programOrFirstArgument). With "@" the
// second word is only the name the program is handed, not env's argument.
std::string programOf(std::string_view command) {
  bool ownName = false;
  while (!command.empty() && std::string_view("@-:+!").find(command.front()) != std::string_view::npos) {
    ownName = ownName || command.front() == '@';
    command.remove_prefix(1);
  }
  std::vector<std::string> words = LaunchItemReader::splitCommand(command);
  if (ownName && words.size() > 1) {
    words.erase(words.begin() + 1);
  }
  return vorn::programOrFirstArgument(words);
}

}  // namespace

SystemdUnitDefinition SystemdUnitDefinition::parse(std::string_view contents) {
  SystemdUnitDefinition definition;
  std::vector<std::string> commands;
  std::map<std::string, bool> installTargets;  // an empty assignment clears its key's list
  for (const Assignment& assignment : assignmentsOf(contents)) {
    if (assignment.section == "[Service]" && assignment.key == "ExecStart") {
      if (assignment.value.empty()) {
        commands.clear();
      } else {
        commands.push_back(assignment.value);
      }
    } else if (assignment.section == "[Service]" && assignment.key == "Restart") {
      definition.restarts = !assignment.value.empty() && assignment.value != "no";
    } else if (assignment.section == "[Install]" &&
               (assignment.key == "WantedBy" || assignment.key == "RequiredBy" || assignment.key == "UpheldBy")) {
      installTargets[assignment.key] = !assignment.value.empty();
    }
  }
  definition.hasInstallTarget =
      std::any_of(installTargets.begin(), installTargets.end(), [](const auto& target) { return target.second; });
  if (!commands.empty()) {
    definition.executablePath = programOf(commands.front());
  }
  return definition;
}

}  // namespace sorvik
