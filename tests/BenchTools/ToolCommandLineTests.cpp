// The command-line tools run as the benchmark scripts run them: each asked
// for help, given a folder or file that is not there, given a file whose
// name looks like an option, and given arguments they cannot use.

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Utilities/VornChecksum.h"
#include "support/ActingAsNobody.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sorvik::testing::TemporaryFolder;

struct ToolRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs a tool of the build with `arguments`, in `folder` when one is given,
// as the unprivileged user when asked (through setpriv, as root only).
ToolRun runTool(const std::string& tool, std::vector<std::string> arguments,
                const std::optional<std::filesystem::path>& folder = std::nullopt, bool asNobody = false) {
  std::filesystem::path executable = std::filesystem::path(SORVIK_TOOLS_DIR) / tool;
  if (asNobody) {
    arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", executable.string()});
    executable = "/usr/bin/setpriv";
  }
  vorn::ChildProcess process({executable, std::move(arguments), folder, std::nullopt, std::nullopt});
  ToolRun run;
  if (!process.launch()) {
    return run;
  }
  run.status = process.runToExit([&](vorn::ChildProcess::Stream stream, std::string_view bytes) {
    (stream == vorn::ChildProcess::Stream::standardOutput ? run.output : run.errors).append(bytes);
  });
  return run;
}

std::vector<std::string> toolsOf(const char* commaSeparated) {
  std::vector<std::string> tools;
  std::istringstream list(commaSeparated);
  for (std::string tool; std::getline(list, tool, ',');) {
    tools.push_back(tool);
  }
  return tools;
}

std::vector<std::string> allTools() { return toolsOf(SORVIK_TOOLS); }

// The programs with a window (the disk-map panel, the application's
// journey): they read their arguments as the tools do, before any window.
std::vector<std::string> windowTools() { return toolsOf(SORVIK_WINDOW_TOOLS); }

// Every tool of the build, command-line or with a window.
std::vector<std::string> everyTool() {
  std::vector<std::string> tools = allTools();
  for (std::string& tool : windowTools()) {
    tools.push_back(std::move(tool));
  }
  return tools;
}

// No display to connect to: a program that made its window would end on
// Qt's "could not connect to display", not on its own answer.
class WithoutDisplay {
 public:
  WithoutDisplay() = default;

 private:
  sorvik::testing::ScopedEnvironment display_{"DISPLAY", std::nullopt};
  sorvik::testing::ScopedEnvironment wayland_{"WAYLAND_DISPLAY", std::nullopt};
  sorvik::testing::ScopedEnvironment platform_{"QT_QPA_PLATFORM", "xcb"};
};

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(ToolCommandLineTest, EveryToolOfTheBuildIsListed) {
  EXPECT_GE(allTools().size(), 21u);
  EXPECT_EQ(windowTools(), (std::vector<std::string>{"sorvik-diskmap-screenshot", "sorvik-app-journey"}));
}

// One case per tool (each run starts a sanitizer build of the tool twice),
// so that the cases can be spread over several test processes.
class ToolHelpTest : public ::testing::TestWithParam<std::string> {};

