/*
 * Runs the detector over folders built on disk and compares what it offers with paths, kinds,
 * project names, sizes and file counts listed by hand. Artefacts are reached in two ways: detect
 * walks the disk from a list of roots, and detectFromDiskTree walks a tree that was measured
 * before; tests that use both expect the same answer. Tool caches are looked for in the home given
 * to the constructor and offered according to the cache selection. Expected sizes are read from
 * the folders at run time and paths are compared relative to the temporary root, so neither block
 * sizes nor locations are written into the tests.
 */
#include "SorvikCore/VadUdara/DevArtifactDetector.h"

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"

#include "DevArtifactTestTrees.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace sorvik {
namespace {

using sorvik::testing::factsOf;
using sorvik::testing::folderBlocksOf;
using sorvik::testing::ItemFacts;
using sorvik::testing::measuredDiskTree;
using sorvik::testing::makeSparseFile;
using sorvik::testing::reclaimableBytes;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::writeTree;
using Kind = DevArtifactKind;

// A detector whose tool caches lie in an empty home of its own, so that only
// the walk's findings count.
DevArtifactDetector detectorWithoutCaches(const TemporaryFolder& emptyHome, int64_t concurrency = 4) {
  // The home is a temporary folder apart from the walked one, so it adds neither items nor listed
  // folders, which matters to the tests that count them.
  return DevArtifactDetector(concurrency, DevToolFolders::inHome(emptyHome.path().string()));
}

// Works on the text of the paths alone, so a folder need not exist any more. The root itself
// becomes ".", and order and duplicates are kept: below "/t", the path "/t/web/src" becomes
// "web/src".
std::vector<std::string> relativeTo(const std::vector<std::string>& paths, const std::filesystem::path& root) {
  std::vector<std::string> relative;
  for (const std::string& path : paths) {
    relative.push_back(std::filesystem::path(path).lexically_relative(root).string());
  }
  return relative;
}

// Keeps the order of the items, so a test can check the detector's own order with it; tests that
// only care which folders were found sort the result first.
std::vector<std::string> relativePaths(const std::vector<DevArtifactItem>& items, const std::filesystem::path& root) {
  std::vector<std::string> urls;
  for (const DevArtifactItem& item : items) {
    urls.push_back(item.url);
  }
  return relativeTo(urls, root);
}

// Collects a copy of each progress report, under a lock so that reports may come from several
// threads. The mutex makes the log impossible to copy, so it is handed to the detector through
// std::ref.
class ProgressLog {
 public:
  void operator()(const ScanProgress& progress) {
    const std::lock_guard lock(mutex_);
    reports_.push_back(progress);
  }
  // Returns a copy made under the lock, so the caller can read it while further reports arrive.
  std::vector<ScanProgress> reports() const {
    const std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ScanProgress> reports_;
};

TEST(DevArtifactDetectorTest, FolderWalkTreeWalkAndScanTreeFindTheSameArtefacts) {
  TemporaryFolder folder;
  // Besides the real artefacts the tree holds folders that must not be offered: a "vendor" without
  // "composer.json", a Gradle "build" folder, and "node_modules" folders inside ".git" and inside
  // an application bundle. "Node_Modules" in other letter case is an ordinary folder, so the walk
  // enters it and it becomes the project name of the one inside.
  writeTree(folder, {
                        "web/package.json",
                        "web/node_modules/left-pad/index.js",
                        "web/node_modules/left-pad/node_modules/inner/index.js",
                        "web/.next/cache/page.js",
                        "rust/Cargo.toml",
                        "rust/src/main.rs",
                        "rust/target/debug/app",
                        "py/.venv/lib/site.py",
                        "py/venv/pyvenv.cfg",
                        "php/composer.json",
                        "php/vendor/autoload.php",
                        "notes/vendor/readme.txt",
                        "notes/Node_Modules/node_modules/x.js",
                        "gradle-app/.gradle/caches/x.bin",
                        "gradle-app/build/libs/app.jar",
                        ".git/node_modules/x.js",
                        "Tool.app/Contents/node_modules/x.js",
                    });
  // Following this link would offer the artefacts of "web" a second time below "linked-web"; the
  // wanted list has nothing there.
  std::filesystem::create_directory_symlink(folder / "web", folder / "linked-web");
  const auto& root = folder.path();
  // The file count is given by hand because it shows what was counted together: 2 for
  // "web/node_modules" means that the inner "node_modules" belongs to the outer item and is not
  // one of its own.
  const auto expected = [&](const std::string& relative, Kind kind, const std::string& project, int64_t files) {
    return ItemFacts{relative, kind, project, reclaimableBytes(root / relative), files};
  };
  std::vector<ItemFacts> wanted{
      expected("web/node_modules", Kind::nodeModules, "web", 2),
      expected("web/.next", Kind::nextBuild, "web", 1),
      expected("rust/target", Kind::rustTarget, "rust", 1),
      expected("py/.venv", Kind::pythonVenv, "py", 1),
      expected("py/venv", Kind::pythonVenv, "py", 1),
      expected("php/vendor", Kind::composerVendor, "php", 1),
      expected("notes/Node_Modules/node_modules", Kind::nodeModules, "Node_Modules", 1),
      expected("gradle-app/.gradle", Kind::gradleCache, "gradle-app", 1),
  };
  // The detector orders by size, which depends on the file system's blocks, so both lists are
  // sorted before they are compared.
  std::sort(wanted.begin(), wanted.end());

  TemporaryFolder emptyHome;
  const DevArtifactDetector detector = detectorWithoutCaches(emptyHome);
  const std::vector<DevArtifactItem> walked = detector.detect({root.string()}, DevArtifactCacheSelection::none()).items;
  std::vector<ItemFacts> walkedFacts = factsOf(walked, root);
  std::sort(walkedFacts.begin(), walkedFacts.end());
  EXPECT_EQ(walkedFacts, wanted);
  // The path serves as the identity of an item. Each of these folders exists when it is measured,
  // so each must have a date.
  for (const DevArtifactItem& item : walked) {
    EXPECT_EQ(item.id, item.url);
    EXPECT_TRUE(item.lastModified.has_value()) << item.url;
  }

  // The tree walk takes the tree's sizes and gives the same items in the
  // same order.
  EXPECT_EQ(factsOf(detector.detectFromDiskTree(measuredDiskTree(root), DevArtifactCacheSelection::none()).items, root),
            factsOf(walked, root));
  // This tree comes from the real scanner instead of the test helper. Both comparisons leave the
  // lists unsorted, so the order has to agree as well.
  const DiskScanResult scan = FastBulkDiskScanner(52'428'800, 500, 4, true, 64, false, 4096).scan(root.string());
  EXPECT_EQ(factsOf(detector.detectFromDiskTree(scan.root, DevArtifactCacheSelection::none()).items, root),
            factsOf(walked, root));
}

// A project folder crowded with files keeps only its largest in a scan's
// tree: the small marker beside a build folder ("Cargo.toml" beside a
// "target" the scan measured whole) is looked for on disk, and the scan's
// tree gives the artefacts the walk gives.
TEST(DevArtifactDetectorTest, AMarkerACrowdedProjectFolderLeftOutOfTheTreeIsLookedForOnDisk) {
  TemporaryFolder folder;
  for (const char* project : {"rust", "php"}) {
    // Thirty files of 5000 bytes in each project crowd out the small marker files written below.
    for (int index = 0; index < 30; ++index) {
      folder.writeFile(std::string(project) + "/notes-" + std::to_string(index) + ".md", std::string(5000, 'n'));
    }
  }
  writeTree(folder, {"rust/Cargo.toml", "rust/target/app.bin", "php/composer.json", "php/vendor/autoload.php"});
  const auto& root = folder.path();
  TemporaryFolder emptyHome;
  const DevArtifactDetector detector = detectorWithoutCaches(emptyHome);
  const std::vector<DevArtifactItem> walked = detector.detect({root.string()}, DevArtifactCacheSelection::none()).items;
  const std::vector<std::string> found = relativePaths(walked, root);
  // Ends the test if the walk finds anything but these two; otherwise two empty lists could agree
  // further down and prove nothing. Sets are used because the order depends on the measured sizes.
  ASSERT_EQ(std::set<std::string>(found.begin(), found.end()), (std::set<std::string>{"php/vendor", "rust/target"}));
  // Differs from the scan in the test above only in the fifth argument, 16 instead of 64. The next
  // check makes sure that the marker really is absent from this tree, since with "Cargo.toml"
  // present the comparison would pass without a look at the disk.
  const DiskScanResult scan = FastBulkDiskScanner(52'428'800, 500, 4, true, 16, false, 4096).scan(root.string());
  ASSERT_FALSE(scan.root.node((root / "rust/Cargo.toml").string()));  // left out of the tree
  EXPECT_EQ(factsOf(detector.detectFromDiskTree(scan.root, DevArtifactCacheSelection::none()).items, root),
            factsOf(walked, root));
}

// Records the folders opened by their whole path: the folders the walk
// lists and the folders the measurement starts from (it opens the folders
// below those relative to their parent).
class OpenedFolders : public DirectorySystemCalls {
 public:
  // AT_FDCWD as parent means that the path stands for itself; with any other descriptor it is
  // relative to an open folder and is not recorded. The path is noted before the real call, so an
  // open that fails is recorded too, and the lock is released before that call.
  int openDirectory(int parent, const char* path) const override {
    if (parent == AT_FDCWD) {
      const std::lock_guard lock(mutex_);
      paths_.emplace_back(path);
    }
    return DirectorySystemCalls::openDirectory(parent, path);
  }
  std::vector<std::string> paths() const {
    const std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  // Both members are mutable because openDirectory is const in the base class and still has to
  // record.
  mutable std::mutex mutex_;
  mutable std::vector<std::string> paths_;
};

TEST(DevArtifactDetectorTest, ArtefactFoldersAreNeverListedByTheWalk) {
  TemporaryFolder folder;
  // Artefacts are nested three deep and "target" has folders of its own, so a walk that entered
  // either would open paths that the expected list does not have.
  writeTree(folder, {"web/node_modules/a/node_modules/b/node_modules/c/index.js", "web/src/app.js",
                     "rust/Cargo.toml", "rust/target/debug/deps/x.rlib"});
  TemporaryFolder emptyHome;
  const OpenedFolders calls;
  std::vector<DevArtifactItem> items;
  {
    // The block limits the replaced system calls to the detection. The recorder is declared
    // outside it, so it outlives the override and can be read afterwards.
    const DirectorySystemCalls::Override override(calls);
    items = detectorWithoutCaches(emptyHome).detect({folder.path().string()}, DevArtifactCacheSelection::none()).items;
  }
  EXPECT_EQ(items.size(), 2u);
  std::vector<std::string> opened = relativeTo(calls.paths(), folder.path());
  std::sort(opened.begin(), opened.end());
  // The list keeps duplicates, which gives the check its force: "rust/target" and
  // "web/node_modules" appear once each, opened for their measurement. Had the walk listed them as
  // well, they would appear twice.
  EXPECT_EQ(opened, (std::vector<std::string>{".", "rust", "rust/target", "web", "web/node_modules", "web/src"}));
}

TEST(DevArtifactDetectorTest, NestedArtefactsCountOnce) {
  TemporaryFolder home;
  // Each file lies in one of three artefacts. ".gradle" and "DerivedData" also hold folders that
  // count as tool caches by themselves, so every cache switch can be on and still nothing may be
  // counted twice.
  writeTree(home, {
                      ".gradle/caches/modules-2/lib.jar",
                      ".gradle/wrapper/dists/gradle.zip",
                      "Library/Developer/Xcode/DerivedData/MyApp-abcdef/Build/app.o",
                      "Library/Developer/Xcode/DerivedData/Tool-ghijkl/Index/data",
                      ".npm/_cacache/index-v5/entry",
                  });
  const auto& root = home.path();
  const DevArtifactDetector detector(4, DevToolFolders::inHome(root.string()));
  // ".gradle" lies directly in the home, so its project name is the name of the temporary folder,
  // which is known only at run time.
  const std::string homeName = root.filename().string();

  // The walk of the home folder finds the outer folders first; the tool
  // caches inside them are not counted again.
  std::vector<ItemFacts> wanted{
      {".gradle", Kind::gradleCache, homeName, reclaimableBytes(root / ".gradle"), 2},
      {"Library/Developer/Xcode/DerivedData", Kind::xcodeDerivedData, "Xcode",
       reclaimableBytes(root / "Library/Developer/Xcode/DerivedData"), 2},
      {".npm/_cacache", Kind::packageManagerCaches, ".npm", reclaimableBytes(root / ".npm/_cacache"), 1},
  };
  std::sort(wanted.begin(), wanted.end());
  // Runs the same checks on the walk of the disk and on the walk of the measured tree.
  for (const auto& items :
       {detector.detect({root.string()}, DevArtifactCacheSelection::all()).items,
        detector.detectFromDiskTree(measuredDiskTree(root), DevArtifactCacheSelection::all()).items}) {
    std::vector<ItemFacts> facts = factsOf(items, root);
    std::sort(facts.begin(), facts.end());
    EXPECT_EQ(facts, wanted);
    int64_t total = 0;
    for (const DevArtifactItem& item : items) {
      total += item.reclaimableBytes;
    }
    // All files of the home lie in the three artefacts, so the sum must equal the measured size of
    // the whole home plus the artefacts' own folder blocks. If ".gradle/caches" were counted again
    // beside ".gradle", the total would be too large.
    EXPECT_EQ(total, measuredDiskTree(root).effectiveSize() + folderBlocksOf(root / ".gradle") +
                         folderBlocksOf(root / "Library/Developer/Xcode/DerivedData") +
                         folderBlocksOf(root / ".npm/_cacache"));
  }

  // Without the walk the tool caches stand for themselves.
  std::vector<ItemFacts> cachesOnly = factsOf(detector.detect({}, DevArtifactCacheSelection::all()).items, root);
  std::sort(cachesOnly.begin(), cachesOnly.end());
  // The items now are the caches themselves, not the folders around them: ".gradle/caches" has 1
  // file where ".gradle" had 2, because the wrapper's archive lies outside it. "DerivedData" is
  // split into one item for each project, and "MyApp-abcdef" gets the name "MyApp".
  std::vector<ItemFacts> wantedCaches{
      {".gradle/caches", Kind::packageManagerCaches, "Gradle global cache", reclaimableBytes(root / ".gradle/caches"),
       1},
      {".npm/_cacache", Kind::packageManagerCaches, "npm cache", reclaimableBytes(root / ".npm/_cacache"), 1},
      {"Library/Developer/Xcode/DerivedData/MyApp-abcdef", Kind::xcodeDerivedData, "MyApp",
       reclaimableBytes(root / "Library/Developer/Xcode/DerivedData/MyApp-abcdef"), 1},
      {"Library/Developer/Xcode/DerivedData/Tool-ghijkl", Kind::xcodeDerivedData, "Tool",
       reclaimableBytes(root / "Library/Developer/Xcode/DerivedData/Tool-ghijkl"), 1},
  };
  std::sort(wantedCaches.begin(), wantedCaches.end());
  EXPECT_EQ(cachesOnly, wantedCaches);
}

// A switch that is off leaves its caches out wherever they are met: a walk
// of the home offers npm's cache, the Homebrew downloads and the home's
// ".gradle" (which holds Gradle's global cache) only with their switches,
// and enters none of them; a project's own ".gradle" is the project's.
TEST(DevArtifactDetectorTest, AWalkOfTheHomeOffersTheToolCachesOnlyWithTheirSwitch) {
  TemporaryFolder home;
  // The "node_modules" inside ".npm/_cacache" is there for the case with the switch off: a walk
  // that left the cache out of the offer but still entered it would offer that folder.
  writeTree(home, {
                      ".npm/_cacache/index-v5/entry",
                      ".npm/_cacache/node_modules/x",
                      ".cache/Homebrew/downloads/pkg.tar.gz",
                      ".gradle/caches/modules-2/lib.jar",
                      "Projects/app/build.gradle",
                      "Projects/app/.gradle/8.5/fileHashes.bin",
                      "Projects/web/node_modules/left-pad/index.js",
                  });
  const auto& root = home.path();
  const DevArtifactDetector detector(4, DevToolFolders::inHome(root.string()));
  struct Case {
    const char* name;
    DevArtifactCacheSelection caches;
    // Written in sorted order, since the result is sorted before it is compared; a leading "."
    // comes before "P".
    std::vector<std::string> offered;
  };
  // The flags are given by position. The second alone adds ".cache/Homebrew"; with the fourth as
  // well, ".gradle" and ".npm/_cacache" join it. The two folders below "Projects" are offered in
  // each case, because they depend on no switch.
  const std::vector<Case> cases{
      {"every switch off", DevArtifactCacheSelection::none(), {"Projects/app/.gradle", "Projects/web/node_modules"}},
      // What the developer sweep's package caches' switch turns on here.
      {"the package caches", {false, true, false, true},
       {".cache/Homebrew", ".gradle", ".npm/_cacache", "Projects/app/.gradle", "Projects/web/node_modules"}},
      {"Homebrew alone", {false, true, false, false},
       {".cache/Homebrew", "Projects/app/.gradle", "Projects/web/node_modules"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const auto& items : {detector.detect({root.string()}, test.caches).items,
                              detector.detectFromDiskTree(measuredDiskTree(root), test.caches).items}) {
      std::vector<std::string> offered = relativePaths(items, root);
      std::sort(offered.begin(), offered.end());
      EXPECT_EQ(offered, test.offered);
    }
  }
}

TEST(DevArtifactDetectorTest, OverlappingRootsGiveEachFolderOnce) {
  TemporaryFolder folder;
  writeTree(folder, {"a/node_modules/x/index.js", "a/node_modules/x/node_modules/y/index.js", "b/.venv/lib/z.py"});
  TemporaryFolder emptyHome;
  const auto& root = folder.path();
  const DevArtifactDetector detector = detectorWithoutCaches(emptyHome);

  // "a" is given as a root, met again below the whole folder, and given once more with a trailing
  // slash, yet its "node_modules" may appear only once. The root that does not exist adds nothing
  // and does not make the call fail.
  const auto items = detector.detect({(root / "a").string(), root.string(), (root / "a/").string(),
                                      (root / "missing").string()},
                                     DevArtifactCacheSelection::none()).items;
  std::vector<std::string> paths = relativePaths(items, root);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"a/node_modules", "b/.venv"}));

