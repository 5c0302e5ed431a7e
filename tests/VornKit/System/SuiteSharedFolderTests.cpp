#include "VornKit/System/SuiteSharedFolder.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace vorn
