#include "VornKit/System/SuitePublisherLiveness.h"

#include "VornKit/System/VornSuiteTelemetryBus.h"

#include "support/ActingAsNobody.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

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

}  // namespace
}  // namespace vorn
