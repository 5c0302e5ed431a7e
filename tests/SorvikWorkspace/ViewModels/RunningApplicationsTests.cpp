// The quit request on real processes this test starts (copies of sleep): it
// goes to the application's own processes only, each read again right
// before its signal. Every signal here reaches a child of this test; which
// processes may get one is asserted before any is sent.

#include "SorvikApp/ViewModels/RunningApplications.h"

#include "support/SleepingPrograms.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace sorvik {
namespace {

using testing::SleepingPrograms;
using testing::TemporaryFolder;

std::set<pid_t> numbersOf(const std::vector<RunningProcess>& processes) {
  std::set<pid_t> numbers;
  for (const RunningProcess& process : processes) {
    numbers.insert(process.pid());
  }
  return numbers;
}

// An AppImage called "python3-…": its quit reaches the program started from
// its image, not a "python3" script, and not the runtime serving the
// image's files while the program runs; once the program has ended, the
// runtime is what is left to quit.
TEST(RunningApplicationsTest, AQuitReachesTheApplicationsOwnProcessesOnly) {
  TemporaryFolder folder;
  SleepingPrograms programs(folder);
  const auto image = programs.install("Applications/python3-3.12.1-x86_64.AppImage");
  const auto inImage = programs.install("tmp/.mount_python3Xy12/usr/bin/python3");
  const pid_t runtime = programs.start(image);
  const pid_t application = programs.start(
      inImage, {"APPIMAGE=" + image.string(), "APPDIR=" + (folder / "tmp/.mount_python3Xy12").string()});
  const pid_t unrelated = programs.start(programs.install("scripts/python3"));
  const ApplicationProcessMatch match(image.string(), InstalledAppKind::appImage, "python3");
  const LinuxRunningApplications running;

  ASSERT_EQ(numbersOf(quitTargets(running.list(), match, ::getuid(), ::getpid())), std::set<pid_t>{application});
  // Asked for by number, a process that is not the application's is left
  // alone.
  EXPECT_FALSE(running.requestQuit(unrelated, match));
  EXPECT_TRUE(running.requestQuit(application, match));
  EXPECT_EQ(SleepingPrograms::awaitEndingSignal(application), SIGTERM);
  EXPECT_TRUE(SleepingPrograms::hasNotEnded(unrelated));
  EXPECT_TRUE(SleepingPrograms::hasNotEnded(runtime));
  // Ended, the program is the application's no longer.
  EXPECT_FALSE(running.requestQuit(application, match));

  ASSERT_EQ(numbersOf(quitTargets(running.list(), match, ::getuid(), ::getpid())), std::set<pid_t>{runtime});
  EXPECT_TRUE(running.requestQuit(runtime, match));
  EXPECT_EQ(SleepingPrograms::awaitEndingSignal(runtime), SIGTERM);
  EXPECT_TRUE(SleepingPrograms::hasNotEnded(unrelated));
}

}  // namespace
}  // namespace sorvik
