#include "VornKit/System/SuitePublisherLiveness.h"

#include "VornKit/System/VornSuiteTelemetryBus.h"

#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace vorn {
namespace {

using namespace std::chrono;

// A child that waits to be killed, as another user when asked.
pid_t startChild(std::optional<uid_t> user = std::nullopt) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0)) {
      ::_exit(3);
    }
    while (true) {
      ::pause();
    }
  }
  return child;
}

void endChild(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(SuitePublisherLivenessTest, ARecordCountsWhileItsPublisherRuns) {
  const pid_t child = startChild();
  ASSERT_GT(child, 0);
  const auto now = system_clock::now();
  EXPECT_TRUE(suitePublisher::isFresh(now, child, now, 20));
  EXPECT_TRUE(VornSuiteTelemetryBus::isPIDAlive(child));

  // Exited but not yet reaped: gone all the same.
  ::kill(child, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(suitePublisher::isFresh(now, child, now, 20));
  EXPECT_FALSE(VornSuiteTelemetryBus::isPIDAlive(child));

  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(suitePublisher::isFresh(now, child, now, 20));
  EXPECT_FALSE(VornSuiteTelemetryBus::isPIDAlive(child));
}

TEST(SuitePublisherLivenessTest, AnotherUsersPublisherCounts) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "starting a process as another user needs root";
  }
  const pid_t child = startChild(sorvik::testing::nobodyUser);
  ASSERT_GT(child, 0);
  const auto now = system_clock::now();
  const bool fresh = suitePublisher::isFresh(now, child, now, 20);
  endChild(child);
  EXPECT_TRUE(fresh);
}

TEST(SuitePublisherLivenessTest, AgeAndProcessIdRules) {
  const auto now = floor<seconds>(system_clock::now());
  // The first process has run since before any of these records were written.
  const int32_t longRunning = 1;
  struct Case {
    const char* name;
    Date timestamp;
    int32_t pid;
    double maxAge;
    bool fresh;
  };
  const Case cases[] = {
      {"now", now, longRunning, 20, true},
      {"30 s old", now - 30s, longRunning, 20, false},
      {"30 s ahead", now + 30s, longRunning, 20, false},
      {"30 s ahead, 18 s allowed", now + 30s, longRunning, 18, false},
      {"exactly at the limit", now - 20s, longRunning, 20, true},
      {"process 0", now, 0, 20, false},
      {"negative process", now, -1, 20, false},
      {"no age allowed at all", now - 1s, longRunning, 0, false},
      {"an age that is not a number", now, longRunning, std::nan(""), false},
      {"dates far apart", Date::min(), longRunning, 1e300, false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(suitePublisher::isFresh(testCase.timestamp, testCase.pid, now, testCase.maxAge), testCase.fresh)
        << testCase.name;
  }
}

// Process ids are reused: a record written before its process id's present
// owner started cannot be that owner's, however long the reader waits.
TEST(SuitePublisherLivenessTest, AProcessStartedAfterTheRecordDidNotWriteIt) {
  const pid_t child = startChild();
  ASSERT_GT(child, 0);
  const auto started = suitePublisher::processStartTime(child);
  const auto now = system_clock::now();
  const bool olderRecord = suitePublisher::isFresh(now - hours(1), child, now, 7200);
  const bool newerRecord = suitePublisher::isFresh(now, child, now, 7200);
  endChild(child);
  ASSERT_TRUE(started);
  EXPECT_LT(std::abs(timeIntervalSince1970(*started) - timeIntervalSince1970(now)), 60);
  EXPECT_FALSE(olderRecord);
  EXPECT_TRUE(newerRecord);
}

// The system's boot time in seconds since 1970 moves when the clock is set
// (it is the clock's time less the time since boot): a start time is taken
// with the boot time of the moment it is asked for, never one read earlier.
// A child of its own mount namespace shows it a /proc/stat whose boot time
// lies an hour later; the host's is never touched.
TEST(SuitePublisherLivenessTest, StartTimesFollowTheBootTimeOfTheMoment) {
  sorvik::testing::TemporaryFolder folder;
  const pid_t child = ::fork();
  if (child == 0) {
    // 77: the namespace cannot be made here; 1: the start time did not move.
    const auto before = suitePublisher::processStartTime(::getpid());
    std::string stat = sorvik::testing::contentsOf("/proc/stat");
    const size_t at = stat.find("\nbtime ");
    if (!before || at == std::string::npos) {
      ::_exit(2);
    }
    const size_t end = stat.find('\n', at + 1);
    const long long boot = std::atoll(stat.c_str() + at + 7);
    stat.replace(at, end - at, "\nbtime " + std::to_string(boot + 3600));
    const auto moved = folder.writeFile("stat", stat);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(moved.c_str(), "/proc/stat", nullptr, MS_BIND, nullptr) != 0) {
      ::_exit(77);
    }
    const auto after = suitePublisher::processStartTime(::getpid());
    const double shift = after ? timeIntervalSince1970(*after) - timeIntervalSince1970(*before) : 0;
    ::_exit(shift > 3599 && shift < 3601 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "no mount namespace of its own for the child (needs root)";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vorn