// Run in an empty folder: a generator that took "-h" for its output folder
// would write its whole tree there. Without a display: help opens no window.
TEST_P(ToolHelpTest, AnswersHelpWithItsUsageOnStandardOutputAndDoesNothingElse) {
  const std::string& tool = GetParam();
  TemporaryFolder folder;
  const WithoutDisplay noDisplay;
  for (const char* help : {"--help", "-h"}) {
    const ToolRun run = runTool(tool, {help}, folder.path());
    EXPECT_EQ(run.status, 0) << help << ": " << run.errors;
    EXPECT_TRUE(run.output.starts_with("usage: " + tool + " ")) << run.output;
    // More than the usage: what the tool does.
    EXPECT_GT(std::count(run.output.begin(), run.output.end(), '\n'), 3);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << help;
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolHelpTest, ::testing::ValuesIn(everyTool()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

struct MissingInputCase {
  std::string tool;
  std::vector<std::string> before;  // arguments before the missing path
  std::string shownPath;            // as named on standard error, below the missing folder
};

// Nothing is printed as if the input were there and empty: the tool names
// the path and the reason, and fails.
TEST(ToolCommandLineTest, MissingInputIsNamedOnStandardErrorAndFails) {
  TemporaryFolder folder;
  const std::string missing = (folder / "missing").string();
  const MissingInputCase cases[] = {
      {"sorvik-dupes", {}, ""},
      {"sorvik-scan", {}, ""},
      {"sorvik-junk", {}, ""},
      {"sorvik-care", {}, ""},
      {"sorvik-care", {"--workspace", folder.path().string()}, ""},
      {"sorvik-apps", {}, ""},
      {"sorvik-devsweep", {}, ""},
      {"sorvik-photos", {}, ""},
      {"sorvik-protect", {}, ""},
      {"sorvik-verify", {"--root"}, ""},
      {"sorvik-photo-distances", {}, "/truth.tsv"},
      {"sorvik-sha256", {}, ""},
      {"sorvik-drop-cache", {}, ""},
      {"sorvik-trash", {}, ""},
      {"sorvik-shred", {}, ""},
  };
  for (const MissingInputCase& testCase : cases) {
    std::vector<std::string> arguments = testCase.before;
    arguments.push_back(missing);
    const ToolRun run = runTool(testCase.tool, arguments);
    EXPECT_EQ(run.status, 1) << testCase.tool << ": " << run.errors;
    EXPECT_EQ(run.output, "") << testCase.tool;
    EXPECT_NE(run.errors.find(testCase.tool + ": " + missing + testCase.shownPath + ": "), std::string::npos)
        << testCase.tool << ": " << run.errors;
  }
}

// A program with a window refuses a folder that is not there before it
// opens its window (here, where there is no display to open it on).
TEST(ToolCommandLineTest, WindowToolsNameAMissingFolderBeforeAnyWindow) {
  TemporaryFolder folder;
  const std::string missing = (folder / "missing").string();
  const WithoutDisplay noDisplay;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"sorvik-app-journey", missing},
        std::vector<std::string>{"sorvik-diskmap-screenshot", "--mark", missing},
        std::vector<std::string>{"sorvik-diskmap-screenshot", missing, (folder / "shot").string()}}) {
    const std::string& tool = arguments.front();
    const ToolRun run = runTool(tool, {arguments.begin() + 1, arguments.end()});
    EXPECT_EQ(run.status, 1) << tool << ": " << run.errors;
    EXPECT_EQ(run.output, "") << tool;
    EXPECT_EQ(run.errors, tool + ": " + missing + ": " + std::strerror(ENOENT) + "\n") << tool;
  }
}

TEST(ToolCommandLineTest, WorkspaceThatIsMissingStopsTheCareRunBeforeAnyScore) {
  TemporaryFolder folder;
  const std::string missing = (folder / "missing").string();

  const ToolRun run = runTool("sorvik-care", {"--workspace", missing, folder.path().string()});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "sorvik-care: " + missing + ": " + std::strerror(ENOENT) + "\n");
}

TEST(ToolCommandLineTest, FileGivenAsTheFolderIsNamedAsNoFolder) {
  TemporaryFolder folder;
  const std::string file = folder.writeFile("notes.txt", "text").string();
  for (const char* tool : {"sorvik-dupes", "sorvik-scan", "sorvik-devsweep"}) {
    const ToolRun run = runTool(tool, {file});
    EXPECT_EQ(run.status, 1) << tool;
    EXPECT_EQ(run.output, "") << tool;
    EXPECT_NE(run.errors.find(std::string(tool) + ": " + file + ": " + std::strerror(ENOTDIR) + "\n"),
              std::string::npos)
        << tool << ": " << run.errors;
  }
}

// A file called "--help" in the working folder: asked for help, the
// destructive tools must leave it alone; after "--" it is just a file.
TEST(ToolCommandLineTest, HelpTouchesNoFileAndTwoDashesMakeItAFileName) {
  TemporaryFolder folder;
  const auto named = folder.writeFile("--help", "abc");

  for (const char* tool : {"sorvik-trash", "sorvik-shred", "sorvik-drop-cache"}) {
    const ToolRun help = runTool(tool, {"--help"}, folder.path());
    EXPECT_EQ(help.status, 0) << tool;
    EXPECT_TRUE(help.output.starts_with(std::string("usage: ") + tool)) << tool;
    EXPECT_EQ(contentsOf(named), "abc") << tool;
  }

  const ToolRun digest = runTool("sorvik-sha256", {"--", "--help"}, folder.path());
  EXPECT_EQ(digest.status, 0) << digest.errors;
  EXPECT_EQ(digest.output, vorn::VornChecksum::sha256(named) + "  --help\n");

  const ToolRun shred = runTool("sorvik-shred", {"--mode", "singleZero", "--", "--help"}, folder.path());
  EXPECT_EQ(shred.status, 0) << shred.errors;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(named)));

  folder.writeFile("--help", "abc");
  const ToolRun trash = runTool("sorvik-trash", {"--", "--help"}, folder.path());
  EXPECT_EQ(trash.status, 0) << trash.errors;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(named)));
}

