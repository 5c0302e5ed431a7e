#include "VornKit/Utilities/CommandProgram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

// The program after env's options and variables, as env reads them; what
// cannot be told from the text (an option env lacks, a value of the
// environment) is no program, never a guess.
TEST(CommandProgramTest, EnvsProgramComesAfterItsOptionsAndVariables) {
  struct Expected {
    std::string name;
    size_t argument;
    bool wholeArgument;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::optional<Expected> program;
  };
  const Case cases[] = {
      {{"/opt/tool/run", "%U"}, Expected{"/opt/tool/run", 0, true}},
      {{"env", "LANG=C", "GDK_SCALE=2", "tool"}, Expected{"tool", 3, true}},
      {{"/usr/bin/env", "A=1", "/p/tool"}, Expected{"/p/tool", 2, true}},
      {{"env", "-u", "VAR", "NAME=value", "/p/tool", "--flag"}, Expected{"/p/tool", 4, true}},
      {{"env", "-uVAR", "-i", "-0", "-v", "/p/tool"}, Expected{"/p/tool", 5, true}},
      {{"env", "-iu", "VAR", "/p/tool"}, Expected{"/p/tool", 3, true}},
      {{"env", "--unset=VAR", "--unset", "OTHER", "/p/tool"}, Expected{"/p/tool", 4, true}},
      {{"env", "--un", "VAR", "/p/tool"}, Expected{"/p/tool", 3, true}},  // a beginning of one option
      {{"env", "-C", "/srv", "--chdir=/tmp", "-C/var", "/p/tool"}, Expected{"/p/tool", 5, true}},
      {{"env", "--ignore-environment", "--null", "--debug", "--list-signal-handling", "/p/tool"},
       Expected{"/p/tool", 5, true}},
      // The signal options take a value after "=" only.
      {{"env", "--default-signal", "--block-signal=INT", "/p/tool"}, Expected{"/p/tool", 3, true}},
      {{"env", "-", "A=1", "/p/tool"}, Expected{"/p/tool", 3, true}},
      {{"env", "--", "-tool"}, Expected{"-tool", 2, true}},
      // -S: its words stand in its place, options and variables among them.
      {{"env", "-S", "-u VAR A=1 /p/tool --flag"}, Expected{"/p/tool", 2, false}},
      {{"env", "--split-string=/p/tool -x"}, Expected{"/p/tool", 1, false}},
      {{"env", "-S'/p/my tool' -x"}, Expected{"/p/my tool", 1, false}},
      {{"env", "-S", "\"/p/my\\_tool\" x"}, Expected{"/p/my tool", 2, false}},
      {{"env", "-S", "/p/a\\_b"}, Expected{"/p/a", 2, false}},  // "\_" outside quotes separates
      {{"env", "-S", "A=1", "/p/tool"}, Expected{"/p/tool", 3, true}},
      {{"env", "-vS", "-C /srv -S 'B=2 /p/tool'"}, Expected{"/p/tool", 2, false}},
      // No program, or none that can be told.
      {{"env"}, std::nullopt},
      {{"env", "-i", "A=1"}, std::nullopt},
      {{"env", "-u"}, std::nullopt},
      {{"env", "--help"}, std::nullopt},
      {{"env", "-x", "/p/tool"}, std::nullopt},
      {{"env", "--bogus", "/p/tool"}, std::nullopt},
      {{"env", "--i", "/p/tool"}, std::nullopt},  // ignore-environment or ignore-signal
      {{"env", "--null=1", "/p/tool"}, std::nullopt},
      {{"env", "-S", "${HOME}/tool"}, std::nullopt},
      {{"env", "-S", "'/p/tool"}, std::nullopt},
      {{"env", "-S", "# a comment /p/tool"}, std::nullopt},
      {{"env", "/opt/a=b/tool"}, std::nullopt},  // env takes it for a variable
      {{}, std::nullopt},
      // A program merely called env is a program of its own.
      {{"/home/u/bin/env", "A=1", "/p/tool"}, Expected{"/home/u/bin/env", 0, true}},
  };
  for (const Case& test : cases) {
    std::string shown;
    for (const std::string& argument : test.arguments) {
      shown += "[" + argument + "]";
    }
    SCOPED_TRACE(shown);
    const std::optional<CommandProgram> program = commandProgram(test.arguments);
    ASSERT_EQ(program.has_value(), test.program.has_value()) << (program ? program->name : "");
    if (program) {
      EXPECT_EQ(program->name, test.program->name);
      EXPECT_EQ(program->argument, test.program->argument);
      EXPECT_EQ(program->wholeArgument, test.program->wholeArgument);
    }
  }
}

// What the program is handed after its name: the arguments after it, the
// rest of a -S string's words before the arguments that follow that string.
TEST(CommandProgramTest, TheProgramIsHandedWhatFollowsIt) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(commandProgram({"/opt/tool/run", "-x", "%U"})->handed, (Words{"-x", "%U"}));
  EXPECT_EQ(commandProgram({"env", "-u", "A", "B=1", "tool", "-x"})->handed, (Words{"-x"}));
  EXPECT_EQ(commandProgram({"/usr/bin/env", "-S python3 -u 'a b'", "script", "1"})->handed,
            (Words{"-u", "a b", "script", "1"}));
  EXPECT_EQ(commandProgram({"env", "tool"})->handed, Words{});
}

}  // namespace
}  // namespace vorn
