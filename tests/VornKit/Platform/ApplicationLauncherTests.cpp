#include "VornKit/Platform/ApplicationLauncher.h"
#include "support/TemporaryFolder.h"
#include "support/WorkingFolderScope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::WorkingFolderScope;

// Waits up to ten seconds for a file a started program writes.
std::string awaitFile(const std::filesystem::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream stream(file);
  return {std::istreambuf_iterator<char>(stream), {}};
}

// A program that writes its arguments, one a line, to "arguments" beside
// itself once it ran.
std::filesystem::path recordingProgram(const TemporaryFolder& folder, const std::string& name) {
  const auto script = folder.writeFile("bin/" + name,
                                       "#!/bin/sh\n"
                                       "here=${0%/*}\n"
                                       "printf '%s\\n' \"$@\" > \"$here/arguments.part\"\n"
                                       "/bin/mv \"$here/arguments.part\" \"$here/arguments\"\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

TEST(ApplicationLauncherTest, StartsWhatADesktopEntryDescribes) {
  TemporaryFolder folder;
  const auto program = recordingProgram(folder, "updater");
  const auto entry = folder.writeFile("varnol.desktop", "[Desktop Entry]\nType=Application\nName=Varnol\nExec=" +
                                                            program.string() + " --check %U\n");
  const auto launcher = ApplicationLauncher::desktop();
  ASSERT_TRUE(launcher->openDesktopEntry(entry));
  EXPECT_EQ(awaitFile(program.parent_path() / "arguments"), "--check\n");
}

TEST(ApplicationLauncherTest, RefusesMissingHiddenAndBrokenEntries) {
  TemporaryFolder folder;
  const auto program = recordingProgram(folder, "updater");
  const auto launcher = ApplicationLauncher::desktop();
  EXPECT_FALSE(launcher->openDesktopEntry(folder.path() / "missing.desktop"));
  EXPECT_FALSE(launcher->openDesktopEntry(
      folder.writeFile("hidden.desktop", "[Desktop Entry]\nType=Application\nName=H\nHidden=true\nExec=" +
                                             program.string() + "\n")));
  EXPECT_FALSE(launcher->openDesktopEntry(folder.writeFile("broken.desktop", "not a desktop entry\n")));
  EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "arguments"));
}

// The settings panel's name reaches the settings program as one argument;
// without the program nothing starts.
TEST(ApplicationLauncherTest, OpensASettingsPanelOnlyWithTheSettingsProgram) {
  TemporaryFolder folder;
  const auto program = recordingProgram(folder, "gnome-control-center");
  const auto launcher = ApplicationLauncher::desktop();
  {
    ScopedEnvironment path("PATH", (folder.path() / "empty").string());
    EXPECT_FALSE(launcher->hasSettingsApplication());
    EXPECT_FALSE(launcher->openSettingsPanel("camera"));
  }
  ScopedEnvironment path("PATH", program.parent_path().string());
  EXPECT_TRUE(launcher->hasSettingsApplication());
  ASSERT_TRUE(launcher->openSettingsPanel("universal-access"));
  EXPECT_EQ(awaitFile(program.parent_path() / "arguments"), "universal-access\n");
}

// An empty or relative PATH entry would name the current folder: a settings
// program placed there is neither offered nor started, nor is one a
// relative entry leads to; only absolute entries are searched.
TEST(ApplicationLauncherTest, LooksForTheSettingsProgramOnlyInAbsolutePathEntries) {
  TemporaryFolder folder;
  const auto here = recordingProgram(folder, "gnome-control-center");
  const WorkingFolderScope current(here.parent_path());
  const auto launcher = ApplicationLauncher::desktop();
  for (const std::string& path : std::vector<std::string>{"", ":", (folder.path() / "empty").string() + ":", ".", "bin"}) {
    const WorkingFolderScope inner(path == "bin" ? folder.path() : here.parent_path());
    ScopedEnvironment variable("PATH", path);
    EXPECT_FALSE(launcher->hasSettingsApplication()) << "PATH=" << path;
    EXPECT_FALSE(launcher->openSettingsPanel("camera")) << "PATH=" << path;
  }
  EXPECT_FALSE(std::filesystem::exists(here.parent_path() / "arguments"));
}

// The same for an entry that names its program bare: it is started only
// when an absolute PATH entry holds it, never from the current folder; and
// so for the program behind env, past env's options and variables. An env
// whose program cannot be told from the entry starts nothing.
TEST(ApplicationLauncherTest, AnEntrysBareProgramIsLookedForOnlyInAbsolutePathEntries) {
  TemporaryFolder folder;
  const auto here = recordingProgram(folder, "sorvik-test-updater");
  const auto entry = folder.writeFile("updater.desktop",
                                      "[Desktop Entry]\nType=Application\nName=Updater\nExec=sorvik-test-updater --check\n");
  std::vector<std::filesystem::path> behindEnv;
  for (const std::string exec : {"env LANG=C sorvik-test-updater --check", "env -u LANG sorvik-test-updater --check",
                                  "/usr/bin/env --chdir=/ -i sorvik-test-updater",
                                  "env -S 'A=1 sorvik-test-updater --check'", "env --no-such-option sorvik-test-updater"}) {
    behindEnv.push_back(folder.writeFile("env" + std::to_string(behindEnv.size()) + ".desktop",
                                         "[Desktop Entry]\nType=Application\nName=Updater\nExec=" + exec + "\n"));
  }
  const WorkingFolderScope current(here.parent_path());
  const auto launcher = ApplicationLauncher::desktop();
  for (const std::string& path : std::vector<std::string>{":", "/nonexistent::/usr/bin", "."}) {
    ScopedEnvironment variable("PATH", path);
    EXPECT_FALSE(launcher->openDesktopEntry(entry)) << "PATH=" << path;
  }
  ScopedEnvironment withEnv("PATH", "/usr/bin:/bin:");
  for (const std::filesystem::path& entryBehindEnv : behindEnv) {
    EXPECT_FALSE(launcher->openDesktopEntry(entryBehindEnv)) << entryBehindEnv.filename();
  }
  EXPECT_FALSE(std::filesystem::exists(here.parent_path() / "arguments"));
  ScopedEnvironment variable("PATH", here.parent_path().string() + ":/usr/bin:/bin");
  ASSERT_TRUE(launcher->openDesktopEntry(entry));
  EXPECT_EQ(awaitFile(here.parent_path() / "arguments"), "--check\n");
}

}  // namespace
}  // namespace vorn
