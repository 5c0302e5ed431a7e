/*
 * Checks which files a duplicate search takes as candidates, and on what terms, by building small
 * folder trees with known contents and comparing whole groups and counts. The finder is fed in
 * different ways: a folder path to walk, a size tree built by hand or by a disk scan, or the
 * candidates such a scan gathered. Tests that use more than one way mostly demand the same answer
 * from each. Errors, mounts and slow disks are imitated by installing a system-call table for the
 * length of a scope, or made real with permissions and mounts. Such a table, mount or borrowed
 * identity has to be in place before the scan starts.
 */
#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"

#include "DuplicateTestFiles.h"
#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace sorvik {
namespace {

using sorvik::testing::ProgressRecorder;
using sorvik::testing::seededBytes;
using sorvik::testing::TemporaryFolder;

// One flag drives all three rule switches together, so a case runs with all of them on or all of
// them off.
StagedDuplicateFinder finder(bool rulesOn, int64_t maxConcurrency = 4) {
  return StagedDuplicateFinder(4096, rulesOn, rulesOn, rulesOn, maxConcurrency);
}

// The group's files relative to `root`.
std::set<std::string> relativeFiles(const DuplicateGroup& group, const std::filesystem::path& root) {
  // A set makes the comparison independent of the order in which the finder lists a group's files.
  std::set<std::string> files;
  for (const std::string& file : group.files) {
    // This works on the text alone and does not touch the disk, so the paths must begin with the
    // same spelling of `root` that the finder was given.
    files.insert(std::filesystem::path(file).lexically_relative(root).string());
  }
  return files;
}

// The size tree a disk scan would have produced for `path` (links left out).
DiskNode diskTree(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // `symlink_status` looks at the entry itself and does not follow a link.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
    // The one size read from disk serves for both size arguments, and a file counts as one item.
    return DiskNode(std::nullopt, name, path.string(), false, size, size, 1);
  }
  std::vector<DiskNode> children;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    // Links are dropped here, before the recursion, because a link to a folder could otherwise
    // pull the same files in twice.
    if (!entry.is_symlink()) {
      children.push_back(diskTree(entry.path()));
    }
  }
  // The folder is given zeros for its own sizes and count; nothing is summed up here.
  return DiskNode(std::nullopt, name, path.string(), true, 0, 0, 0, std::move(children));
}

// Every rule has a look-alike that it must not catch (case, files named like
// folders). All hold the same 8 KiB, so whatever is walked joins one group.
class RulesFixture {
 public:
  // The names `pods` and `Pods`, or `Tool.APP` and `Tool.app`, lie side by side, so the fixture
  // needs a file system that tells case apart. `file.app` and `sub/.git` are plain files that bear
  // the names of skipped folders.
  RulesFixture() {
    for (const char* relative :
         {"keep/a.bin", "keep/b.bin", "pods/p.bin", "Tool.APP/t.bin", "file.app", "sub/.git", "Pods/p.bin",
          "Tool.app/t.bin", "Lib.photoslibrary/l.bin", ".git/objects/o.bin", ".svn/s.bin", "node_modules/n.bin",
          "deep/target/t.bin", "x.framework/f.bin"}) {
      folder.writeFile(relative, content);
    }
    // The two junk files match each other but not the rest: 6144 bytes against 8192. Were they
    // taken as candidates they would form a second group, and the tests' demand for one group
    // would fail.
    const std::string junk = seededBytes(6144, 21);
    folder.writeFile(".DS_Store", junk);
    folder.writeFile("sub/.DS_Store", junk);
    // Both links lead to contents that are already in the group. A walk that followed them would
    // show `link.bin` or files below `linked-folder` in the group, and a higher file count.
    std::filesystem::create_symlink(folder / "keep/a.bin", folder / "link.bin");
    std::filesystem::create_directory_symlink(folder / "keep", folder / "linked-folder");
  }

  // Members are initialised before the constructor's body runs, so the body can already write
  // `content` into `folder`.
  const std::string content = seededBytes(8192, 20);
  TemporaryFolder folder;
};

// One setting of the rules with the result that both the walk and the tree must give.
struct RulesCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold just
  // letters, digits or underscores.
  std::string name;
  bool rulesOn;
  std::set<std::string> expectedGroup;
  // Counts the two junk files as well as the group: 6 + 2 = 8 with the rules on, 14 + 2 = 16 with
  // them off.
  int64_t expectedFilesScanned;
};

class DuplicateWalkRulesTest : public ::testing::TestWithParam<RulesCase> {};

