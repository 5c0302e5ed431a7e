#include "SorvikCore/Platform/ItemPlaces.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace sorvik {
namespace {

using sorvik::testing::inPrivateMountNamespace;
using sorvik::testing::MountedBind;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::TemporaryFolder;

std::string describe(const ItemPlaces& places) {
  std::string text = "exists " + std::to_string(places.itemExists) + ", reaches its folder " +
                     std::to_string(places.reachesItemFolder) + ":";
  for (const ItemPlaces::Place& place : places.places) {
    text += " [" + std::to_string(place.identity.device) + ":" + std::to_string(place.identity.inode) +
            (place.isMountRoot ? " mount root" : "") + (place.pastAMountRoot ? " past a mount root" : "") +
            (place.holdsItem ? " holds the item" : "") + "]";
  }
  return text;
}

// The places of the item `name` in `folder` learnt in one climb, and with
// the folder's own places learnt first (once per folder) and the entry's
// added: both ways must tell the same.
void expectSamePlacesBothWays(const std::filesystem::path& folder, const std::string& name) {
  SCOPED_TRACE(folder / name);
  const vorn::UniqueDescriptor opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(opened.get(), 0);
  const ItemPlaces climbed = ItemPlaces::of(opened.get(), name);
  const ItemPlaces folderFirst = ItemPlaces::ofEntry(ItemPlaces::ofFolder(opened.get()), opened.get(), name);
  ASSERT_FALSE(climbed.places.empty());
  EXPECT_EQ(describe(folderFirst), describe(climbed));
}

// A folder's places learnt once serve every entry of it: whether the folder
// is the root, an ordinary folder, the root of a bind mount or of another
// volume, and whether the entry is such a root itself.
TEST(ItemPlacesTest, AFoldersPlacesLearntOnceGiveItsEntriesThePlacesOfAWholeClimb) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  folder.writeFile("source/inner/file.txt", "x");
  folder.writeFile("plain/file.txt", "x");
  folder.makeFolder("bound");
  folder.makeFolder("volume");
  const MountedBind bind(folder / "source/inner", folder / "bound");
  ASSERT_TRUE(bind.mounted()) << bind.error();
  const MountedTmpfs tmpfs(folder / "volume", "1m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  folder.writeFile("volume/file.txt", "x");

  expectSamePlacesBothWays("/", "tmp");
  expectSamePlacesBothWays(folder / "plain", "file.txt");
  expectSamePlacesBothWays(folder / "plain", "missing.txt");
  expectSamePlacesBothWays(folder.path(), "bound");
  expectSamePlacesBothWays(folder / "bound", "file.txt");
  expectSamePlacesBothWays(folder.path(), "volume");
  expectSamePlacesBothWays(folder / "volume", "file.txt");

  // The root's own places name it once.
  const vorn::UniqueDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const ItemPlaces rootPlaces = ItemPlaces::ofFolder(root.get());
  ASSERT_EQ(rootPlaces.places.size(), 1u);
  EXPECT_EQ(describe(rootPlaces), describe(ItemPlaces::of("/")));
}

}  // namespace
}  // namespace sorvik
