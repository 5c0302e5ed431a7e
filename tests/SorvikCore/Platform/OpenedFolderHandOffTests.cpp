#include "SorvikCore/Platform/OpenedFolderHandOff.h"
#include "VornKit/Platform/ApplicationFolders.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace sorvik {
namespace {

// The stand-in folder is the application's own: made private in the
// suite's runtime folder, holding the one link, and when it goes it takes only
// that link and itself; what the link led to, and anything another program
// put beside the link, stays.
TEST(PrivateLinkFolderTest, TakesOnlyItsOwnLinkAndItselfAway) {
  const testing::TemporaryFolder root;
  const std::filesystem::path runtime = root.makeFolder("runtime");
  const testing::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.string());
  const std::filesystem::path target = root.makeFolder("cache");
  root.writeFile("cache/kept", "the user's cache");

  std::error_code error;
  std::optional<PrivateLinkFolder> folder = PrivateLinkFolder::make("fontconfig", target.string(), error);
  ASSERT_TRUE(folder) << error.message();
  const std::filesystem::path made = folder->path();
  EXPECT_EQ(made.parent_path(), vorn::ownFolderPath(vorn::OwnFolder::runtime));
  EXPECT_EQ(made.parent_path().parent_path(), runtime);
  struct stat info {};
  ASSERT_EQ(::lstat(made.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);
  EXPECT_EQ(std::filesystem::read_symlink(made / "fontconfig"), target);

  folder.reset();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(made)));
  EXPECT_TRUE(std::filesystem::exists(target / "kept"));

  // Something else put beside the link keeps the folder, and itself.
  std::optional<PrivateLinkFolder> again = PrivateLinkFolder::make("fontconfig", target.string(), error);
  ASSERT_TRUE(again) << error.message();
  const std::filesystem::path second = again->path();
  std::ofstream(second / "other") << "not the folder's own";
  again.reset();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(second / "fontconfig")));
  EXPECT_TRUE(std::filesystem::exists(second / "other"));
  EXPECT_TRUE(std::filesystem::exists(target / "kept"));
}

}  // namespace
}  // namespace sorvik
