/*
 * Marks go to a temporary file and are read back to check the line format, the clock and the
 * behaviour under threads. The order matters: one mark before turning on, then one with a known
 * time and 1600 from workers while on, and one after turning off; only then is the file read.
 * Stray, torn or lost lines show up when the lines are parsed and counted.
 */
#include "VornKit/Utilities/TimelineMarks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

std::string contents(std::FILE* file) {
  // The stream was last written to, and C asks for a repositioning call before the same stream is
  // read.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, read);
  }
  return text;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> parts;
  std::istringstream stream(line);
  for (std::string part; std::getline(stream, part, '\t');) {
    parts.push_back(part);
  }
  return parts;
}

TEST(TimelineMarksTest, WhileOnEachMarkIsOneWholeLineOnTheMonotonicClockAndNothingOtherwise) {
  std::FILE* output = std::tmpfile();
  ASSERT_NE(output, nullptr);
  timelineMarks::mark("before");
  ASSERT_FALSE(timelineMarks::areOn());

  timelineMarks::turnOn("tool: mark", output);
  EXPECT_TRUE(timelineMarks::areOn());
  // With a fixed time point the first line can be compared exactly: 1,234,567 microseconds since
  // the clock's epoch print as 1234567.
  const auto at = std::chrono::steady_clock::time_point(std::chrono::microseconds(1'234'567));
  timelineMarks::mark("scan walked", at);
  // Marks from many threads at once: every line whole, none lost.
  constexpr int threads = 8;
  constexpr int marksEach = 200;
  std::vector<std::thread> workers;
  for (int thread = 0; thread < threads; ++thread) {
    workers.emplace_back([thread] {
      for (int index = 0; index < marksEach; ++index) {
        timelineMarks::mark("worker " + std::to_string(thread) + " mark " + std::to_string(index));
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  timelineMarks::turnOff();
  timelineMarks::mark("after");
  EXPECT_FALSE(timelineMarks::areOn());

  std::istringstream lines(contents(output));
  std::fclose(output);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "tool: mark\t1234567\tscan walked");
  // Lines of different threads may interleave, but a thread's own indexes must run 0, 1, 2 and so
  // on; operator[] starts a new thread at 0.
  std::map<int, int> nextOf;
  int count = 0;
  // Read after the workers have ended, so no mark can carry a later time.
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  while (std::getline(lines, line)) {
    const std::vector<std::string> parts = fields(line);
    ASSERT_EQ(parts.size(), 3u) << line;
    EXPECT_EQ(parts[0], "tool: mark");
    const long long micros = std::stoll(parts[1]);
    EXPECT_GT(micros, 0);
    EXPECT_LE(micros, now);
    int thread = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(parts[2].c_str(), "worker %d mark %d", &thread, &index), 2) << line;
    // A thread's marks keep their order.
    EXPECT_EQ(index, nextOf[thread]++) << line;
    ++count;
  }
  EXPECT_EQ(count, threads * marksEach);
}

}  // namespace
}  // namespace vorn
