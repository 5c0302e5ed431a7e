/*
 * Checks how command-line arguments are read against a declared syntax: options and their value
 * kinds, operands, help requests, mistakes and the usage text. Two parameterized suites feed
 * argument lists through the local parse helper and the shared example syntax, one expecting
 * values and the other an exact mistake message or none. The remaining tests cover help, syntaxes
 * of their own, misuse by the calling code, and the reason a path cannot be listed as a folder.
 */
#include "ToolArguments.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::tools {
namespace {

using sorvik::testing::TemporaryFolder;

// Shared by most tests, so changing an option, a choice or an operand limit changes their expected
// results. "--list" has no value kind: it is a flag and leaves the next argument alone. With a
// maximum of two operands, "a b c" fails on "c".
const ToolSyntax syntax{
    .name = "sorvik-example",
    .usage = "[--count N] [--size BYTES] [--ratio D] [--mode fast|slow] [--name TEXT] [--list] FOLDER...",
    .options = {{"--count", ToolValue::count},
                {"--size", ToolValue::amount},
                {"--ratio", ToolValue::decimal},
                {"--mode", ToolValue::choice, {"fast", "slow"}},
                {"--name", ToolValue::text},
                {"--list"}},
    .minimumOperands = 1,
    .maximumOperands = 2,
};

// Taking the vector by value lets a test write its arguments as a braced list.
ToolArguments parse(const ToolSyntax& used, std::vector<std::string> arguments) {
  return ToolArguments::parse(used, arguments);
}

struct ReadCase {
  std::string name;
  std::vector<std::string> arguments;
  std::vector<std::string> operands;
  bool list;
  int64_t count;  // 7 when not given
  std::string mode;  // "fast" when not given
};

class ToolArgumentsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ToolArgumentsReadTest, ReadsOptionsUntilTwoDashesAndOperandsAnywhereBefore) {
  const ReadCase& testCase = GetParam();
  const ToolArguments arguments = parse(syntax, testCase.arguments);
  // The message may dereference the optional because it is evaluated only when the assertion
  // fails, which is when a mistake is present.
  ASSERT_FALSE(arguments.mistake().has_value()) << *arguments.mistake();
  EXPECT_FALSE(arguments.helpRequested());
  EXPECT_EQ(arguments.operands(), testCase.operands);
  EXPECT_EQ(arguments.has("--list"), testCase.list);
  // No case passes 7 as an argument, so an expected 7 shows that the fallback was returned.
  EXPECT_EQ(arguments.integer("--count", 7), testCase.count);
  EXPECT_EQ(arguments.text("--mode", "fast"), testCase.mode);
}

// In ValueMayLookLikeAnOption, "--name" takes "--list" as its text, so the flag stays unset and
// "a" is the one operand. The case names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolArgumentsReadTest,
    ::testing::Values(
        ReadCase{"OperandOnly", {"folder"}, {"folder"}, false, 7, "fast"},
        ReadCase{"OptionsThenOperand", {"--count", "3", "--list", "--mode", "slow", "folder"}, {"folder"}, true, 3, "slow"},
        ReadCase{"OperandBetweenOptions", {"--list", "folder", "--count", "4"}, {"folder"}, true, 4, "fast"},
        ReadCase{"LastValueCounts", {"--count", "3", "--count", "5", "a"}, {"a"}, false, 5, "fast"},
        // After "--" everything is an operand, names of options included.
        ReadCase{"TwoDashesEndTheOptions", {"--count", "2", "--", "--help", "--list"}, {"--help", "--list"}, false, 2, "fast"},
        ReadCase{"SingleDashIsAnOperand", {"-", "--list"}, {"-"}, true, 7, "fast"},
        ReadCase{"ValueMayLookLikeAnOption", {"--name", "--list", "a"}, {"a"}, false, 7, "fast"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct MistakeCase {
  std::string name;
  std::vector<std::string> arguments;
  std::optional<std::string> mistake;  // nothing: read without one
};

// Separate from the reading suite because a TestWithParam fixture has one parameter type.
class ToolArgumentsMistakeTest : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(ToolArgumentsMistakeTest, NamesTheMistakeOrReadsTheValue) {
  const MistakeCase& testCase = GetParam();
  const ToolArguments arguments = parse(syntax, testCase.arguments);
  // Compares whole optionals, so a case with nullopt fails on any mistake, and the others need the
  // exact wording.
  EXPECT_EQ(arguments.mistake(), testCase.mistake);
  EXPECT_FALSE(arguments.helpRequested());
}

// A count starts at 1 and an amount at 0, so "0" fails for "--count" but is read for "--size". The
// twenty nines exceed even an unsigned 64-bit integer (about 1.8e19) and must be refused, not
// wrapped or clamped. "nan" needs its own case because a check for "less than 0" is false for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolArgumentsMistakeTest,
    ::testing::Values(
        MistakeCase{"UnknownOption", {"--bogus", "a"}, "unknown option '--bogus'"},
        MistakeCase{"UnknownShortOption", {"-x", "a"}, "unknown option '-x'"},
        MistakeCase{"MissingValue", {"a", "--count"}, "--count needs a value"},
        MistakeCase{"MissingOperand", {"--list"}, "missing operand"},
        MistakeCase{"TooManyOperands", {"a", "b", "c"}, "unexpected operand 'c'"},
        MistakeCase{"CountOfZero", {"--count", "0", "a"}, "--count '0': a whole number of at least 1 is needed"},
        MistakeCase{"CountWithTrailingText", {"--count", "12x", "a"},
                    "--count '12x': a whole number of at least 1 is needed"},
        MistakeCase{"CountWithLeadingSpace", {"--count", " 5", "a"},
                    "--count ' 5': a whole number of at least 1 is needed"},
        MistakeCase{"CountBeyondSixtyFourBits", {"--count", "99999999999999999999", "a"},
                    "--count '99999999999999999999': a whole number of at least 1 is needed"},
        MistakeCase{"NegativeAmount", {"--size", "-1", "a"}, "--size '-1': a whole number of at least 0 is needed"},
        MistakeCase{"AmountOfZero", {"--size", "0", "a"}, std::nullopt},
        MistakeCase{"Decimal", {"--ratio", "0.55", "a"}, std::nullopt},
        MistakeCase{"DecimalInAnotherLocaleForm", {"--ratio", "0,55", "a"},
                    "--ratio '0,55': a number of at least 0 is needed"},
        MistakeCase{"NotANumber", {"--ratio", "nan", "a"}, "--ratio 'nan': a number of at least 0 is needed"},
        MistakeCase{"UnknownChoice", {"--mode", "quick", "a"}, "--mode 'quick': one of fast, slow is needed"}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return info.param.name; });

TEST(ToolArgumentsTest, HelpIsAskedForOnlyBeforeTwoDashes) {
  // The expected result is worked out from the first argument: true for the first three lists,
  // false for the one that starts with an undeclared option.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"a", "--help"}, {"--bogus-after", "--help"}}) {
    const ToolArguments parsed = parse(syntax, arguments);
    // Help wins over what follows it; a mistake before it is still a mistake.
    EXPECT_EQ(parsed.helpRequested(), arguments[0] != "--bogus-after") << arguments[0];
  }
  EXPECT_FALSE(parse(syntax, {"--", "--help"}).helpRequested());
}