  // A root inside an artefact finds the one inside it first; the artefact
  // around it, found later, is not counted again.
  const auto fromInside = detector.detect({(root / "a/node_modules/x").string(), root.string()},
                                          DevArtifactCacheSelection::none()).items;
  paths = relativePaths(fromInside, root);
  std::sort(paths.begin(), paths.end());
  // The order of the roots decides which of two nested artefacts is kept: above, with "a" first,
  // it was the outer "a/node_modules"; here it is the inner one.
  EXPECT_EQ(paths, (std::vector<std::string>{"a/node_modules/x/node_modules", "b/.venv"}));
}

// With "DerivedData" itself as the root, each real folder directly below it becomes an item. The
// "node_modules" inside "MyApp-abcdef" is part of that item, and the stray file gives none.
TEST(DevArtifactDetectorTest, RootNamedDerivedDataGivesItsProjectFoldersOnly) {
  TemporaryFolder folder;
  writeTree(folder, {"DerivedData/MyApp-abcdef/SourcePackages/node_modules/x.js", "DerivedData/-Tool-xyz/y",
                     "DerivedData/plain/z", "DerivedData/stray-file.txt"});
  // The link has a name like a project's folder, but it points to "plain"; following it would
  // offer the same blocks twice.
  std::filesystem::create_directory_symlink(folder / "DerivedData/plain", folder / "DerivedData/Linked-1");
  TemporaryFolder emptyHome;
  const auto items = detectorWithoutCaches(emptyHome).detect({(folder / "DerivedData").string()},
                                                              DevArtifactCacheSelection::none()).items;
  std::vector<ItemFacts> facts = factsOf(items, folder.path());
  std::sort(facts.begin(), facts.end());
  const auto bytes = [&](const std::string& relative) { return reclaimableBytes(folder / relative); };
  // The project name is the part before the hyphen, a leading hyphen is skipped, and a name
  // without one is kept whole: "-Tool-xyz" gives "Tool" and "plain" stays "plain".
  EXPECT_EQ(facts, (std::vector<ItemFacts>{
                       {"DerivedData/-Tool-xyz", Kind::xcodeDerivedData, "Tool", bytes("DerivedData/-Tool-xyz"), 1},
                       {"DerivedData/MyApp-abcdef", Kind::xcodeDerivedData, "MyApp",
                        bytes("DerivedData/MyApp-abcdef"), 1},
                       {"DerivedData/plain", Kind::xcodeDerivedData, "plain", bytes("DerivedData/plain"), 1},
                   }));
}

TEST(DevArtifactDetectorTest, FolderThatVanishesBeforeItIsMeasuredMeasuresZero) {
  TemporaryFolder first;
  writeTree(first, {"p/node_modules/x/index.js"});
  TemporaryFolder second;
  // The first root has only two folders to list, itself and "p", as "node_modules" is not entered.
  // The second adds 31, so 33 are listed in all: the 25th must lie in the second root, and a
  // report at 50 is never reached.
  for (int index = 0; index < 30; ++index) {
    second.makeFolder("folder-" + std::to_string(index));
  }
  TemporaryFolder emptyHome;
  // The first root gives the candidate; the 25th folder listed lies in the
  // second root, and the report for it removes the candidate.
  const auto vanishing = first / "p/node_modules";
  // The report is made during the walk, after the candidate was found and before it is measured.
  // The phase is checked as well because the reports of the measurement use the same counter for
  // something else.
  const auto removeCandidate = [&](const ScanProgress& progress) {
    if (progress.phase == ScanPhase::scanning && progress.scannedItems == 25) {
      std::filesystem::remove_all(vanishing);
    }
  };
  const auto items = detectorWithoutCaches(emptyHome).detect({first.path().string(), second.path().string()},
                                                              DevArtifactCacheSelection::none(), removeCandidate).items;
  // The item stays in the list although its folder is gone. It has no date, and its age is then 0
  // days, so a reader has to look at lastModified to tell it from a folder changed today.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].url, vanishing.string());
  EXPECT_EQ(items[0].reclaimableBytes, 0);
  EXPECT_EQ(items[0].fileCount, 0);
  EXPECT_EQ(items[0].lastModified, std::nullopt);
  EXPECT_EQ(items[0].daysSinceModified, 0);
}

TEST(DevArtifactDetectorTest, LargestFirstAndEqualSizesByPath) {
  TemporaryFolder folder;
  // The three equal folders are created in the order c, a, b, so the expected order cannot come
  // from the order of creation.
  writeTree(folder, {"c/node_modules/x", "a/node_modules/x", "b/node_modules/x"}, 100);
  folder.writeFile("big/node_modules/x", std::string(64 * 1024, 'x'));
  TemporaryFolder emptyHome;
  const auto& root = folder.path();
  const DevArtifactDetector detector = detectorWithoutCaches(emptyHome);
  const std::vector<std::string> wanted{"big/node_modules", "a/node_modules", "b/node_modules", "c/node_modules"};

  EXPECT_EQ(relativePaths(detector.detect({root.string()}, DevArtifactCacheSelection::none()).items, root), wanted);
  // The order does not depend on the order in which the walk meets them.
  DiskNode tree = measuredDiskTree(root);
  // The first pass takes the tree as it was measured, the second with the root's children
  // reversed; both must give the same list.
  for (const bool reversed : {false, true}) {
    if (reversed) {
      std::vector<DiskNode> children = tree.children().toVector();
      std::reverse(children.begin(), children.end());
      // A new root node is built around the reversed children, with the other values taken from
      // the old one. The old node is read completely before the assignment replaces it.
      tree = DiskNode(std::nullopt, std::string(tree.name()), tree.path(), true, tree.allocatedSize(),
                      tree.logicalSize(), tree.fileCount(), std::move(children), tree.modificationDate());
    }
    EXPECT_EQ(relativePaths(detector.detectFromDiskTree(tree, DevArtifactCacheSelection::none()).items, root), wanted);
  }
}

TEST(DevArtifactDetectorTest, AgeComesFromTheNewestEntryInside) {
  TemporaryFolder folder;
  writeTree(folder, {"p/node_modules/old/a.js", "p/node_modules/newer/b.js"});
  // The extra five minutes keep the age away from the edge of a day: ten days are 14400 minutes,
  // and 14405 still make ten whole days, even if a time stamp is rounded a little.
  const auto daysAgo = [](int days) {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days) - std::chrono::minutes(5);
  };
  // The dates are set after all files are written, because creating an entry renews the date of
  // the folder that holds it.
  for (const char* relative : {"p/node_modules/old/a.js", "p/node_modules/old", "p/node_modules"}) {
    std::filesystem::last_write_time(folder / relative, daysAgo(40));
  }
  std::filesystem::last_write_time(folder / "p/node_modules/newer/b.js", daysAgo(10));
  std::filesystem::last_write_time(folder / "p/node_modules/newer", daysAgo(30));

