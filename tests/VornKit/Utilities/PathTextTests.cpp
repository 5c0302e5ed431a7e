/*
 * Path functions are held to exact results as plain text: cleaning up a path, asking whether one
 * path lies under another, and joining or splitting components. The home folder is passed in as an
 * argument, so the tilde cases give the same answer for any user. Nothing is created on disk.
 */
#include "VornKit/Utilities/PathText.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(PathTextTest, StandardizedPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/", "/a/b"},
      {"/a//b///c", "/a/b/c"},
      {"/a/./b/.", "/a/b"},
      {"/a/b/../c", "/a/c"},
      {"/Volumes/Disk/Projects/../Music/", "/Volumes/Disk/Music"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"/", "/"},
      {"//", "/"},
      {"~", "/home/ada"},
      {"~/", "/home/ada"},
      {"~/Downloads/../Music", "/home/ada/Music"},
      {"~ada/x", "~ada/x"},  // only the current user's tilde is expanded
      {"a/../../b", "../b"},
      {"./a", "a"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(standardizedPath(input, "/home/ada"), expected) << input;
  }
}

// The name is not valid UTF-8 (byte E9 with no continuation, then FF and FE), yet only the
// trailing slash may go.
TEST(PathTextTest, StandardizedPathKeepsRawBytes) {
  const std::string name = "/tmp/caf\xE9/\xFF\xFE";
  EXPECT_EQ(standardizedPath(name + "/", "/home/ada"), name);
}

TEST(PathTextTest, LiesUnderByWholeComponents) {
  EXPECT_TRUE(pathLiesUnder("/a/b", "/a/b"));
  EXPECT_TRUE(pathLiesUnder("/a/b/c", "/a/b"));
  // The text does begin with /a/b, so a bare prefix test would accept it.
  EXPECT_FALSE(pathLiesUnder("/a/bc", "/a/b"));
  EXPECT_FALSE(pathLiesUnder("/a", "/a/b"));
  EXPECT_TRUE(pathLiesUnder("/anything", "/"));
  EXPECT_TRUE(pathLiesUnder("/", "/"));
  EXPECT_FALSE(pathLiesUnder("relative", "/"));
}

TEST(PathTextTest, Components) {
  EXPECT_EQ(appendingPathComponent("/", "etc"), "/etc");
  EXPECT_EQ(appendingPathComponent("/usr", "lib"), "/usr/lib");
  EXPECT_EQ(lastPathComponent("/a/b/c"), "c");
  EXPECT_EQ(lastPathComponent("/a/b/"), "b");
  EXPECT_EQ(lastPathComponent("/"), "/");
  EXPECT_EQ(deletingLastPathComponent("/a/b/c"), "/a/b");
  EXPECT_EQ(deletingLastPathComponent("/a"), "/");
  EXPECT_EQ(deletingLastPathComponent("a"), "");
}

}  // namespace
}  // namespace vorn
