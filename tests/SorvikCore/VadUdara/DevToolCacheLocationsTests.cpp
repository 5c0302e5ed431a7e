/*
 * Runs the developer-artefact detector over folder trees written for the test and compares what it
 * reports with an exact expected set. One fixture holds real cache places and decoys side by side,
 * and a table of cache selections goes through it, so a switch that finds too much fails just as
 * one that finds too little. Items are reduced to path, kind and name before the comparison; sizes
 * play no part. A last test leaves out the explicit folders and steers the detector through
 * environment variables instead.
 */
#include "SorvikCore/VadUdara/DevArtifactDetector.h"

#include "DevArtifactTestTrees.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvik {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::writeTree;
using Kind = DevArtifactKind;

// Where, of what kind and under which name an item was found.
using Place = std::tuple<std::string, Kind, std::string>;

// Paths are made relative by text alone, so the expected values can be written without the
// temporary folder's name. The set makes the order of the detector's items irrelevant, but it also
// merges duplicates: an item reported twice with the same path, kind and name looks like one.
std::set<Place> placesOf(const std::vector<DevArtifactItem>& items, const std::filesystem::path& home) {
  std::set<Place> places;
  for (const DevArtifactItem& item : items) {
    places.emplace(std::filesystem::path(item.url).lexically_relative(home).string(), item.kind, item.projectName);
  }
  return places;
}

// A home holding every tool cache at its place here, and decoys at the
// places the same tools use on other systems, in a model store and among
// installed toolchains (no cache).
class ToolCacheHome {
 public:
  // The body may use `home` because members are constructed before it runs.
  ToolCacheHome() {
    // Files lie deeper than the folder expected as the item: ".cache/yarn/v6/c" must come back as
    // ".cache/yarn". Some entries sit right beside a cache and must not be reported, such as
    // ".cargo/registry/src", the unpacked module under "go/pkg/mod" and the loose "build.log" in
    // DerivedData. A new entry here needs a matching row in the selection table if it is a cache,
    // and none if it is a decoy.
    writeTree(home, {
                        ".npm/_cacache/index-v5/a",
                        ".local/share/pnpm/store/v3/b",
                        ".cache/yarn/v6/c",
                        ".bun/install/cache/d",
                        ".cargo/registry/cache/e",
                        ".cargo/registry/src/f",
                        ".cache/pip/http/g",
                        ".cache/uv/h",
                        "Library/Caches/CocoaPods/i",
                        ".cache/go-build/00/j",
                        "go/pkg/mod/cache/download/k",
                        "go/pkg/mod/github.com/unpacked/k",
                        ".gradle/caches/modules-2/l",
                        ".m2/repository/org/m",
                        ".cache/ms-playwright/chromium/n",
                        ".cache/Cypress/13.0.0/o",
                        ".cache/puppeteer/chrome/p",
                        ".cache/composer/files/q",
                        ".composer/cache/files/r",
                        ".rustup/toolchains/stable-x86_64-unknown-linux-gnu/s",
                        ".cache/Homebrew/downloads/u",
                        "Library/Developer/Xcode/DerivedData/MyApp-abc/v",
                        "Library/Developer/Xcode/DerivedData/build.log",
                        "Library/Developer/Xcode/iOS DeviceSupport/17.0 (21A329)/w",
                        "Library/Developer/Xcode/Archives/2024-05-01/x",
                        "Library/Developer/CoreSimulator/Caches/dyld/y",
                        // The places of the first system the tools ran on.
                        "Library/pnpm/store/z",
                        "Library/Caches/Yarn/z",
                        "Library/Caches/go-build/z",
                        "Library/Caches/ms-playwright/z",
                        "Library/Caches/Cypress/z",
                        "Library/Caches/Homebrew/z",
                        // A model store: the system-junk engine's, for review.
                        ".cache/huggingface/hub/t",
                    });
  }

  // The first argument of detect stays empty, so what comes back is due to the selection; the
  // "None" case pins this by expecting an empty set. The tool folders are derived from the
  // temporary home, which is also the base of the returned paths.
  std::set<Place> found(const DevArtifactCacheSelection& selection) const {
    const DevArtifactDetector detector(2, DevToolFolders::inHome(home.path().string()));
    return placesOf(detector.detect({}, selection).items, home.path());
  }

  TemporaryFolder home;
};

// `name` becomes the end of the test's name, so it has to be unique and made of characters
// GoogleTest accepts there. `expected` is the complete result, not a sample of it.
struct SelectionCase {
  std::string name;
  DevArtifactCacheSelection selection;
  std::set<Place> expected;
};

class ToolCacheSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

// The fixture is built anew for each case, so no case sees files left by another.
TEST_P(ToolCacheSelectionTest, EachSwitchAddsItsGroupAtTheLinuxPlaces) {
  const ToolCacheHome fixture;
  EXPECT_EQ(fixture.found(GetParam().selection), GetParam().expected);
}

// The four flags are, in order, DerivedData, Homebrew, the deep Xcode caches and the package
// managers; swapping two of them would show up as the wrong group. The names expected follow the
// kind: "MyApp-abc" is shortened to "MyApp", device support and archives keep their folder name,
// and the other caches have a fixed label. Both Composer places share one label and stay two
// entries because their paths differ.
INSTANTIATE_TEST_SUITE_P(
    Switches, ToolCacheSelectionTest,
    ::testing::Values(
        SelectionCase{"None", DevArtifactCacheSelection::none(), {}},
        SelectionCase{"DerivedData",
                      {true, false, false, false},
                      {{"Library/Developer/Xcode/DerivedData/MyApp-abc", Kind::xcodeDerivedData, "MyApp"}}},
        SelectionCase{"Homebrew", {false, true, false, false}, {{".cache/Homebrew", Kind::homebrewCache, "Homebrew"}}},
        SelectionCase{"XcodeDeepCaches",
                      {false, false, true, false},
                      {{"Library/Developer/Xcode/iOS DeviceSupport/17.0 (21A329)", Kind::xcodeDeviceSupport,
                        "17.0 (21A329)"},
                       {"Library/Developer/Xcode/Archives/2024-05-01", Kind::xcodeArchives, "2024-05-01"},
                       {"Library/Developer/CoreSimulator/Caches", Kind::xcodeSimulatorCaches,
                        "CoreSimulator Caches"}}},
        SelectionCase{"PackageManagers",
                      {false, false, false, true},
                      {{".npm/_cacache", Kind::packageManagerCaches, "npm cache"},
                       {".local/share/pnpm/store", Kind::packageManagerCaches, "pnpm store"},
                       {".cache/yarn", Kind::packageManagerCaches, "Yarn cache"},
                       {".bun/install/cache", Kind::packageManagerCaches, "Bun cache"},
                       {".cargo/registry/cache", Kind::packageManagerCaches, "Cargo registry cache"},
                       {".cache/pip", Kind::packageManagerCaches, "pip cache"},
                       {".cache/uv", Kind::packageManagerCaches, "uv Python cache"},
                       {"Library/Caches/CocoaPods", Kind::packageManagerCaches, "CocoaPods cache"},
                       {".cache/go-build", Kind::packageManagerCaches, "Go build cache"},
                       {"go/pkg/mod/cache", Kind::packageManagerCaches, "Go module cache"},
                       {".gradle/caches", Kind::packageManagerCaches, "Gradle global cache"},
                       {".m2/repository", Kind::packageManagerCaches, "Maven repository"},
                       {".cache/ms-playwright", Kind::packageManagerCaches, "Playwright browsers"},
                       {".cache/Cypress", Kind::packageManagerCaches, "Cypress binaries"},
                       {".cache/puppeteer", Kind::packageManagerCaches, "Puppeteer browsers"},
                       {".cache/composer", Kind::packageManagerCaches, "Composer global cache"},
                       {".composer/cache", Kind::packageManagerCaches, "Composer global cache"}}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// The two variables replace ".cache" and ".local/share" as the base of the places: "yarn" and
// "pnpm/store" are then looked up directly below them.
TEST(ToolCacheLocationsTest, CacheAndDataFoldersFollowTheXdgVariables) {
  // Declared ahead of the variables, so it is destroyed after them and they do not outlive the
  // folder they point to.
  TemporaryFolder elsewhere;
  writeTree(elsewhere, {"cache/yarn/v6/a", "data/pnpm/store/b"});
  const ScopedEnvironment cache("XDG_CACHE_HOME", (elsewhere / "cache").string());
  const ScopedEnvironment data("XDG_DATA_HOME", (elsewhere / "data").string());
  // This detector gets no folders of its own, so both variables must be set before it is built.
  const auto items = DevArtifactDetector(2).detect({}, {false, false, false, true}).items;
  EXPECT_EQ(placesOf(items, elsewhere.path()),
            (std::set<Place>{{"cache/yarn", Kind::packageManagerCaches, "Yarn cache"},
                             {"data/pnpm/store", Kind::packageManagerCaches, "pnpm store"}}));
}

}  // namespace
}  // namespace sorvik