  TemporaryFolder emptyHome;
  const auto items = detectorWithoutCaches(emptyHome).detect({folder.path().string()},
                                                              DevArtifactCacheSelection::none()).items;
  ASSERT_EQ(items.size(), 1u);
  // Only "b.js" is 10 days old; the folder around it is 30 and everything else 40. A detector that
  // looked only at the artefact's own date would give 40, and one that looked only at folders
  // would give 30.
  EXPECT_EQ(items[0].daysSinceModified, 10);
}

TEST(DevArtifactDetectorTest, TreeWalkNeverReportsItsRootAndOffersTheBlocksTaken) {
  // A scan of a "node_modules" folder itself: the root is no item, the
  // folders below it are walked. What an item offers is the blocks it takes:
  // files of no blocks (sparse, never written) free nothing, however long;
  // its folders' own blocks go with it.
  TemporaryFolder folder;
  const std::filesystem::path root = folder.path() / "node_modules";
  const std::filesystem::path inner = root / "pkg/node_modules";
  for (const char* name : {"a.bin", "b.bin", "c/d.bin"}) {
    // A result other than 0 means that the file took blocks although nothing was written to it;
    // the sizes expected below would then be wrong, so the test is skipped, not failed.
    if (makeSparseFile(inner / name, 5000) != 0) {
      GTEST_SKIP() << "this file system gives a file blocks it was never written";
    }
  }
  TemporaryFolder emptyHome;
  const auto items =
      detectorWithoutCaches(emptyHome).detectFromDiskTree(measuredDiskTree(root), DevArtifactCacheSelection::none()).items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].url, inner.string());
  EXPECT_EQ(items[0].projectName, "pkg");
  // The three files together are 15000 bytes long and add nothing here, yet they are still counted
  // as files.
  EXPECT_EQ(items[0].reclaimableBytes, folderBlocksOf(inner));
  EXPECT_EQ(items[0].fileCount, 3);
}

