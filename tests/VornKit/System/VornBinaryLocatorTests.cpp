/*
 * Checks in which order folders are searched for a tool name and which files count as a tool. The
 * tests build small scripts in a temporary folder, then compare the located path with the one
 * expected. PATH and the current folder belong to the whole process, so the tests that change them
 * do so for a limited stretch.
 */
#include "VornKit/System/VornBinaryLocator.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// The given permissions replace the file's mode. The default, owner_all, includes the execute bit
// that makes the file usable as a tool.
std::filesystem::path makeTool(const TemporaryFolder& folder, const std::string& relative,
                               std::filesystem::perms permissions = std::filesystem::perms::owner_all) {
  const auto file = folder.writeFile(relative, "#!/bin/sh\n");
  std::filesystem::permissions(file, permissions);
  return file;
}

TEST(VornBinaryLocatorTest, SearchesBundleExtraStandardThenPathInOrder) {
  TemporaryFolder folder;
  const auto extra = makeTool(folder, "extra/sh");
  // An extra folder wins over /bin and /usr/bin.
  EXPECT_EQ(VornBinaryLocator::locate("sh", VornBundle{}, {folder / "extra"}), extra);

  VornBundle bundle;
  bundle.resourcesDirectory = folder / "Resources";
  const auto plain = makeTool(folder, "Resources/sh");
  EXPECT_EQ(VornBinaryLocator::locate("sh", bundle, {folder / "extra"}), plain);
  // Resources/sh still exists, so this result shows that the bin subfolder comes first.
  const auto inBin = makeTool(folder, "Resources/bin/sh");
  EXPECT_EQ(VornBinaryLocator::locate("sh", bundle, {folder / "extra"}), inBin);

  // A tool only in a PATH entry is found after the standard folders.
  const auto onPath = makeTool(folder, "path/sorvik-only-on-path");
  // The value has the form "<folder>/nothing::<folder>/path": a folder that does not exist and an
  // empty entry must both be passed over.
  ScopedEnvironment path("PATH", (folder / "nothing").string() + "::" + (folder / "path").string());
  EXPECT_EQ(VornBinaryLocator::locate("sorvik-only-on-path", VornBundle{}), onPath);
  EXPECT_EQ(VornBinaryLocator::locate("sh", VornBundle{}), "/usr/bin/sh");
}

TEST(VornBinaryLocatorTest, IgnoresRelativeAndEmptyPathEntries) {
  TemporaryFolder folder;
  makeTool(folder, "relative/sorvik-relative-tool");
  const auto previous = std::filesystem::current_path();
  // Relative entries resolve against the current folder. Without this change the tool would be out
  // of reach anyway and the test would prove nothing.
  std::filesystem::current_path(folder.path());
  {
    ScopedEnvironment path("PATH", "relative::.:relative/");
    EXPECT_EQ(VornBinaryLocator::locate("sorvik-relative-tool", VornBundle{}), std::nullopt);
    makeTool(folder, "sorvik-relative-tool");  // in the current folder, named by "" and "."
    EXPECT_EQ(VornBinaryLocator::locate("sorvik-relative-tool", VornBundle{}), std::nullopt);
  }
  // A failed EXPECT does not end the test, so this line still runs and later tests get their old
  // folder back.
  std::filesystem::current_path(previous);
}

TEST(VornBinaryLocatorTest, AcceptsOnlyRegularExecutableFiles) {
  TemporaryFolder folder;
  makeTool(folder, "first/tool", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  folder.makeFolder("second/tool");
  // A folder can carry the execute bit too, so checking permissions alone would accept it.
  std::filesystem::permissions(folder / "second/tool", std::filesystem::perms::owner_all);
  const auto usable = makeTool(folder, "third/tool");
  const std::vector<std::filesystem::path> folders{folder / "first", folder / "second", folder / "third"};
  ScopedEnvironment path("PATH", "/nonexistent");
  EXPECT_EQ(VornBinaryLocator::locate("tool", VornBundle{}, folders), usable);
  EXPECT_EQ(VornBinaryLocator::locate("tool", VornBundle{}, {folder / "first"}), std::nullopt);
  // A name is a name: no path can be slipped in.
  EXPECT_EQ(VornBinaryLocator::locate("third/tool", VornBundle{}, {folder.path()}), std::nullopt);
  // Joining an empty name to a folder yields the folder itself, which must not be returned.
  EXPECT_EQ(VornBinaryLocator::locate("", VornBundle{}, {folder / "third"}), std::nullopt);
}

}  // namespace
}  // namespace vorn
