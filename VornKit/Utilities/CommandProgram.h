#pragma once
// Which program a command's argument vector starts (a desktop entry's Exec,
// once its quoting is undone): its first argument, unless that is env, which
// starts the program after its own options and the variables it sets. env's
// options are read as env reads them: -i, -0, -v and "-" set nothing that
// names a program; -u NAME, -C DIR (and their long forms, with "=" or the
// next argument) take one; the signal options take a value only after "=";
// "--" ends them; -S STRING (--split-string) splits its string into
// arguments that stand in its place, options and variables among them, as
// env splits it (blanks; single and double quotes; the backslash escapes; a
// "#" beginning a word begins a comment). After the options, every argument
// with a "=" in it is a variable. A pure function; safe from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct CommandProgram {
  // The program as it is looked for: a path, or a name for the search path.
  std::string name;
  // The argument that names it, or whose -S string holds it.
  size_t argument = 0;
  // False when it is one word of such a string, not a whole argument.
  bool wholeArgument = true;
  // The arguments the program is handed after its name (for env, those
  // after it, a -S string's words among them).
  std::vector<std::string> handed;

  friend bool operator==(const CommandProgram&, const CommandProgram&) = default;
};

// Whether `argument` names env itself: "env" for the search path, or the
// system's own "/usr/bin/env" or "/bin/env". A program elsewhere that is
// called env is a program of its own.
bool isEnvProgram(std::string_view argument);

// The program `arguments` start. Nothing when there are none, when env
// starts none (no program after its options and variables, or an option
// that only prints: --help, --version, --list-signal-handling), and when
// what env starts cannot be told from the text: an option env does not
// have, a -S string that takes a value from the environment ("${NAME}") or
// that env would refuse.
std::optional<CommandProgram> commandProgram(const std::vector<std::string>& arguments);

// The program to show or look at for `arguments`: the one commandProgram
// tells, else the first argument (env itself, which is what surely runs);
// empty when there are no arguments.
std::string programOrFirstArgument(const std::vector<std::string>& arguments);

}  // namespace vorn