// Runs the same fixture through a folder walk and through a hand-built tree, and holds both to one
// expected group and count, so the two ways cannot drift apart unnoticed.
TEST_P(DuplicateWalkRulesTest, FolderAndTreeWalksApplyTheSameRules) {
  const RulesCase& testCase = GetParam();
  RulesFixture fixture;
  const auto& root = fixture.folder.path();

  const DuplicateScanResult walked = finder(testCase.rulesOn).findDuplicates(root.string());
  // An ASSERT ends the test here if there is no group, which keeps the access to `groups[0]` below
  // within bounds.
  ASSERT_EQ(walked.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(walked.groups[0], root), testCase.expectedGroup);
  EXPECT_EQ(walked.stats.totalFilesScanned, testCase.expectedFilesScanned);

  const DuplicateScanResult fromTree = finder(testCase.rulesOn).findDuplicates(diskTree(root));
  ASSERT_EQ(fromTree.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(fromTree.groups[0], root), testCase.expectedGroup);
  EXPECT_EQ(fromTree.stats.totalFilesScanned, testCase.expectedFilesScanned);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DuplicateWalkRulesTest,
    ::testing::Values(
        // Case-sensitive names; files named like skipped folders stay; junk
        // names and links are never candidates (junk is counted, links not).
        RulesCase{"On",
                  true,
                  {"keep/a.bin", "keep/b.bin", "pods/p.bin", "Tool.APP/t.bin", "file.app", "sub/.git"},
                  8},
        RulesCase{"Off",
                  false,
                  {"keep/a.bin", "keep/b.bin", "pods/p.bin", "Tool.APP/t.bin", "file.app", "sub/.git", "Pods/p.bin",
                   "Tool.app/t.bin", "Lib.photoslibrary/l.bin", ".git/objects/o.bin", ".svn/s.bin",
                   "node_modules/n.bin", "deep/target/t.bin", "x.framework/f.bin"},
                  16}),
    [](const ::testing::TestParamInfo<RulesCase>& info) { return info.param.name; });

// A user who picks a `node_modules` folder by path gets it searched, although the rules skip that
// name further down. In a tree the root node is tested like the others, so the same folder yields
// nothing.
TEST(DuplicateCandidateWalkTest, FolderWalkAlwaysEntersItsRootButTreeWalkTestsItToo) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5000, 22);
  const auto root = folder.makeFolder("node_modules");
  folder.writeFile("node_modules/left/index.js", content);
  folder.writeFile("node_modules/right/index.js", content);
  // The third copy lies in a `target` folder below the root. Its absence from the group shows that
  // the rules still hold once the root itself has been let through.
  folder.writeFile("node_modules/right/target/index.js", content);

  const DuplicateScanResult walked = finder(true).findDuplicates(root.string());
  ASSERT_EQ(walked.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(walked.groups[0], root), (std::set<std::string>{"left/index.js", "right/index.js"}));

  const DuplicateScanResult fromTree = finder(true).findDuplicates(diskTree(root));
  EXPECT_TRUE(fromTree.groups.empty());
  // Default stats mean that no file was even counted: the root was turned away before its children
  // were looked at.
  EXPECT_EQ(fromTree.stats, DuplicateScanStats{});
}

// A root that does not exist ends in a normal return, not an exception, and the caller still gets
// the one report that tells it the work is over.
TEST(DuplicateCandidateWalkTest, MissingRootGivesAnEmptyResultAndOneCompletionReport) {
  TemporaryFolder folder;
  ProgressRecorder recorder;
  // The path takes a detour through `..` and a double slash. The report and the unreadable place
  // below must both show it in its plain form, ending in a single `missing`.
  const DuplicateScanResult result = finder(true).findDuplicates(
      (folder / "missing/..//missing").string(), [&](const ScanProgress& progress) { recorder(progress); });
  EXPECT_EQ(result.stats, DuplicateScanStats{});
  ASSERT_EQ(recorder.reports().size(), 1u);
  EXPECT_EQ(recorder.reports()[0].phase, ScanPhase::completed);
  EXPECT_EQ(recorder.reports()[0].currentPath, (folder / "missing").string());
  // Not an empty folder: the result says the folder was never read.
  EXPECT_EQ(result.unreadablePlaces, (std::vector<UnreadablePlace>{{(folder / "missing").string(), std::strerror(ENOENT)}}));
  EXPECT_EQ(result.skippedEntries, 1);
}

// A file passed where a folder is expected is reported with the error for "not a folder"; it is
// not treated as a folder with one file in it.
TEST(DuplicateCandidateWalkTest, FileGivenAsTheFolderIsNamedAsUnreadable) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("notes.txt", seededBytes(5000, 26));

  const DuplicateScanResult result = finder(true).findDuplicates(file.string());

  EXPECT_TRUE(result.groups.empty());
  EXPECT_EQ(result.unreadablePlaces, (std::vector<UnreadablePlace>{{file.string(), std::strerror(ENOTDIR)}}));
}