TEST(ToolCommandLineTest, FolderCalledHelpIsScannedAfterTwoDashes) {
  TemporaryFolder folder;
  const std::string copy(5000, 'x');
  folder.writeFile("--help/a.bin", copy);
  folder.writeFile("--help/b.bin", copy);

  const ToolRun run = runTool("sorvik-dupes", {"--", "--help"}, folder.path());

  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, (folder / "--help/a.bin").string() + "\n" + (folder / "--help/b.bin").string() + "\n\n");
}

struct UsageMistakeCase {
  std::string name;
  std::string tool;
  std::vector<std::string> arguments;
  int status;
  std::string named;  // on standard error, before the usage
};

class ToolUsageMistakeTest : public ::testing::TestWithParam<UsageMistakeCase> {};

TEST_P(ToolUsageMistakeTest, MistakeIsNamedWithTheUsageAndNothingRuns) {
  const UsageMistakeCase& testCase = GetParam();
  TemporaryFolder folder;
  // Named before anything starts, a window included.
  const WithoutDisplay noDisplay;
  // "FOLDER" stands for the fixture folder, in the arguments and the message.
  const auto placed = [&](std::string text) {
    if (const size_t at = text.find("FOLDER"); at != std::string::npos) {
      text.replace(at, 6, folder.path().string());
    }
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : testCase.arguments) {
    arguments.push_back(placed(argument));
  }

  const ToolRun run = runTool(testCase.tool, arguments, folder.path());

  EXPECT_EQ(run.status, testCase.status) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(run.errors.starts_with(testCase.tool + ": " + placed(testCase.named) + "\nusage: " + testCase.tool +
                                     " "))
      << run.errors;
  // A generator given a mistake writes nothing.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolUsageMistakeTest,
    ::testing::Values(
        UsageMistakeCase{"CountThatIsNoNumber", "sorvik-dupes", {"--concurrency", "many", "FOLDER"}, 2,
                         "--concurrency 'many': a whole number of at least 1 is needed"},
        UsageMistakeCase{"CountOfZero", "sorvik-junk", {"--concurrency", "0", "FOLDER"}, 2,
                         "--concurrency '0': a whole number of at least 1 is needed"},
        UsageMistakeCase{"UnknownOption", "sorvik-scan", {"--bogus", "FOLDER"}, 2, "unknown option '--bogus'"},
        UsageMistakeCase{"UnknownChoice", "sorvik-shred", {"--mode", "onePass", "file"}, 2,
                         "--mode 'onePass': one of singleZero, dod3Pass, gutmann7Pass is needed"},
        UsageMistakeCase{"NoFiles", "sorvik-trash", {}, 2, "missing operand"},
        UsageMistakeCase{"TwoFolders", "sorvik-devsweep", {"FOLDER", "FOLDER"}, 2,
                         "unexpected operand 'FOLDER'"},
        UsageMistakeCase{"VerifierKeepsItsOwnUsageStatus", "sorvik-verify", {"--bogus"}, 64,
                         "unknown option '--bogus'"},
        UsageMistakeCase{"NeitherCorpus", "sorvik-make-dupes", {"FOLDER/corpus"}, 2,
                         "give one of --media and --modules"},
        UsageMistakeCase{"TreeSizeThatIsNoNumber", "sorvik-make-tree", {"--files", "lots", "FOLDER/tree"}, 2,
                         "--files 'lots': a whole number of at least 0 is needed"},
        UsageMistakeCase{"NoCommand", "sorvik-first-window", {"--timeout", "5"}, 2, "missing operand"},
        UsageMistakeCase{"FirstMapKeysWithoutQuiet", "sorvik-first-map", {"--press", "ctrl+5", "sorvik"}, 2,
                         "--press needs --quiet: the peak is read once the program is quiet again"},
        UsageMistakeCase{"FirstMapKeysAtNoKnownMoment", "sorvik-first-map",
                         {"--quiet", "3", "--press", "ctrl+5", "--press-when", "later", "sorvik"}, 2,
                         "--press-when is quiet or map"},
        UsageMistakeCase{"FirstMapGroundSavedWhileTimed", "sorvik-first-map",
                         {"--save-ground", "FOLDER/ground.ppm", "--quiet", "3", "sorvik"}, 2,
                         "--save-ground takes no --settle, --quiet, --press or --ground"},
        UsageMistakeCase{"DrillWithoutRounds", "sorvik-map-drill", {"--rounds", "0", "sorvik"}, 2,
                         "--rounds '0': a whole number of at least 1 is needed"},
        UsageMistakeCase{"DrillWithoutCommand", "sorvik-map-drill", {"--settle", "1"}, 2, "missing operand"},
        UsageMistakeCase{"JourneyUnknownOption", "sorvik-app-journey", {"--fast", "FOLDER"}, 2,
                         "unknown option '--fast'"},
        UsageMistakeCase{"JourneyWithoutFolder", "sorvik-app-journey", {}, 2, "missing operand"},
        UsageMistakeCase{"DiskMapUnknownOption", "sorvik-diskmap-screenshot", {"--sunburst", "FOLDER"}, 2,
                         "unknown option '--sunburst'"},
        UsageMistakeCase{"DiskMapWithoutFolder", "sorvik-diskmap-screenshot", {"--treemap"}, 2, "missing operand"},
        UsageMistakeCase{"DiskMapGrabWithAFolder", "sorvik-diskmap-screenshot",
                         {"--grab-screen", "FOLDER/screen.png", "FOLDER"}, 2, "unexpected operand 'FOLDER'"}),
    [](const ::testing::TestParamInfo<UsageMistakeCase>& info) { return info.param.name; });

