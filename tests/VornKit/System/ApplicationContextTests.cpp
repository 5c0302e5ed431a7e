#include "VornKit/System/ApplicationContext.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

// Programs are taken from the resources folder: one that another user can
// change (or made) is not trusted.
TEST(ApplicationContextTest, OnlyFoldersThatOnlyRootOrTheUserCanChangeAreTrusted) {
  TemporaryFolder folder;
  const auto own = folder.makeFolder("unpacked/share/sorvik");
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  EXPECT_TRUE(onlyRootOrUserCanChange(own));
  EXPECT_FALSE(onlyRootOrUserCanChange(folder / "missing"));

  const auto groupWritable = folder.makeFolder("group/share/sorvik");
  ASSERT_EQ(::chmod(groupWritable.c_str(), 0775), 0);
  EXPECT_FALSE(onlyRootOrUserCanChange(groupWritable));

  // A shared folder above: without the sticky bit anyone can replace what
  // lies in it; with it (as /tmp) nobody can replace what is not theirs.
  const auto shared = folder.makeFolder("shared");
  const auto below = folder.makeFolder("shared/share/sorvik");
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  EXPECT_FALSE(onlyRootOrUserCanChange(below));
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  EXPECT_TRUE(onlyRootOrUserCanChange(below));

  // A folder another user made in the shared one.
  if (::geteuid() == 0) {
    const auto planted = folder.makeFolder("shared/planted/sorvik");
    ASSERT_EQ(::chown((folder / "shared/planted").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(onlyRootOrUserCanChange(planted));
  }
}

}  // namespace
}  // namespace vorn