// A system-call table that refuses to open chosen folders and to examine
// chosen entries, each with its own error, as a disk does.
class RefusingSystemCalls : public DirectorySystemCalls {
 public:
  // Matches on the last part of the path, so a listed name is refused at whatever depth it occurs.
  // `errno` is set before returning -1, as a real failed call leaves it for the caller.
  int openDirectory(int parent, const char* path) const override {
    if (const auto refused = folders.find(std::filesystem::path(path).filename().string()); refused != folders.end()) {
      errno = refused->second;
      return -1;
    }
    return DirectorySystemCalls::openDirectory(parent, path);
  }
  // Matches the bare entry name, whichever folder it lies in; names not listed go on to the real
  // call.
  int statEntry(int directory, const char* name, struct statx& result) const override {
    if (const auto refused = entries.find(name); refused != entries.end()) {
      errno = refused->second;
      return -1;
    }
    return DirectorySystemCalls::statEntry(directory, name, result);
  }

  // Folder name to the error that opening it gives.
  std::map<std::string, int> folders;
  // Entry name to the error that examining it gives.
  std::map<std::string, int> entries;
};

// Separates two kinds of failure. EACCES and EIO leave something behind that the user should hear
// about, while ENOENT means that the entry is gone, so it adds to the count but not to the named
// places.
TEST(DuplicateCandidateWalkTest, FoldersThatCannotBeReadAreNamedWithTheReasonAndVanishedOnesOnlyCounted) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5000, 27);
  for (const char* relative :
       {"a.bin", "locked/b.bin", "shaky/c.bin", "shaky/d.bin", "gone/e.bin", "fleeting.bin"}) {
    folder.writeFile(relative, content);
  }
  RefusingSystemCalls calls;
  calls.folders = {{"locked", EACCES}, {"gone", ENOENT}};
  // An entry that cannot be examined is reported under its folder: the EIO on `c.bin` names
  // `shaky`, while `d.bin` beside it is still compared.
  calls.entries = {{"c.bin", EIO}, {"fleeting.bin", ENOENT}};
  // Declared after `calls`, so it is destroyed first and the table outlives the time it is
  // installed.
  const DirectorySystemCalls::Override override(calls);

  const DuplicateScanResult result = finder(true).findDuplicates(folder.path().string());

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(result.groups[0], folder.path()), (std::set<std::string>{"a.bin", "shaky/d.bin"}));
  EXPECT_EQ(result.unreadablePlaces, (std::vector<UnreadablePlace>{{(folder / "locked").string(), std::strerror(EACCES)},
                                                                    {(folder / "shaky").string(), std::strerror(EIO)}}));
  // What vanished while the folder was read is counted, as the disk scan
  // counts it, but was never there to be missed.
  EXPECT_EQ(result.skippedEntries, 4);
}

// The same with real permissions: a folder that cannot be opened, one that
// can be listed but not entered, and a copy that cannot be opened.
TEST(DuplicateCandidateWalkTest, FoldersAndFilesWithoutPermissionAreNamedAndTheRestIsGrouped) {
  TemporaryFolder folder;
  const std::string kept = seededBytes(5000, 28);
  // A second content of another size, so that the pair of `open.bin` and `sealed.bin` would show
  // up as a group of its own if the sealed copy could be read.
  const std::string hidden = seededBytes(6000, 29);
  folder.writeFile("keep/a.bin", kept);
  folder.writeFile("keep/b.bin", kept);
  folder.writeFile("locked/c.bin", kept);
  folder.writeFile("listable/d.bin", kept);
  folder.writeFile("open.bin", hidden);
  const auto sealed = folder.writeFile("sealed.bin", hidden);
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
  // Read permission without search permission: the names in the folder can be listed, but `d.bin`
  // cannot be examined.
  ASSERT_EQ(::chmod((folder / "listable").c_str(), 0444), 0);
  // The file's own mode does not stop it from being examined, since that depends on the folders
  // above it. It is therefore found with its size, and the refusal comes when its content is
  // opened.
  ASSERT_EQ(::chmod(sealed.c_str(), 0), 0);

  DuplicateScanResult result;
  {
    // A privileged user is not held back by permission bits, so the search has to run under
    // another identity. The inner scope ends that identity before the results are checked.
    const sorvik::testing::ActingAsNobody nobody(folder.path());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    result = finder(true).findDuplicates(folder.path().string());
  }

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(result.groups[0], folder.path()), (std::set<std::string>{"keep/a.bin", "keep/b.bin"}));
  const std::string denied = std::strerror(EACCES);
  // The places are expected in path order. The sealed copy is named by its own path, unlike
  // `d.bin`, whose folder is named in its stead.
  EXPECT_EQ(result.unreadablePlaces, (std::vector<UnreadablePlace>{{(folder / "listable").string(), denied},
                                                                    {(folder / "locked").string(), denied},
                                                                    {sealed.string(), denied}}));
  // One each for `locked`, for `d.bin` and for `sealed.bin`.
  EXPECT_EQ(result.skippedEntries, 3);
}

