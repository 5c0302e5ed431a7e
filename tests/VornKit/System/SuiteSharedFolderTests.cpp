#include "VornKit/System/SuiteSharedFolder.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono;
using sorvik::testing::TemporaryFolder;

// A file just written is on its way to a reader: a writer waits for it to
// be taken; a file left long ago is not waited for.
TEST(SuiteSharedFolderTest, AWriterWaitsOnlyForAFileJustWritten) {
  TemporaryFolder folder;
  const SuiteSharedFolder shared(folder / "Commands");
  EXPECT_TRUE(shared.awaitTaken("box.json", 50ms, 10s));  // nothing there, no folder even

  ASSERT_TRUE(shared.write("box.json", "first"));
  EXPECT_FALSE(shared.awaitTaken("box.json", 60s, 30ms));  // nobody takes it

  std::thread reader([&] {
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(shared.take("box.json").contents, "first");
  });
  EXPECT_TRUE(shared.awaitTaken("box.json", 60s, 60s));
  reader.join();

  // An old file is nobody's next read.
  ASSERT_TRUE(shared.write("box.json", "old"));
  const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "Commands/box.json").c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(shared.awaitTaken("box.json", 60s, 60s));
}

// A writer or a taker killed on the way leaves its file under a hidden name
// of its own; the next write (or take) of the same name removes it, unless
// a live one holds it.
TEST(SuiteSharedFolderTest, WhatAKilledWriterOrTakerLeftIsRemoved) {
  TemporaryFolder folder;
  const SuiteSharedFolder shared(folder / "Commands");
  ASSERT_TRUE(shared.write("box.json", "first"));
  const auto make = [&](const std::string& name) {
    return ::open((folder / "Commands" / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  };
  ::close(make(".box.json.tmp-abcdefghijkl"));
  ::close(make(".box.json.taken-abcdefghijkl"));
  const int live = make(".box.json.tmp-mnopqrstuvwx");
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  const auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Commands")) {
      found.insert(entry.path().filename().string());
    }
    return found;
  };

  ASSERT_TRUE(shared.write("box.json", "second"));
  EXPECT_EQ(names(), (std::set<std::string>{"box.json", ".box.json.taken-abcdefghijkl", ".box.json.tmp-mnopqrstuvwx"}));
  EXPECT_EQ(shared.take("box.json").contents, "second");
  EXPECT_EQ(names(), (std::set<std::string>{".box.json.tmp-mnopqrstuvwx"}));
  ::close(live);
}

}  // namespace
}  // namespace vorn
