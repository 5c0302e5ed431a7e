/*
 * Checks evictCloudFile by letting it run small shell scripts in place of the real tool. The
 * scripts live in a temporary folder and record their arguments or fail on purpose, so the tests
 * see both what was passed to the tool and how its output, exit code and error text come back.
 */
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"

#include "SorvikCore/SystemJunk/JunkFixtures.h"
#include "support/FileFixtures.h"

#include "VornKit/System/VornProcessError.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;
using vorn::VornProcessError;

// The script always lands at bin/brctl, so a second call in the same folder replaces the first
// script. The mode change is needed for it to be run at all.
std::string script(const JunkHome& folder, const std::string& body) {
  const std::string path = folder.text("bin/brctl", "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(CloudEvictionTest, WithoutTheCloudToolNothingRunsAndTheToolIsNamed) {
  JunkHome folder;
  // The first path expects a machine on which that tool is not installed.
  for (const std::string& tool : {std::string("/usr/bin/brctl"), folder.path("bin/brctl")}) {
    try {
      SystemJunkScanner::evictCloudFile("/home/u/doc.pages", tool);
      ADD_FAILURE() << "no error for " << tool;
    } catch (const VornProcessError& error) {
      EXPECT_EQ(error.kind(), VornProcessError::Kind::binaryNotFound);
      EXPECT_EQ(error.toolName(), "brctl");
    }
  }
  // Present but not executable.
  folder.text("bin/brctl", "#!/bin/sh\n");
  EXPECT_THROW(SystemJunkScanner::evictCloudFile("/x", folder.path("bin/brctl")), VornProcessError);
}

TEST(CloudEvictionTest, RunsTheToolWithTheStandardisedPathAndReportsItsFailure) {
  JunkHome folder;
  const std::string arguments = folder.path("arguments");
  // The script writes one argument per line to a file and prints to its standard output
  // separately, so the two can be checked apart.
  const std::string tool = script(folder, "printf '%s\\n' \"$@\" > '" + arguments + "'\necho evicted\n");
  EXPECT_EQ(SystemJunkScanner::evictCloudFile("/home/u/Docs/../doc.pages", tool), "evicted\n");
  // Exactly two arguments arrive, and "Docs/.." has been folded away before the tool sees the
  // path.
  EXPECT_EQ(sorvik::testing::contentsOf(arguments), "evict\n/home/u/doc.pages\n");

  const std::string failing = script(folder, "echo 'not in the cloud' >&2\nexit 1\n");
  try {
    SystemJunkScanner::evictCloudFile("/home/u/doc.pages", failing);
    ADD_FAILURE() << "no error";
  } catch (const VornProcessError& error) {
    EXPECT_EQ(error.kind(), VornProcessError::Kind::nonZeroExit);
    EXPECT_EQ(error.exitCode(), 1);
    EXPECT_EQ(error.errorOutput(), "not in the cloud\n");
  }
}

}  // namespace
}  // namespace sorvik