// A system-call table that reports chosen folders as mount roots and can
// make every folder slow to open.
class MountingSystemCalls : public DirectorySystemCalls {
 public:
  // The delay applies to each folder opened, not to each file, so a flat folder is slowed once,
  // before its first entry is read.
  int openDirectory(int parent, const char* path) const override {
    std::this_thread::sleep_for(openDelay);
    return DirectorySystemCalls::openDirectory(parent, path);
  }
  int statEntry(int directory, const char* name, struct statx& result) const override {
    // The real call comes first, and the result is changed only if it succeeded, since a failed
    // call leaves nothing to mark.
    const int status = DirectorySystemCalls::statEntry(directory, name, result);
    if (status == 0 && mountRoots.contains(name)) {
      result.stx_attributes |= STATX_ATTR_MOUNT_ROOT;
      // The mask says which attributes the file system reports at all. Both bits are set, because
      // the attribute counts as known only with its mask bit.
      result.stx_attributes_mask |= STATX_ATTR_MOUNT_ROOT;
    }
    return status;
  }

  // Bare entry names, matched in whichever folder they occur.
  std::set<std::string> mountRoots;
  std::chrono::milliseconds openDelay{0};
};

// The third copy has the same content as the other two, so entering `mounted` would both enlarge
// the group and raise the count to 3.
TEST(DuplicateCandidateWalkTest, VolumeMountedInsideTheFolderIsNotEntered) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5000, 23);
  folder.writeFile("a.bin", content);
  folder.writeFile("b.bin", content);
  folder.writeFile("mounted/c.bin", content);
  MountingSystemCalls calls;
  calls.mountRoots = {"mounted"};
  const DirectorySystemCalls::Override override(calls);

  const DuplicateScanResult result = finder(true).findDuplicates(folder.path().string());

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(result.groups[0], folder.path()), (std::set<std::string>{"a.bin", "b.bin"}));
  EXPECT_EQ(result.stats.totalFilesScanned, 2);
}

// The same rule against a real mount, where the kernel reports the boundary and no table is
// installed.
TEST(DuplicateCandidateWalkTest, RealTmpfsMountedInsideTheFolderIsNotEntered) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5000, 24);
  folder.writeFile("a.bin", content);
  const sorvik::testing::MountedTmpfs tmpfs(folder / "tmpfs");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << ")";
  }
  // Written after the mount, so the file lands on the tmpfs and not in the folder underneath it.
  // It would pair with `a.bin` if the walk went in.
  folder.writeFile("tmpfs/b.bin", content);

  const DuplicateScanResult result = finder(true).findDuplicates(folder.path().string());

  EXPECT_TRUE(result.groups.empty());
  EXPECT_EQ(result.stats.totalFilesScanned, 1);
}

// Overlay files report the device of their layer: a copy in the lower layer
// and one written through the overlay are both compared.
TEST(DuplicateCandidateWalkTest, OverlayFilesOfEveryLayerAreCompared) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5000, 25);
  const sorvik::testing::MountedOverlay overlay(folder.path(), {{"dir/lower.bin", content}});
  if (!overlay.mounted()) {
    GTEST_SKIP() << "cannot mount an overlay here (" << overlay.error() << ")";
  }
  // Writing through the merged view puts this file in the upper layer, while `lower.bin` came with
  // the lower one.
  folder.writeFile("merged/dir/upper.bin", content);

  // The starting folder is itself a mount here, and it is entered: the rule about mounts concerns
  // those met further down.
  const DuplicateScanResult result = finder(true).findDuplicates(overlay.merged().string());

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(result.groups[0], overlay.merged()),
            (std::set<std::string>{"dir/lower.bin", "dir/upper.bin"}));
  EXPECT_EQ(result.stats.totalFilesScanned, 2);
}

// A number of files and how many reports of the scanning phase they should bring. With the walk
// slow enough this is the count divided by 256, rounded down: 255 gives 0, 256 gives 1 and 511
// still gives 1.
struct ReportCase {
  std::string name;
  int files;
  size_t expectedScanningReports;
};

class DuplicateWalkReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DuplicateWalkReportTest, ReportsOnEvery256thFileOnceTheWalkIsSlow) {
  const ReportCase& testCase = GetParam();
  TemporaryFolder folder;
  for (int index = 0; index < testCase.files; ++index) {
    // One byte per file, so that after 256 files the reported bytes are 256 as well.
    folder.writeFile("f" + std::to_string(index), "x");
  }
  MountingSystemCalls calls;
  // Reports also depend on elapsed time. Delaying the opening of the folder ensures that time has
  // passed before the first file is counted, so the file count alone decides.
  calls.openDelay = std::chrono::milliseconds(120);
  const DirectorySystemCalls::Override override(calls);
  ProgressRecorder recorder;

  finder(true).findDuplicates(folder.path().string(), [&](const ScanProgress& progress) { recorder(progress); });

  const auto scanning = recorder.reports(ScanPhase::scanning);
  // Must come before `scanning[0]` is read, and also checks the cases in which no report is
  // expected.
  ASSERT_EQ(scanning.size(), testCase.expectedScanningReports);
  if (!scanning.empty()) {
    EXPECT_EQ(scanning[0].scannedItems, 256);
    EXPECT_EQ(scanning[0].scannedBytes, 256);
    EXPECT_EQ(std::filesystem::path(scanning[0].currentPath).parent_path(), folder.path());
    EXPECT_FALSE(scanning[0].fractionCompleted.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, DuplicateWalkReportTest,
                         ::testing::Values(ReportCase{"Files255", 255, 0}, ReportCase{"Files256", 256, 1},
                                           ReportCase{"Files511", 511, 1}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// Compares one thread with eight on a tree of many small folders, where the order in which folders
// finish can vary from run to run.
TEST(DuplicateCandidateWalkTest, ParallelWalkFindsWhatASingleThreadFinds) {
  TemporaryFolder folder;
  for (int project = 0; project < 24; ++project) {
    for (int file = 0; file < 10; ++file) {
      const std::string relative =
          "p" + std::to_string(project) + "/d" + std::to_string(file % 3) + "/f" + std::to_string(file);
      // Every third project repeats the same contents; the others are unique.
      folder.writeFile(relative, seededBytes(4096 + 100 * static_cast<size_t>(file),
                                             static_cast<uint32_t>(project % 3 == 0 ? file : 1000 + project * 10 + file)));
    }
    if (project % 4 == 0) {
      // Adds a second name for `f0` in projects 0, 4, 8, 12, 16 and 20. A hard link frees no space
      // when removed and must not count as a copy: projects 4, 8, 16 and 20 hold unique contents
      // and would otherwise add four groups.
      ASSERT_EQ(::link((folder / ("p" + std::to_string(project) + "/d0/f0")).c_str(),
                       (folder / ("p" + std::to_string(project) + "/hard-link")).c_str()),
                0);
    }
  }

  const DuplicateScanResult single = finder(true, 1).findDuplicates(folder.path().string());
  const DuplicateScanResult parallel = finder(true, 8).findDuplicates(folder.path().string());

  EXPECT_EQ(single, parallel);
  // One group per file index, each drawn from the eight repeating projects.
  EXPECT_EQ(single.groups.size(), 10u);
  // The hard links are counted as scanned files although they bring no group: 240 + 6 = 246.
  EXPECT_EQ(single.stats.totalFilesScanned, 24 * 10 + 6);
}

// A real disk scan's tree leaves things out that a duplicate pass needs: a
// crowded folder keeps only its largest files, a build folder is measured
// whole, a folder the scan could not read holds nothing. The pass over the
// tree reads those folders again and finds what a walk of the folder finds.
struct ScanTreeCase {
  std::string name;
  // Fills the empty folder. It returns void, which lets a case use ASSERT macros inside it.
  std::function<void(TemporaryFolder&)> make;
  int filesKeptPerFolder;
  bool compactBuildFolders;
  // Applies to the duplicate pass and not to the scan, so a folder that the scan measured whole
  // can still be one that the pass has to enter.
  bool rulesOn;
  bool scanAsNobody;  // the scan could not open the folders without permission
  // Checked against the walk; the tree's groups are then compared with the walk's.
  size_t expectedGroups;
};

class DuplicateScanTreeTest : public ::testing::TestWithParam<ScanTreeCase> {};

// `pairs` pairs of copies in `folder`, each pair of its own content and size.
void writePairs(TemporaryFolder& folder, const std::string& relativeFolder, int pairs, uint32_t seed) {
  for (int pair = 0; pair < pairs; ++pair) {
    // Size and seed both move with the pair: pair 0 has 4096 bytes, pair 3 has 4144. Two calls
    // reuse the same sizes, so they need seed ranges that do not overlap.
    const std::string content = seededBytes(4096 + 16 * static_cast<size_t>(pair), seed + pair);
    folder.writeFile(relativeFolder + "/a" + std::to_string(pair) + ".bin", content);
    folder.writeFile(relativeFolder + "/b" + std::to_string(pair) + ".bin", content);
  }
}

TEST_P(DuplicateScanTreeTest, TheTreeOfADiskScanGivesWhatAWalkOfTheFolderGives) {
  const ScanTreeCase& testCase = GetParam();
  TemporaryFolder folder;
  testCase.make(folder);
  const FastBulkDiskScanner scanner(52'428'800, 500, 4, testCase.compactBuildFolders,
                                    testCase.filesKeptPerFolder, false, 4096);
  // Declared outside the branches so that the tree outlives the borrowed identity.
  std::optional<DiskScanResult> scan;
  if (testCase.scanAsNobody) {
    // Just the scan runs without permission. The identity ends with this block, so the two passes
    // below can read what the scan could not.
    const sorvik::testing::ActingAsNobody nobody(folder.path());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    scan = scanner.scan(folder.path().string());
  } else {
    scan = scanner.scan(folder.path().string());
  }

  const DuplicateScanResult walked = finder(testCase.rulesOn).findDuplicates(folder.path().string());
  const DuplicateScanResult fromTree = finder(testCase.rulesOn).findDuplicates(scan->root);
  // Keeps the order of the groups but not the order of the files within one, so both passes must
  // also list their groups in the same sequence.
  const auto groupFiles = [&](const DuplicateScanResult& result) {
    std::vector<std::set<std::string>> groups;
    for (const DuplicateGroup& group : result.groups) {
      groups.push_back(relativeFiles(group, folder.path()));
    }
    return groups;
  };
  EXPECT_EQ(walked.groups.size(), testCase.expectedGroups);
  EXPECT_EQ(groupFiles(fromTree), groupFiles(walked));
  EXPECT_EQ(fromTree.stats.totalFilesScanned, walked.stats.totalFilesScanned);
  EXPECT_EQ(fromTree.stats.totalReclaimableBytes, walked.stats.totalReclaimableBytes);
  EXPECT_EQ(fromTree.unreadablePlaces, walked.unreadablePlaces);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DuplicateScanTreeTest,
    ::testing::Values(
        // 100 files, 50 pairs, in one folder whose tree keeps 64.
        ScanTreeCase{"CrowdedFolder", [](TemporaryFolder& folder) { writePairs(folder, "photos", 50, 100); }, 64,
                     false, true, false, 50},
        // Subfolders of a crowded folder come from the tree, its own files
        // from disk, and a copy may lie in either.
        ScanTreeCase{"CrowdedFolderWithSubfolders",
                     [](TemporaryFolder& folder) {
                       // The root's 40 files and the 20 in `sub` both exceed the limit of 16,
                       // while `sub/deeper` with 5 files stays below it.
                       writePairs(folder, ".", 20, 200);
                       writePairs(folder, "sub", 10, 300);
                       writePairs(folder, "sub/deeper", 2, 400);
                       // Repeats pair 0 of the root, its smallest, which is among the files the
                       // tree drops. It joins that group as a third file, so the total stays 20 +
                       // 10 + 2 = 32.
                       folder.writeFile("sub/deeper/copy-of-root.bin", seededBytes(4096, 200));
                     },
                     16, false, true, false, 32},
        // Measured whole by the scan, walked by a pass that keeps build folders.
        ScanTreeCase{"FolderMeasuredWhole",
                     [](TemporaryFolder& folder) {
                       const std::string content = seededBytes(5000, 500);
                       folder.writeFile("node_modules/left/index.bin", content);
                       folder.writeFile("node_modules/right/index.bin", content);
                       folder.writeFile("src/index.bin", content);
                     },
                     64, true, false, false, 1},
        ScanTreeCase{"FolderTheScanCouldNotRead",
                     [](TemporaryFolder& folder) {
                       const std::string content = seededBytes(5000, 600);
                       folder.writeFile("open/a.bin", content);
                       folder.writeFile("locked/b.bin", content);
                       folder.writeFile("locked/inner/c.bin", content);
                       // Mode 0700 shuts out the scan's borrowed identity but not the owner, who
                       // runs the passes. `inner` is thus unknown to the tree and has to be
                       // discovered by the pass.
                       ASSERT_EQ(::chmod((folder / "locked").c_str(), 0700), 0);
                     },
                     64, false, true, true, 1}),
    [](const ::testing::TestParamInfo<ScanTreeCase>& info) { return info.param.name; });

// A crowded folder that a scan read whole but that cannot be read now:
// what the pass missed is said, not left out quietly.
TEST(DuplicateCandidateWalkTest, ACrowdedFolderThatCannotBeReadAgainIsNamed) {
  TemporaryFolder folder;
  writePairs(folder, "crowded", 20, 700);
  // Keeps 16 of the 40 files, so the pass must go back to disk for the rest.
  const FastBulkDiskScanner scanner(52'428'800, 500, 4, false, 16, false, 4096);
  const DiskScanResult scan = scanner.scan(folder.path().string());
  // Has to follow the scan: closed earlier, the folder would be one the scan could not read, which
  // is a different case.
  ASSERT_EQ(::chmod((folder / "crowded").c_str(), 0), 0);
  DuplicateScanResult result;
  {
    const sorvik::testing::ActingAsNobody nobody(folder.path());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    result = finder(true).findDuplicates(scan.root);
  }
  EXPECT_EQ(result.unreadablePlaces,
            (std::vector<UnreadablePlace>{{(folder / "crowded").string(), std::strerror(EACCES)}}));
  // The folder counts once, not once for each of its files.
  EXPECT_EQ(result.skippedEntries, 1);
}

// ---------------------------------------------------------------------------
// A Trash holds what was removed already: no road of the finder enters one,
// so no copy is paired with its own original in a Trash.

// The groups every road finds in `root`, each as files relative to it: a
// walk, a disk scan's tree, and the candidates that scan gathered (beside
// its tree, and alone).
std::map<std::string, std::set<std::set<std::string>>> groupsOfEveryRoad(const std::filesystem::path& root) {
  // The sixth argument is true here, unlike in the scans above that use just the tree, because two
  // of the roads below need `duplicateCandidates`.
  const DiskScanResult scan = FastBulkDiskScanner(52'428'800, 500, 4, true, 64, true, 4096).scan(root.string());
  const StagedDuplicateFinder duplicates = finder(true);
  const std::pair<std::string, DuplicateScanResult> roads[] = {
      {"walk", duplicates.findDuplicates(root.string())},
      {"tree", duplicates.findDuplicates(scan.root)},
      {"candidates", duplicates.findDuplicates(scan.duplicateCandidates, scan.root)},
      {"candidates alone", duplicates.findDuplicates(scan.duplicateCandidates, root.string())},
  };
  std::map<std::string, std::set<std::set<std::string>>> groups;
  for (const auto& [road, result] : roads) {
    // Creates the road's entry even if it found nothing, so an empty road is compared with the
    // expectation and fails instead of being passed over.
    groups[road];
    for (const DuplicateGroup& group : result.groups) {
      groups[road].insert(relativeFiles(group, root));
    }
  }
  return groups;
}

TEST(DuplicateCandidateWalkTest, NoRoadEntersTheHomeTrashButAFolderMerelyNamedLikeATrashIsNoTrash) {
  TemporaryFolder home;
  // The home Trash is the `Trash` folder below this variable's directory. Pointing it into the
  // fixture makes the folder written below the real home Trash for the length of the test.
  const sorvik::testing::ScopedEnvironment dataHome("XDG_DATA_HOME", (home / ".local/share").string());
  const std::string trashed = seededBytes(5000, 40);
  const std::string named = seededBytes(6000, 41);
  home.writeFile("docs/report.bin", trashed);
  home.writeFile(".local/share/Trash/files/report.bin", trashed);
  home.writeFile(".local/share/Trash/info/report.bin.trashinfo",
                 "[Trash Info]\nPath=" + (home / "docs/report.bin").string() + "\nDeletionDate=2024-01-01T00:00:00\n");
  // A Trash lies at the top of a volume: below a home, this is a folder.
  home.writeFile("docs/notes.bin", named);
  home.writeFile("docs/.Trash-1000/notes.bin", named);

  // The pair of `report.bin` files is missing on purpose: one of them lies in the Trash, which
  // leaves the original without a partner.
  const std::set<std::set<std::string>> expected{{"docs/.Trash-1000/notes.bin", "docs/notes.bin"}};
  for (const auto& [road, groups] : groupsOfEveryRoad(home.path())) {
    EXPECT_EQ(groups, expected) << road;
  }
}

TEST(DuplicateCandidateWalkTest, NoRoadEntersAVolumesTrashOfEitherForm) {
  if (!sorvik::testing::inPrivateMountNamespace()) {
    return;
  }
  TemporaryFolder folder;
  const std::filesystem::path volume = folder.makeFolder("volume");
  // The mount makes `volume` the top of a volume of its own, the place where a `.Trash` folder
  // counts as a Trash.
  const sorvik::testing::MountedTmpfs tmpfs(volume, "4m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string uid = std::to_string(::getuid());
  // Three contents of different sizes: one for each form of Trash and one that must still be
  // found, so a failure shows which form was entered.
  const std::string own = seededBytes(5000, 42);
  const std::string shared = seededBytes(6000, 43);
  const std::string kept = seededBytes(7000, 44);
  folder.writeFile("volume/own.bin", own);
  folder.writeFile("volume/.Trash-" + uid + "/files/own.bin", own);
  folder.writeFile("volume/shared.bin", shared);
  folder.makeFolder("volume/.Trash");
  // A shared Trash must have the sticky bit to be valid. The mode is set by chmod because the
  // umask does not alter it there.
  ASSERT_EQ(::chmod((volume / ".Trash").c_str(), 01777), 0);
  folder.writeFile("volume/.Trash/" + uid + "/files/shared.bin", shared);
  folder.writeFile("volume/a/kept.bin", kept);
  // This pair lies outside both Trashes and proves that the roads do search the volume, so an
  // empty result cannot pass.
  folder.writeFile("volume/b/kept.bin", kept);

  const std::set<std::set<std::string>> expected{{"a/kept.bin", "b/kept.bin"}};
  for (const auto& [road, groups] : groupsOfEveryRoad(volume)) {
    EXPECT_EQ(groups, expected) << road;
  }
}

// ---------------------------------------------------------------------------
// The candidates a disk scan gathered miss what the scan could not read: the
// pass over them names those folders as the walk of the folder names them.

TEST(DuplicateCandidateWalkTest, CandidatesBesideTheirTreeNameWhatTheScanCouldNotReadAsTheWalkDoes) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5000, 45);
  folder.writeFile("open/a.bin", content);
  folder.writeFile("open/b.bin", content);
  folder.writeFile("locked/c.bin", content);
  folder.writeFile("open/deeper/locked/d.bin", content);
  // Inside a folder the rules skip: neither road looks, so neither names it.
  folder.writeFile("node_modules/pkg/locked/e.bin", content);
  // The folders are closed after their files were written, and by mode 0700 just to others, so the
  // owner can still clean up.
  for (const char* locked : {"locked", "open/deeper/locked", "node_modules/pkg/locked"}) {
    ASSERT_EQ(::chmod((folder / locked).c_str(), 0700), 0);
  }

  DuplicateScanResult walked;
  DuplicateScanResult fromCandidates;
  {
    // Scan and both passes share the identity here, so the walk meets the same closed folders that
    // the scan met.
    const sorvik::testing::ActingAsNobody nobody(folder.path());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    const DiskScanResult scan =
        FastBulkDiskScanner(52'428'800, 500, 4, false, 64, true, 4096).scan(folder.path().string());
    walked = finder(true).findDuplicates(folder.path().string());
    fromCandidates = finder(true).findDuplicates(scan.duplicateCandidates, scan.root);
  }

  const std::string denied = std::strerror(EACCES);
  EXPECT_EQ(walked.unreadablePlaces,
            (std::vector<UnreadablePlace>{{(folder / "locked").string(), denied},
                                          {(folder / "open/deeper/locked").string(), denied}}));
  EXPECT_EQ(fromCandidates.unreadablePlaces, walked.unreadablePlaces);
  // The two named folders; the one below `node_modules` is left out of the count too.
  EXPECT_EQ(fromCandidates.skippedEntries, 2);
  ASSERT_EQ(fromCandidates.groups.size(), 1u);
  EXPECT_EQ(relativeFiles(fromCandidates.groups[0], folder.path()),
            (std::set<std::string>{"open/a.bin", "open/b.bin"}));
}

// The token is cancelled before the search begins, so both ways must end by exception, without a
// partial result.
TEST(DuplicateCandidateWalkTest, CancelledWalkReturnsNothing) {
  RulesFixture fixture;
  vorn::CancellationSource source;
  source.cancel();
  ProgressRecorder recorder;
  EXPECT_THROW(finder(true).findDuplicates(fixture.folder.path().string(),
                                           [&](const ScanProgress& progress) { recorder(progress); },
                                           source.token()),
               vorn::CancellationError);
  // Not even the completion report is sent, so a listener cannot take a cancelled search for a
  // finished one.
  EXPECT_TRUE(recorder.reports().empty());
  EXPECT_THROW(finder(true).findDuplicates(diskTree(fixture.folder.path()), {}, source.token()),
               vorn::CancellationError);
}

}  // namespace
}  // namespace sorvik
