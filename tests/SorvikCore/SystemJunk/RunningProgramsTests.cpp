/*
 * Checks how the set of running program identifiers is gathered from process folders. A made-up
 * process tree supplies short names, executable links, command lines and control groups, and the
 * test looks for both plain names and the application identifiers they stand for. A second test
 * reads the real system.
 */
#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Utilities/UnicodeText.h"

#include "SorvikCore/SystemJunk/JunkFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;

// A stand-in for /proc: numbered folders with the files the kernel offers.
TEST(RunningProgramsTest, NamesAndAliasesOfTheUsersProcesses) {
  JunkHome proc;
  proc.text("100/comm", "code\n");
  proc.link("100/exe", "/usr/share/code/code");
  // The length counts the embedded zeros: 20 + 1 + 14 + 1 = 36. Without it the text would end at
  // the first zero.
  proc.text("100/cmdline", std::string("/usr/share/code/code\0--unity-launch\0", 36));
  proc.text("200/comm", "chrome\n");
  // Here the arguments follow after spaces instead of zeros. Taking the last path component of the
  // whole text would wrongly give "Renderer".
  proc.text("200/cmdline", std::string("/opt/google/chrome/chrome --type=renderer --dir=/x/Renderer\0", 60));
  // The kernel cuts this name to 15 characters, so the full one has to come from the executable
  // link, less its " (deleted)" ending.
  proc.text("300/comm", "telegram-deskto\n");
  proc.link("300/exe", "/usr/bin/telegram-desktop (deleted)");
  proc.text("self/comm", "ignored\n");
  proc.text("400/comm", "Spotify\n");
  proc.text("500/comm", "viewer\n");
  // The application's own name holds a hyphen, so only the part after the last hyphen, the number,
  // may be dropped.
  proc.text("500/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                          "app-flatpak-org.Example.Image-Viewer-41234.scope\n");
  proc.text("600/comm", "shell\n");
  proc.text("600/cgroup", "0::/user.slice/app-flatpak-broken.scope\n");
  struct stat info {};
  // The same user created all the folders, so the owner of one serves for the whole tree.
  ASSERT_EQ(::lstat(proc.path("100").c_str(), &info), 0);

  const std::set<std::string> running = RunningPrograms::runningIdentifiers(proc.home(), info.st_uid);
  for (const char* expected : {"code", "com.microsoft.vscode", "chrome", "com.google.chrome", "telegram-deskto",
                               "telegram-desktop", "ru.keepcoder.telegram", "spotify", "com.spotify.client",
                               "org.example.image-viewer"}) {
    EXPECT_TRUE(running.contains(expected)) << expected;
  }
  for (const char* unexpected : {"ignored", "Renderer", "renderer", "Spotify", "telegram-desktop (deleted)", "broken",
                                 "org.example.image-viewer-41234"}) {
    EXPECT_FALSE(running.contains(unexpected)) << unexpected;
  }
  // Another user's processes do not count.
  EXPECT_TRUE(RunningPrograms::runningIdentifiers(proc.home(), info.st_uid + 1).empty());
  // A process folder that cannot be found gives an empty set, not an error.
  EXPECT_TRUE(RunningPrograms::runningIdentifiers(proc.path("missing"), info.st_uid).empty());
}

TEST(RunningProgramsTest, TheTestProcessItselfIsRunning) {
  const std::set<std::string> running = SystemJunkScanner::currentRunningBundleIDs();
  // Depends on the test program's name; renaming the executable breaks this check.
  EXPECT_TRUE(running.contains("sorvikcoretests")) << running.size();
  for (const std::string& identifier : running) {
    // The collectors compare identifiers as given, so the set must be lower-case throughout.
    EXPECT_EQ(identifier, vorn::unicode::lowercased(identifier));
  }
}

}  // namespace
}  // namespace sorvik