TEST(DevArtifactDetectorTest, ReportsEveryTwentyFifthFolderThenTheMeasurement) {
  TemporaryFolder folder;
  for (int index = 0; index < 60; ++index) {
    folder.makeFolder("folder-" + std::to_string(index));
  }
  writeTree(folder, {"app/node_modules/x.js"});
  TemporaryFolder emptyHome;
  ProgressLog log;
  // std::ref makes the detector report to this very log, which is read after the call.
  const auto items = detectorWithoutCaches(emptyHome).detect({folder.path().string()},
                                                              DevArtifactCacheSelection::none(), std::ref(log)).items;
  ASSERT_EQ(items.size(), 1u);

  // 62 folders are listed: the root, the 60 empty folders and "app".
  const std::vector<ScanProgress> reports = log.reports();
  // Reports come at 25 and 50 folders; the next would be at 75, which 62 folders never reach. The
  // third is the measurement's. The test ends here if the number differs, as the checks below
  // index into the list.
  ASSERT_EQ(reports.size(), 3u);
  // While the walk runs, nothing is measured and the number of folders to come is unknown, so the
  // bytes are 0 and there is no fraction.
  for (size_t index = 0; index < 2; ++index) {
    EXPECT_EQ(reports[index].phase, ScanPhase::scanning);
    EXPECT_EQ(reports[index].scannedItems, static_cast<int64_t>(25 * (index + 1)));
    EXPECT_EQ(reports[index].scannedBytes, 0);
    EXPECT_EQ(reports[index].fractionCompleted, std::nullopt);
  }
  EXPECT_EQ(reports[2].phase, ScanPhase::completed);
  // The counter changes its meaning here: it counts measured artefacts, no longer listed folders.
  EXPECT_EQ(reports[2].scannedItems, 1);
  EXPECT_EQ(reports[2].scannedBytes, items[0].reclaimableBytes);
  EXPECT_EQ(reports[2].currentPath, items[0].url);
  EXPECT_EQ(reports[2].fractionCompleted, 1.0);
}