TEST(ToolArgumentsTest, FirstOperandCanEndTheOptions) {
  const ToolSyntax commandLine{.name = "sorvik-runner",
                               .usage = "[--timeout SECONDS] [--] COMMAND [ARGUMENT...]",
                               .options = {{"--timeout", ToolValue::decimal}},
                               .minimumOperands = 1,
                               .firstOperandEndsOptions = true};

  // "program" ends the options, so the later "--timeout 9" stays with the operands and does not
  // replace 2.5, although a repeated option normally takes its last value.
  const ToolArguments arguments = parse(commandLine, {"--timeout", "2.5", "program", "--timeout", "9", "--help"});

  ASSERT_FALSE(arguments.mistake().has_value()) << *arguments.mistake();
  EXPECT_FALSE(arguments.helpRequested());
  // Exact comparison works here because 2.5 has an exact binary form.
  EXPECT_EQ(arguments.decimal("--timeout", 30), 2.5);
  EXPECT_EQ(arguments.operands(), (std::vector<std::string>{"program", "--timeout", "9", "--help"}));
}

TEST(ToolArgumentsTest, UsageShowsEveryFormUnderOneAnother) {
  const ToolSyntax twoForms{.name = "sorvik-pictures", .usage = "OUT.png\n--icons FOLDER"};
  // The newline in the usage separates two forms; the second is indented by seven spaces, the
  // width of "usage: ", so that the names line up.
  EXPECT_EQ(parse(twoForms, {}).usageText(),
            "usage: sorvik-pictures OUT.png\n"
            "       sorvik-pictures --icons FOLDER\n");
  EXPECT_EQ(parse(syntax, {"a"}).usageText(), "usage: sorvik-example " + std::string(syntax.usage) + "\n");
}

TEST(ToolArgumentsTest, AskingForAnUndeclaredOptionIsAProgrammingError) {
  const ToolArguments arguments = parse(syntax, {"a"});
  // None of the three options was given, so the throw depends on the declaration alone. "--name"
  // and "--count" are declared, but asked for as the wrong kind; the fallback 0 does not hide
  // that.
  EXPECT_THROW(arguments.has("--bogus"), std::logic_error);
  EXPECT_THROW(arguments.integer("--name", 0), std::logic_error);
  EXPECT_THROW(arguments.text("--count"), std::logic_error);
}

TEST(ToolArgumentsTest, FolderProblemTellsWhyAPathCannotBeListed) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("notes.txt", "text");

  EXPECT_EQ(ToolArguments::folderProblem(folder.path().string()), std::nullopt);
  // The expected text comes from strerror, so the test follows the system's own wording for each
  // error.
  EXPECT_EQ(ToolArguments::folderProblem((folder / "missing").string()), std::strerror(ENOENT));
  EXPECT_EQ(ToolArguments::folderProblem(file.string()), std::strerror(ENOTDIR));
}

}  // namespace
}  // namespace sorvik::tools
