#include "VornKit/Platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Runs the probe (a program of its own, with glibc's allocator) and reads
// its facts.
std::map<std::string, std::string> runProbe(std::vector<std::string> arguments) {
  vorn::ChildProcess probe({VORN_TEST_ARENA_PROBE, std::move(arguments), std::nullopt, std::nullopt, std::nullopt});
  EXPECT_TRUE(probe.launch());
  std::string output;
  EXPECT_EQ(probe.runToExit([&](vorn::ChildProcess::Stream stream, std::string_view bytes) {
    if (stream == vorn::ChildProcess::Stream::standardOutput) {
      output.append(bytes);
    }
  }), 0);
  std::map<std::string, std::string> facts;
  for (size_t start = 0; start < output.size();) {
    const size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      facts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    start = end + 1;
  }
  return facts;
}

TEST(WindowHeapArenaTest, NoThreadStartedAfterTheReservationSharesTheWindowThreadsArena) {
  // Two arenas for 32 threads alive at once: glibc hands the main thread's
  // to every other one that asks. Once it is reserved, none keeps it, be it
  // started by the standard library or by pthread_create, and the main
  // thread stays on it.
  const std::map<std::string, std::string> unreserved = runProbe({});
  const std::map<std::string, std::string> reserved = runProbe({"--reserve"});
  ASSERT_EQ(unreserved.at("main-before"), "yes") << "the probe cannot tell the arenas apart";
  EXPECT_EQ(unreserved.at("threads"), "32");
  EXPECT_NE(unreserved.at("shared"), "0") << "the probe's threads never drew the main arena";

  EXPECT_EQ(reserved.at("main-before"), "yes");
  EXPECT_EQ(reserved.at("threads"), "32");
  EXPECT_EQ(reserved.at("shared"), "0");
  EXPECT_EQ(reserved.at("main-after"), "yes");
}

}  // namespace