TEST(DevArtifactDetectorTest, CancellationEndsTheWalkAndTheMeasurementWithNoItems) {
  TemporaryFolder folder;
  // The root and these 30 folders are enough to reach the report at the 25th folder, which is what
  // triggers the cancellation below. With fewer than 25 folders the walk would end without a
  // report and nothing would be thrown.
  for (int index = 0; index < 30; ++index) {
    folder.makeFolder("folder-" + std::to_string(index));
  }
  writeTree(folder, {".npm/_cacache/x"});
  // The walked folder is also the home, so the npm cache written above is there for the second
  // half of the test.
  const DevArtifactDetector detector(2, DevToolFolders::inHome(folder.path().string()));

  vorn::CancellationSource duringWalk;
  const auto cancelAtFirstReport = [&](const ScanProgress&) { duringWalk.cancel(); };
  EXPECT_THROW(detector.detect({folder.path().string()}, DevArtifactCacheSelection::none(), cancelAtFirstReport,
                               duringWalk.token()).items,
               vorn::CancellationError);

  // No walk at all: the tool cache is found, and its measurement is cancelled.
  vorn::CancellationSource beforeMeasuring;
  beforeMeasuring.cancel();
  // The tree is that of an empty folder, so the walk itself has nothing to offer and the error
  // must come from the work on the tool cache. The empty braces stand for no progress callback.
  EXPECT_THROW(detector.detectFromDiskTree(measuredDiskTree(folder / "folder-0"), DevArtifactCacheSelection::all(),
                                           {}, beforeMeasuring.token()).items,
               vorn::CancellationError);
}

}  // namespace
}  // namespace sorvik
