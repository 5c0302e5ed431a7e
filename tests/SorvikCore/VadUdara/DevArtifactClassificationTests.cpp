/*
 * Checks which kind of developer artefact a folder is taken for, if any, in the two forms that
 * decide it. Each row of the table is written below a new temporary folder and classified twice:
 * classifyDirectory gets the folder's name and its paths on disk, classifyDiskNode gets a measured
 * tree and the parent's name. Both share one sibling lookup, filled from a real listing of the
 * parent folder. The two expected answers are kept apart because a tree knows less than the disk
 * does.
 */
#include "SorvikCore/VadUdara/DevArtifactClassification.h"

#include "DevArtifactTestTrees.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvik {
namespace {

using sorvik::testing::measuredDiskTree;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::writeTree;
using Kind = DevArtifactKind;

// One row of the table at the end. The rows fill the fields by position, so a new field or another
// order means changing each row. An empty optional means that the folder is no artefact.
struct ClassificationCase {
  std::string name;
  std::vector<std::string> entries;  // written below a temporary folder
  std::string folder;                // the folder classified, relative
  std::optional<Kind> live;          // as the folder walk sees it on disk
  std::optional<Kind> tree;          // as the tree walk sees its scan node
};

class DevArtifactClassificationTest : public ::testing::TestWithParam<ClassificationCase> {};

TEST_P(DevArtifactClassificationTest, LiveAndTreeForms) {
  const ClassificationCase& testCase = GetParam();
  TemporaryFolder folder;
  writeTree(folder, testCase.entries);
  const std::filesystem::path path = folder / testCase.folder;
  // The rows name at least two path parts, so for "p/venv" this is the "p" folder, which holds
  // only what the row wrote and nothing of the system's temporary folder.
  const std::filesystem::path parent = path.parent_path();

  std::vector<std::string> siblings;
  // The listing also holds the classified folder itself. It throws when the parent does not exist,
  // so a row has to write something below the parent of its folder.
  for (const auto& entry : std::filesystem::directory_iterator(parent)) {
    siblings.push_back(entry.path().filename().string());
  }
  // Compares whole names with their letter case. It refers to the list above, which must therefore
  // be complete before the lookup is used and must outlive it.
  const DevArtifactClassification::SiblingLookup hasSibling = [&](std::string_view name) {
    return std::find(siblings.begin(), siblings.end(), name) != siblings.end();
  };

  // Whole paths let this form look inside the folder on disk, for example for "bin/activate" in a
  // "venv".
  EXPECT_EQ(DevArtifactClassification::classifyDirectory(path.filename().string(), path.string(), parent.string(),
                                                         hasSibling),
            testCase.live);
  // Here the parent is only a name: "Caches" or ".cache" has to be enough to accept a "Homebrew"
  // folder, and ".npm" to accept "_cacache".
  EXPECT_EQ(DevArtifactClassification::classifyDiskNode(measuredDiskTree(path), parent.filename().string(),
                                                        hasSibling),
            testCase.tree);
}

// A kind that needs a marker has rows with it and a row without it, such as PodsBesidePodfile and
// PodsPlain. VenvWithBinOnly is the one row whose two answers differ: "bin/python" is no
// activation script on disk, but the "bin" folder is enough for the tree. The function at the end
// names each test after its row, so the names must be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Rules, DevArtifactClassificationTest,
    ::testing::Values(
        ClassificationCase{"NodeModules", {"p/node_modules/"}, "p/node_modules", Kind::nodeModules, Kind::nodeModules},
        ClassificationCase{"OtherLetterCase", {"p/Node_Modules/x"}, "p/Node_Modules", std::nullopt, std::nullopt},
        ClassificationCase{"SwiftBuild", {"p/.build/"}, "p/.build", Kind::swiftBuild, Kind::swiftBuild},
        ClassificationCase{"DotVenv", {"p/.venv/"}, "p/.venv", Kind::pythonVenv, Kind::pythonVenv},
        ClassificationCase{"GradleFolder", {"p/.gradle/"}, "p/.gradle", Kind::gradleCache, Kind::gradleCache},
        ClassificationCase{"NextBuild", {"p/.next/"}, "p/.next", Kind::nextBuild, Kind::nextBuild},
        ClassificationCase{"DerivedDataAnywhere", {"any/DerivedData/"}, "any/DerivedData", Kind::xcodeDerivedData,
                           Kind::xcodeDerivedData},
        ClassificationCase{"DeviceSupportAnywhere", {"any/iOS DeviceSupport/"}, "any/iOS DeviceSupport",
                           Kind::xcodeDeviceSupport, Kind::xcodeDeviceSupport},
        // A "venv" needs its configuration file or its activation script;
        // the tree knows only names, so a "bin" folder stands for the script.
        ClassificationCase{"VenvWithConfig", {"p/venv/pyvenv.cfg"}, "p/venv", Kind::pythonVenv, Kind::pythonVenv},
        ClassificationCase{"VenvWithConfigFolder", {"p/venv/pyvenv.cfg/"}, "p/venv", Kind::pythonVenv,
                           Kind::pythonVenv},
        ClassificationCase{"VenvWithActivate", {"p/venv/bin/activate"}, "p/venv", Kind::pythonVenv, Kind::pythonVenv},
        ClassificationCase{"VenvWithBinOnly", {"p/venv/bin/python"}, "p/venv", std::nullopt, Kind::pythonVenv},
        ClassificationCase{"VenvEmpty", {"p/venv/lib/x"}, "p/venv", std::nullopt, std::nullopt},
        ClassificationCase{"NpmCacheUnderNpm", {"home/.npm/_cacache/"}, "home/.npm/_cacache",
                           Kind::packageManagerCaches, Kind::packageManagerCaches},
        ClassificationCase{"NpmCacheElsewhere", {"home/npm/_cacache/"}, "home/npm/_cacache", std::nullopt,
                           std::nullopt},
        ClassificationCase{"TargetBesideCargoTomlOnly", {"p/Cargo.toml", "p/target/"}, "p/target", Kind::rustTarget,
                           Kind::rustTarget},
        ClassificationCase{"TargetWithCacheTag", {"p/target/CACHEDIR.TAG"}, "p/target", Kind::rustTarget,
                           Kind::rustTarget},
        ClassificationCase{"TargetWithRelease", {"p/target/release/"}, "p/target", Kind::rustTarget, Kind::rustTarget},
        ClassificationCase{"TargetPlain", {"p/target/classes/x"}, "p/target", std::nullopt, std::nullopt},
        ClassificationCase{"PodsBesidePodfile", {"p/Podfile", "p/Pods/"}, "p/Pods", Kind::pods, Kind::pods},
        ClassificationCase{"PodsWithSupportFiles", {"p/Pods/Target Support Files/"}, "p/Pods", Kind::pods,
                           Kind::pods},
        ClassificationCase{"PodsPlain", {"p/Pods/x"}, "p/Pods", std::nullopt, std::nullopt},
        ClassificationCase{"VendorBesideComposerJson", {"p/composer.json", "p/vendor/"}, "p/vendor",
                           Kind::composerVendor, Kind::composerVendor},
        ClassificationCase{"VendorPlain", {"p/vendor/autoload.php"}, "p/vendor", std::nullopt, std::nullopt},
        ClassificationCase{"HomebrewUnderCaches", {"Library/Caches/Homebrew/"}, "Library/Caches/Homebrew",
                           Kind::homebrewCache, Kind::homebrewCache},
        ClassificationCase{"HomebrewUnderDotCache", {"home/.cache/Homebrew/"}, "home/.cache/Homebrew",
                           Kind::homebrewCache, Kind::homebrewCache},
        ClassificationCase{"HomebrewElsewhere", {"opt/Homebrew/"}, "opt/Homebrew", std::nullopt, std::nullopt},
        ClassificationCase{"AnyOtherName", {"p/build/"}, "p/build", std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<ClassificationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sorvik