// The duplicate tool prints the groups it could make and names the folder
// it could not read, as an unprivileged user meets it.
TEST(ToolCommandLineTest, DuplicateToolNamesTheFolderItCouldNotReadAndFails) {
  TemporaryFolder folder;
  const std::string copy(5000, 'y');
  folder.writeFile("a.bin", copy);
  folder.writeFile("b.bin", copy);
  folder.writeFile("locked/c.bin", copy);
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
  const bool root = ::geteuid() == 0;
  if (root && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs setpriv to run the tool as an unprivileged user";
  }
  const sorvik::testing::OpenToNobody open(folder.path());

  const ToolRun run = runTool("sorvik-dupes", {folder.path().string()}, std::nullopt, root);

  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.output, (folder / "a.bin").string() + "\n" + (folder / "b.bin").string() + "\n\n");
  EXPECT_TRUE(run.errors.starts_with("sorvik-dupes: " + (folder / "locked").string() + ": " + std::strerror(EACCES) +
                                     "\ngroups=1 copies=2 "))
      << run.errors;
}

// The junk tool lists each item with the engine's own safety level (the one
// the report export writes), and names the cache it could not read.
TEST(ToolCommandLineTest, JunkToolListsTheEnginesLevelsAndNamesWhatItCouldNotRead) {
  TemporaryFolder home;
  home.writeFile(".local/share/Trash/files/old.txt", std::string(5000, 'x'));
  home.writeFile(".local/share/Trash/info/old.txt.trashinfo",
                 "[Trash Info]\nPath=/tmp/old.txt\nDeletionDate=2026-01-01T00:00:00\n");
  home.writeFile(".cache/locked/blob", std::string(5000, 'z'));
  ASSERT_EQ(::chmod((home / ".cache/locked").c_str(), 0), 0);
  const bool root = ::geteuid() == 0;
  if (root && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs setpriv to run the tool as an unprivileged user";
  }
  const sorvik::testing::OpenToNobody open(home.path());

  const ToolRun run = runTool("sorvik-junk", {"--list", home.path().string()}, std::nullopt, root);

  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.output.find("trashBins\tsafe\t"), std::string::npos) << run.output;
  EXPECT_NE(run.errors.find("sorvik-junk: " + (home / ".cache/locked").string() + ": " + std::strerror(EACCES)),
            std::string::npos)
      << run.errors;
}

// The tools of the other scans that look through folders name what they
// could not read as the duplicate and junk tools do, and fail: a folder of
// projects, of photos, of an application's data, of programs started at
// login, closed to an unprivileged user.
TEST(ToolCommandLineTest, EveryScanToolNamesTheFolderItCouldNotReadAndFails) {
  const bool root = ::geteuid() == 0;
  if (root && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs setpriv to run the tool as an unprivileged user";
  }
  struct Case {
    const char* tool;
    std::vector<std::string> options;
    const char* file;    // what the locked folder holds, below the folder given
    const char* locked;  // the folder locked
  };
  const Case cases[] = {
      {"sorvik-devsweep", {}, "locked/web/node_modules/left-pad/index.js", "locked"},
      {"sorvik-photos", {}, "locked/a.png", "locked"},
      {"sorvik-apps", {}, ".var/app/org.example.Gone/data/big", ".var/app"},
      {"sorvik-protect", {"--no-posture"}, ".config/autostart/miner.desktop", ".config/autostart"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.tool);
    TemporaryFolder folder;
    folder.writeFile(test.file, std::string(5000, 'x'));
    ASSERT_EQ(::chmod((folder / test.locked).c_str(), 0), 0);
    const sorvik::testing::OpenToNobody open(folder.path());

    std::vector<std::string> arguments = test.options;
    arguments.push_back(folder.path().string());
    const ToolRun run = runTool(test.tool, arguments, std::nullopt, root);
    ::chmod((folder / test.locked).c_str(), 0755);

    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string(test.tool) + ": " + (folder / test.locked).string() + ": " +
                              std::strerror(EACCES) + "\n"),
              std::string::npos)
        << run.errors;
  }
}

}  // namespace
