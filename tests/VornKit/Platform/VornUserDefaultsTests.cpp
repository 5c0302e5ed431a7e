#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/Utilities/FileText.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

TEST(VornUserDefaultsTest, StoresTypedValuesAcrossInstances) {
  TemporaryFolder folder;
  const auto file = folder / "Velmora/Sorvik/settings.json";
  {
    VornUserDefaults defaults(file);
    EXPECT_FALSE(defaults.set("com.velmora.preferredLanguage", "de"));
    EXPECT_FALSE(defaults.set("com.velmora.sorvik.trashGuardEnabled", false));
    EXPECT_FALSE(defaults.set("com.velmora.sorvik.lowDiskThresholdGB", 20));
  }
  VornUserDefaults reopened(file);
  EXPECT_EQ(reopened.string("com.velmora.preferredLanguage"), "de");
  EXPECT_EQ(reopened.boolean("com.velmora.sorvik.trashGuardEnabled"), false);
  EXPECT_EQ(reopened.number("com.velmora.sorvik.lowDiskThresholdGB"), 20.0);
  // A value of another type reads as absent.
  EXPECT_EQ(reopened.string("com.velmora.sorvik.lowDiskThresholdGB"), std::nullopt);
  EXPECT_FALSE(reopened.remove("com.velmora.preferredLanguage"));
  EXPECT_EQ(VornUserDefaults(file).value("com.velmora.preferredLanguage"), std::nullopt);
}

TEST(VornUserDefaultsTest, DamagedFileIsMovedAsideNotOverwritten) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("settings.json", "{\"com.velmora.preferredLanguage\": ");
  VornUserDefaults defaults(file);
  EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), std::nullopt);
  const auto movedTo = defaults.damagedFileMovedTo();
  ASSERT_TRUE(movedTo);
  std::error_code error;
  EXPECT_EQ(readWholeFile(*movedTo, error), "{\"com.velmora.preferredLanguage\": ");
  EXPECT_FALSE(defaults.set("com.velmora.preferredLanguage", "tr"));
  EXPECT_EQ(VornUserDefaults(file).string("com.velmora.preferredLanguage"), "tr");
}

TEST(VornUserDefaultsTest, WriteFailureIsReported) {
  TemporaryFolder folder;
  folder.writeFile("not-a-folder", "");
  VornUserDefaults defaults(folder / "not-a-folder/settings.json");
  EXPECT_TRUE(defaults.set("key", 1));
  EXPECT_EQ(defaults.number("key"), 1.0);  // still applies for this run
}

}  // namespace
}  // namespace vorn
