#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "DuplicateTestFiles.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornChecksum.h"
#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace sorvik {
namespace {

using sorvik::testing::allocatedBytesOf;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::ProgressRecorder;
using sorvik::testing::seededBytes;
using sorvik::testing::TemporaryFolder;

StagedDuplicateFinder finder(int64_t minimumFileSize = 0, int64_t maxConcurrency = 4) {
  return StagedDuplicateFinder(minimumFileSize, true, true, true, maxConcurrency);
}

IndexedDuplicateCandidate candidate(const std::filesystem::path& path,
                                    std::optional<double> modificationTime = std::nullopt) {
  return {path.string(), static_cast<int64_t>(std::filesystem::file_size(path)), modificationTime};
}

std::vector<std::string> paths(std::initializer_list<std::filesystem::path> files) {
  std::vector<std::string> result;
  for (const auto& file : files) {
    result.push_back(file.string());
  }
  return result;
}

// ---------------------------------------------------------------------------
// Statistics: which stage each kind of look-alike reaches.

struct StatsCase {
  std::string name;
  std::vector<std::string> contents;  // one file each, in candidate order
  int64_t minimumFileSize;
  DuplicateScanStats expected;  // its reclaimable bytes: see savedCopies
  bool partialStageRuns;
  bool fullStageRuns;
  // The copies whose blocks a group saves (the first file's blocks each).
  int64_t savedCopies = 0;
};

std::string withByteAt(std::string bytes, size_t offset) {
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
  return bytes;
}

const std::string base10k = seededBytes(10'000, 1);
const std::string base20k = seededBytes(20'000, 2);

class DuplicateStatsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(DuplicateStatsTest, StopsAtTheStageWhereFilesDiffer) {
  const StatsCase& testCase = GetParam();
  TemporaryFolder folder;
  std::vector<IndexedDuplicateCandidate> candidates;
  int64_t totalBytes = 0;
  for (size_t index = 0; index < testCase.contents.size(); ++index) {
    candidates.push_back(candidate(folder.writeFile("f" + std::to_string(index), testCase.contents[index])));
    totalBytes += static_cast<int64_t>(testCase.contents[index].size());
  }
  DuplicateScanStats expected = testCase.expected;
  expected.totalReclaimableBytes = testCase.savedCopies == 0 ? 0 : testCase.savedCopies * allocatedBytesOf(folder / "f0");
  ProgressRecorder recorder;
  const DuplicateScanResult result = finder(testCase.minimumFileSize)
                                         .findDuplicates(candidates, folder.path().string(),
                                                         [&](const ScanProgress& progress) { recorder(progress); });

  EXPECT_EQ(result.stats, expected);
  EXPECT_EQ(static_cast<int64_t>(result.groups.size()), testCase.expected.duplicateGroupCount);
  EXPECT_EQ(recorder.reports(ScanPhase::hashingPartial).empty(), !testCase.partialStageRuns);
  EXPECT_EQ(recorder.reports(ScanPhase::hashingFull).empty(), !testCase.fullStageRuns);
  const auto reports = recorder.reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(recorder.reports(ScanPhase::completed).size(), 1u);
  EXPECT_EQ(reports.back().phase, ScanPhase::completed);
  EXPECT_EQ(reports.back().scannedItems, testCase.expected.totalFilesScanned);
  EXPECT_EQ(reports.back().scannedBytes, totalBytes);
  EXPECT_EQ(reports.back().currentPath, folder.path().string());
  EXPECT_EQ(reports.back().fractionCompleted, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, DuplicateStatsTest,
    ::testing::Values(
        StatsCase{"EmptyList", {}, 4096, {0, 0, 0, 0, 0}, false, false},
        StatsCase{"UniqueSizesAreNeverOpened",
                  {seededBytes(5000, 1), seededBytes(6000, 1), seededBytes(7000, 1)}, 4096, {3, 0, 0, 0, 0},
                  false, false},
        StatsCase{"BelowMinimumCountsButIsNeverHashed",
                  {seededBytes(100, 3), seededBytes(100, 3), seededBytes(5000, 4)}, 4096, {3, 0, 0, 0, 0},
                  false, false},
        StatsCase{"FirstBytesDiffer", {base10k, withByteAt(base10k, 0)}, 4096, {2, 2, 0, 0, 0}, true, false},
        StatsCase{"LastBytesDiffer", {base10k, withByteAt(base10k, 9'999)}, 4096, {2, 2, 0, 0, 0}, true, false},
        StatsCase{"OnlyTheMiddleDiffers", {base20k, withByteAt(base20k, 10'000)}, 4096, {2, 2, 2, 0, 0}, true,
                  true},
        StatsCase{"IdenticalPair", {base10k, base10k, withByteAt(base10k, 0)}, 4096, {3, 3, 2, 1, 0}, true, true,
                  1},
        StatsCase{"NegativeMinimumMakesEmptyFilesOneGroup", {"", "", ""}, -1, {3, 3, 3, 1, 0}, true, true}),
    [](const ::testing::TestParamInfo<StatsCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Orders.

TEST(StagedDuplicateFinderTest, CopiesAreOldestFirstWithUndatedLastAndTiesByPath) {
  TemporaryFolder folder;
  const std::string content = seededBytes(10'000, 7);
  const auto newer = folder.writeFile("a/newer.bin", content);
  const auto older = folder.writeFile("b/older.bin", content);
  const auto undated = folder.writeFile("0/undated.bin", content);
  const std::string tied = seededBytes(6'000, 8);
  const auto tiedB = folder.writeFile("tied-b.bin", tied);
  const auto tiedA = folder.writeFile("tied-a.bin", tied);

  const DuplicateScanResult result = finder().findDuplicates(
      {candidate(newer, 2000), candidate(undated), candidate(older, 1000), candidate(tiedB, 500),
       candidate(tiedA, 500)},
      folder.path().string());

  ASSERT_EQ(result.groups.size(), 2u);
  const DuplicateGroup& triple = result.groups[0];
  EXPECT_EQ(triple.files, paths({older, newer, undated}));
  EXPECT_EQ(triple.fileDates, (std::vector<std::optional<Date>>{vorn::dateFromTimeInterval(1000),
                                                                 vorn::dateFromTimeInterval(2000), std::nullopt}));
  EXPECT_EQ(triple.modificationDate(older.string()), vorn::dateFromTimeInterval(1000));
  EXPECT_EQ(triple.fileSize, 10'000);
  // What two of the copies take on the disk, not their length.
  EXPECT_EQ(triple.reclaimableBytes(), 2 * allocatedBytesOf(older));
  EXPECT_EQ(triple.hash, vorn::VornChecksum::sha256OfBytes(content));
  EXPECT_EQ(triple.id(), triple.hash);
  EXPECT_EQ(result.groups[1].files, paths({tiedA, tiedB}));
}

// A search from candidates keeps each file as its folder's number and its
// name; the copies of a group still come in the order of their whole paths
// (undated: by path alone), whatever order the candidates were listed in.
// Folders one of whose names begins another's ("a" beside "a-b", "a.b"),
// one name in several folders, a folder listed, left and listed again, a
// file right in the root and a path listed in another spelling.
struct PathOrderCase {
  std::string name;
  std::vector<std::string> files;  // relative, in candidate order; the content is the text before the first ":"
  friend void PrintTo(const PathOrderCase& pathCase, std::ostream* out) { *out << pathCase.name; }
};

class DuplicatePathOrderTest : public ::testing::TestWithParam<PathOrderCase> {};

TEST_P(DuplicatePathOrderTest, CopiesFromCandidatesComeInTheOrderOfTheirWholePaths) {
  TemporaryFolder folder;
  const std::string root = folder.path().string();
  std::vector<IndexedDuplicateCandidate> candidates;
  std::map<std::string, std::vector<std::string>> expected;  // content → whole paths
  for (const std::string& listed : GetParam().files) {
    const std::string content = listed.substr(0, listed.find(':'));
    const std::string relative = listed.substr(listed.find(':') + 1);
    const auto file = folder.writeFile(relative, seededBytes(6'000, static_cast<uint32_t>(content[0])));
    expected[content].push_back(file.string());
    // A path in another spelling is grouped by its standard one.
    if (relative.find("/./") != std::string::npos) {
      candidates.push_back({root + "/" + relative, 6'000, std::nullopt});
      continue;
    }
    candidates.push_back(candidate(file));
  }
  std::set<std::vector<std::string>> wanted;
  for (auto& [content, files] : expected) {
    for (std::string& file : files) {
      file = vorn::standardizedPath(file);
    }
    std::sort(files.begin(), files.end());
    wanted.insert(files);
  }
  const DuplicateCandidateList shared(candidates);
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "a list held alone" : "a shared list");
    const DuplicateScanResult result =
        finder().findDuplicates(alone ? DuplicateCandidateList(candidates) : shared, root);
    std::set<std::vector<std::string>> found;
    for (const DuplicateGroup& group : result.groups) {
      found.insert(group.files.toVector());
    }
    EXPECT_EQ(found, wanted);
  }
  EXPECT_EQ(shared, candidates);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicatePathOrderTest,
    ::testing::Values(
        PathOrderCase{"FolderBeginningAnother", {"x:a/z.bin", "x:a-b/z.bin", "x:a.b/z.bin", "x:a/b/z.bin"}},
        PathOrderCase{"OneNameInSeveralFolders",
                      {"x:deep/one/same.bin", "x:deep/two/same.bin", "x:same.bin", "y:deep/one/same", "y:same"}},
        PathOrderCase{"FolderListedAgain",
                      {"x:f/b.bin", "y:g/b.bin", "x:g/a.bin", "y:f/c.bin", "x:f/a.bin", "y:f/a-longer-name-than-fits.bin"}},
        PathOrderCase{"NamesOfOneFolder", {"x:f/b", "x:f/a", "x:f/a.bin", "x:f/A", "x:f/\xff", "x:f/\xe9t\xe9"}},
        PathOrderCase{"OtherSpelling", {"x:f/./b.bin", "x:f/a.bin", "x:e/./c.bin"}}),
    [](const ::testing::TestParamInfo<PathOrderCase>& info) { return info.param.name; });

TEST(StagedDuplicateFinderTest, GroupsAreLargestSavingFirstThenByHash) {
  TemporaryFolder folder;
  std::vector<IndexedDuplicateCandidate> candidates;
  const auto addCopies = [&](const std::string& name, const std::string& content, int copies) {
    for (int copy = 0; copy < copies; ++copy) {
      candidates.push_back(candidate(folder.writeFile(name + std::to_string(copy), content)));
    }
  };
  addCopies("five-", seededBytes(200'000, 1), 5);   // saves 800,000
  addCopies("two-", seededBytes(1'000'000, 2), 2);  // saves 1,000,000
  addCopies("x-", seededBytes(5'000, 3), 2);        // saves 5,000
  addCopies("y-", seededBytes(5'000, 4), 2);        // saves 5,000

  const DuplicateScanResult result = finder().findDuplicates(candidates, folder.path().string());

  ASSERT_EQ(result.groups.size(), 4u);
  EXPECT_EQ(result.groups[0].fileSize, 1'000'000);
  EXPECT_EQ(result.groups[1].fileSize, 200'000);
  EXPECT_EQ(result.groups[1].files.size(), 5u);
  EXPECT_LT(result.groups[2].hash, result.groups[3].hash);
  const int64_t saved = 4 * allocatedBytesOf(folder / "five-0") + allocatedBytesOf(folder / "two-0") +
                        allocatedBytesOf(folder / "x-0") + allocatedBytesOf(folder / "y-0");
  EXPECT_EQ(result.stats, (DuplicateScanStats{11, 11, 11, 4, saved}));
}

TEST(StagedDuplicateFinderTest, ALastHeldCandidateListGoesBeforeTheHashingAndASharedOneStays) {
  TemporaryFolder folder;
  const std::string content = seededBytes(9'000, 6);
  std::vector<IndexedDuplicateCandidate> candidates{candidate(folder.writeFile("a", content)),
                                                    candidate(folder.writeFile("b", content)),
                                                    candidate(folder.writeFile("lone", seededBytes(7'000, 7)))};
  const DuplicateCandidateList kept(candidates);

  DuplicateCandidateList handedOn(candidates);
  const std::weak_ptr<const std::vector<IndexedDuplicateCandidate>> watched = handedOn.stored();
  std::vector<bool> goneWhileHashing;
  const DuplicateScanResult result =
      finder().findDuplicates(std::move(handedOn), folder.path().string(), [&](const ScanProgress& progress) {
        if (progress.phase == ScanPhase::hashingPartial || progress.phase == ScanPhase::hashingFull) {
          goneWhileHashing.push_back(watched.expired());
        }
      });
  ASSERT_FALSE(goneWhileHashing.empty());
  EXPECT_EQ(std::count(goneWhileHashing.begin(), goneWhileHashing.end(), false), 0);
  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(result.stats.totalFilesScanned, 3);

  // A list someone else holds is only read.
  EXPECT_EQ(finder().findDuplicates(kept, folder.path().string()).groups, result.groups);
  EXPECT_EQ(kept.size(), 3u);
}

// A list the finder holds alone gives its paths to the entries rather than
// copying them; the groups are the same byte for byte as from a list someone
// else holds, which keeps every path it had. Names that are no UTF-8, paths
// listed in other spellings, hard links of one file.
TEST(StagedDuplicateFinderTest, AListHeldAloneGivesTheGroupsASharedOneGivesAndTheSharedOneKeepsItsPaths) {
  TemporaryFolder folder;
  const std::string content = seededBytes(9'000, 8);
  const auto latin = folder.writeFile("caf\xe9.bin", content);
  const auto broken = folder.writeFile("sub/\xff\xfe-\xc3.bin", content);
  const auto plain = folder.writeFile("sub/plain.bin", content);
  const auto original = folder.writeFile("other/original.bin", seededBytes(12'000, 9));
  const auto copy = folder.writeFile("other/copy.bin", seededBytes(12'000, 9));
  const auto link = folder / "other/link.bin";
  ASSERT_EQ(::link(original.c_str(), link.c_str()), 0);
  const std::string root = folder.path().string();
  const std::vector<IndexedDuplicateCandidate> listed{
      candidate(latin),
      {root + "/sub/./\xff\xfe-\xc3.bin", static_cast<int64_t>(content.size()), 100.0},
      {root + "//sub/plain.bin", static_cast<int64_t>(content.size()), std::nullopt},
      candidate(original, 50.0),
      candidate(copy),
      candidate(link),
      candidate(folder.writeFile("lone.bin", seededBytes(7'000, 10)))};

  const DuplicateCandidateList shared(listed);
  const DuplicateScanResult fromShared = finder().findDuplicates(shared, root);
  EXPECT_EQ(shared, listed);
  const DuplicateScanResult fromOwn = finder().findDuplicates(DuplicateCandidateList(listed), root);

  ASSERT_EQ(fromShared.groups.size(), 2u);
  EXPECT_EQ(fromOwn.groups, fromShared.groups);
  EXPECT_EQ(fromOwn.stats, fromShared.stats);
  std::set<std::string> grouped;
  for (const DuplicateGroup& group : fromOwn.groups) {
    grouped.insert(group.files.begin(), group.files.end());
  }
  EXPECT_EQ(grouped, (std::set<std::string>{latin.string(), broken.string(), plain.string(), original.string(),
                                            copy.string()}));
}

// ---------------------------------------------------------------------------
// Progress.

TEST(StagedDuplicateFinderTest, EveryStageEndsWithAFullReportAndCountsOnlyItsOwnFiles) {
  TemporaryFolder folder;
  std::vector<IndexedDuplicateCandidate> candidates;
  const std::string content = seededBytes(9'000, 5);
  for (int copy = 0; copy < 3; ++copy) {
    candidates.push_back(candidate(folder.writeFile("copy" + std::to_string(copy), content)));
  }
  candidates.push_back(candidate(folder.writeFile("trap", withByteAt(content, 0))));
  ProgressRecorder recorder;

  finder(0, 2).findDuplicates(candidates, "/root", [&](const ScanProgress& progress) { recorder(progress); });

  const auto partial = recorder.reports(ScanPhase::hashingPartial);
  ASSERT_FALSE(partial.empty());
  EXPECT_EQ(partial.back().scannedItems, 4);
  EXPECT_EQ(partial.back().scannedBytes, 36'000);
  EXPECT_EQ(partial.back().fractionCompleted, 1.0);
  const auto full = recorder.reports(ScanPhase::hashingFull);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.back().scannedItems, 3);
  EXPECT_EQ(full.back().fractionCompleted, 1.0);
  for (const ScanProgress& report : recorder.reports()) {
    if (report.phase != ScanPhase::completed) {
      EXPECT_NE(report.currentPath.find(folder.path().string()), std::string::npos) << report.currentPath;
    }
  }
  EXPECT_EQ(recorder.reports().back().currentPath, "/root");
}

// Sparse files can claim a length of 2^63 - 1 bytes (tmpfs allows it): the
// byte total of every entry point stops at the largest value, never wraps.
TEST(StagedDuplicateFinderTest, ByteTotalsOfHugeSparseFilesStopAtTheLargestValue) {
  const int64_t most = std::numeric_limits<int64_t>::max();
  const auto completedBytes = [](const ProgressRecorder& recorder) {
    const auto completed = recorder.reports(ScanPhase::completed);
    return completed.empty() ? int64_t{-1} : completed.back().scannedBytes;
  };
  {
    ProgressRecorder recorder;
    finder().findDuplicates({{"/nowhere/a.img", most, std::nullopt}, {"/nowhere/b.img", most, std::nullopt}}, "/r",
                            [&](const ScanProgress& progress) { recorder(progress); });
    EXPECT_EQ(completedBytes(recorder), most);
  }
  {
    const DiskNode root(std::nullopt, "r", "/nowhere", true, 0, most, 2,
                        {DiskNode(std::nullopt, "a.img", "/nowhere/a.img", false, 0, most, 1),
                         DiskNode(std::nullopt, "b.img", "/nowhere/b.img", false, 0, most, 1)});
    ProgressRecorder recorder;
    finder().findDuplicates(root, [&](const ScanProgress& progress) { recorder(progress); });
    EXPECT_EQ(completedBytes(recorder), most);
  }
  TemporaryFolder folder;
  MountedTmpfs tmpfs(folder / "tmpfs");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  // Their first bytes differ, so no stage has to read them whole.
  for (const char* name : {"a.img", "b.img"}) {
    const auto file = folder.writeFile(std::filesystem::path("tmpfs") / name, name);
    ASSERT_EQ(::truncate(file.c_str(), most), 0) << file;
  }
  ProgressRecorder recorder;
  finder(0, 1).findDuplicates((folder / "tmpfs").string(), [&](const ScanProgress& progress) { recorder(progress); });
  EXPECT_EQ(completedBytes(recorder), most);
}

// ---------------------------------------------------------------------------
// Files that change under the scan.

TEST(StagedDuplicateFinderTest, CopyRemovedAfterGatheringDropsOutSilently) {
  TemporaryFolder folder;
  const std::string content = seededBytes(12'000, 9);
  std::vector<IndexedDuplicateCandidate> candidates;
  for (const char* name : {"a", "b", "c"}) {
    candidates.push_back(candidate(folder.writeFile(name, content)));
  }
  std::filesystem::remove(folder / "b");

  const DuplicateScanResult result = finder().findDuplicates(candidates, folder.path().string());

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(result.groups[0].files, paths({folder / "a", folder / "c"}));
  EXPECT_EQ(result.stats, (DuplicateScanStats{3, 3, 2, 1, allocatedBytesOf(folder / "a")}));
  EXPECT_TRUE(result.unreadablePlaces.empty());
  EXPECT_EQ(result.skippedEntries, 0);
}

struct VanishCase {
  std::string name;
  size_t size;        // small files are hashed whole, large ones compared with the first
  std::string removed;
};

class DuplicateVanishTest : public ::testing::TestWithParam<VanishCase> {};

TEST_P(DuplicateVanishTest, CopyRemovedBetweenFingerprintAndFullHashLeavesTheOthersGrouped) {
  const VanishCase& testCase = GetParam();
  TemporaryFolder folder;
  const std::string content = seededBytes(testCase.size, 10);
  std::vector<IndexedDuplicateCandidate> candidates;
  for (const char* name : {"a", "b", "c"}) {
    candidates.push_back(candidate(folder.writeFile(name, content)));
  }
  ProgressRecorder recorder;
  const auto onProgress = [&](const ScanProgress& progress) {
    recorder(progress);
    if (progress.phase == ScanPhase::hashingPartial && progress.scannedItems == 3) {
      std::filesystem::remove(folder / testCase.removed);
    }
  };

  const DuplicateScanResult result = finder().findDuplicates(candidates, folder.path().string(), onProgress);

  ASSERT_EQ(result.groups.size(), 1u);
  std::vector<std::string> expected;
  for (const char* name : {"a", "b", "c"}) {
    if (name != testCase.removed) {
      expected.push_back((folder / name).string());
    }
  }
  EXPECT_EQ(result.groups[0].files, expected);
  EXPECT_EQ(result.stats, (DuplicateScanStats{3, 3, 3, 1, allocatedBytesOf(expected.front())}));
  // The vanished copy still counts in the progress of the stage that lost it.
  EXPECT_EQ(recorder.reports(ScanPhase::hashingFull).back().scannedItems, 3);
  EXPECT_TRUE(result.unreadablePlaces.empty());
}

// A copy that cannot be read by the full-hash stage: as the first file of
// its work item, whose bytes the others are compared with, or as one of the
// others. It is named; the copies that could be read stay one group.
class DuplicateUnreadableCopyTest : public ::testing::TestWithParam<VanishCase> {};

TEST_P(DuplicateUnreadableCopyTest, CopyThatBecomesUnreadableBeforeTheFullHashIsNamed) {
  const VanishCase& testCase = GetParam();
  TemporaryFolder folder;
  const std::string content = seededBytes(testCase.size, 11);
  std::vector<IndexedDuplicateCandidate> candidates;
  for (const char* name : {"a", "b", "c"}) {
    const auto file = folder.writeFile(name, content);
    candidates.push_back(candidate(file));
    // The unprivileged user must own its copies to take their permission away.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(file.c_str(), sorvik::testing::nobodyUser, sorvik::testing::nobodyUser), 0);
    }
  }
  const std::string sealed = (folder / testCase.removed).string();
  const auto onProgress = [&](const ScanProgress& progress) {
    if (progress.phase == ScanPhase::hashingPartial && progress.scannedItems == 3) {
      ::chmod(sealed.c_str(), 0);
    }
  };

  DuplicateScanResult result;
  {
    const sorvik::testing::ActingAsNobody nobody(folder.path());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    result = finder().findDuplicates(candidates, folder.path().string(), onProgress);
  }

  ASSERT_EQ(result.groups.size(), 1u);
  std::vector<std::string> expected;
  for (const char* name : {"a", "b", "c"}) {
    if (name != testCase.removed) {
      expected.push_back((folder / name).string());
    }
  }
  EXPECT_EQ(result.groups[0].files, expected);
  EXPECT_EQ(result.unreadablePlaces, (std::vector<UnreadablePlace>{{sealed, std::strerror(EACCES)}}));
  EXPECT_EQ(result.skippedEntries, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DuplicateVanishTest,
                         ::testing::Values(VanishCase{"SmallFirst", 12'000, "a"}, VanishCase{"SmallLast", 12'000, "c"},
                                           VanishCase{"LargeFirst", 300'000, "a"},
                                           VanishCase{"LargeMiddle", 300'000, "b"}),
                         [](const ::testing::TestParamInfo<VanishCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Files, DuplicateUnreadableCopyTest,
                         ::testing::Values(VanishCase{"SmallFirst", 12'000, "a"}, VanishCase{"SmallLast", 12'000, "c"},
                                           VanishCase{"LargeFirst", 300'000, "a"},
                                           VanishCase{"LargeMiddle", 300'000, "b"}),
                         [](const ::testing::TestParamInfo<VanishCase>& info) { return info.param.name; });

// A copy whose path is swapped for a link to its twin after the fingerprints
// were read must not be read through the link: the group would then hold
// one file twice, and cleaning the folder would select the only real copy.
enum class Replacement { symbolicLink, hardLink };

struct SwapCase {
  std::string name;
  Replacement replacement;
  bool walkTheFolder;  // else a candidate list
};

class DuplicateSwapTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(DuplicateSwapTest, CopyReplacedByALinkToItsTwinBeforeTheFullHashIsLeftOut) {
  const SwapCase& testCase = GetParam();
  TemporaryFolder folder;
  const std::string content = seededBytes(300'000, 17);
  const auto real = folder.writeFile("photos/a.jpg", content);
  const auto swapped = folder.writeFile("backup/b.jpg", content);
  bool replaced = false;
  const auto onProgress = [&](const ScanProgress& progress) {
    if (!replaced && progress.phase == ScanPhase::hashingPartial && progress.fractionCompleted == 1.0) {
      std::filesystem::remove(swapped);
      if (testCase.replacement == Replacement::symbolicLink) {
        std::filesystem::create_symlink(real, swapped);
      } else {
        std::filesystem::create_hard_link(real, swapped);
      }
      replaced = true;
    }
  };
  const StagedDuplicateFinder oneAtATime = finder(0, 1);

  const DuplicateScanResult result =
      testCase.walkTheFolder
          ? oneAtATime.findDuplicates(folder.path().string(), onProgress)
          // The swapped path is the older copy: the one a folder cleanup keeps.
          : oneAtATime.findDuplicates({candidate(real, 2.0e9), candidate(swapped, 1.0e9)}, folder.path().string(),
                                      onProgress);

  ASSERT_TRUE(replaced);
  EXPECT_TRUE(result.groups.empty()) << result.groups.front().files.front();
  EXPECT_EQ(result.stats, (DuplicateScanStats{2, 2, 2, 0, 0}));
  // Left out on purpose: a link is no unreadable copy.
  EXPECT_TRUE(result.unreadablePlaces.empty());
  EXPECT_FALSE(
      DuplicateTreeBuilder::selectSafeCopiesInsideFolder(folder.path().string(), result.groups).contains(real));
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, DuplicateSwapTest,
    ::testing::Values(SwapCase{"SymbolicLinkInACandidateList", Replacement::symbolicLink, false},
                      SwapCase{"HardLinkInACandidateList", Replacement::hardLink, false},
                      SwapCase{"SymbolicLinkInAFolderWalk", Replacement::symbolicLink, true},
                      SwapCase{"HardLinkInAFolderWalk", Replacement::hardLink, true}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return info.param.name; });

// Copies that change while the full-hash stage runs: every group must hold
// the content its hash names, as each copy was read. 32 copies make two work
// items of 16; the first copy and every copy of the second item change once
// the first item has been read.
TEST(StagedDuplicateFinderTest, CopiesChangedBetweenTwoWorkItemsAreGroupedByWhatEachItemRead) {
  TemporaryFolder folder;
  // Two large sparse copies (one block written each, or they would free
  // nothing and never be read) come first in the stage (largest first) and
  // keep it busy past the report interval; from then on the callback sleeps
  // through the interval at every report, so the next report is due when
  // the first item of the small copies is folded in: after its reads,
  // before the second item starts.
  for (const char* name : {"sparse/a", "sparse/b"}) {
    std::filesystem::resize_file(folder.writeFile(name, "x"), 384u << 20);
  }
  const std::string before = seededBytes(300'000, 18);
  const std::string after = withByteAt(before, 150'000);
  std::vector<IndexedDuplicateCandidate> candidates = {candidate(folder / "sparse/a"), candidate(folder / "sparse/b")};
  std::vector<std::filesystem::path> copies;
  for (int copy = 0; copy < 32; ++copy) {
    copies.push_back(folder.writeFile("copy-" + std::to_string(100 + copy), before));
    candidates.push_back(candidate(copies.back()));
  }
  int64_t changedAt = 0;
  const auto onProgress = [&](const ScanProgress& progress) {
    if (progress.phase != ScanPhase::hashingFull || changedAt != 0) {
      return;
    }
    if (progress.scannedItems <= 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      return;
    }
    changedAt = progress.scannedItems;
    folder.writeFile(copies[0].filename(), after);  // in place: the same file
    for (size_t copy = 16; copy < copies.size(); ++copy) {
      folder.writeFile(copies[copy].filename(), after);
    }
  };

  const DuplicateScanResult result = finder(0, 1).findDuplicates(candidates, folder.path().string(), onProgress);

  ASSERT_GT(changedAt, 2);
  ASSERT_LE(changedAt, 2 + 16) << "the change came after the second work item had started";
  std::set<std::string> grouped;
  for (const DuplicateGroup& group : result.groups) {
    if (group.fileSize != static_cast<int64_t>(before.size())) {
      continue;
    }
    for (const std::string& file : group.files) {
      grouped.insert(file);
      // The first copy changed after it was read; every other one was read once, either side of the change.
      if (file != copies[0].string()) {
        EXPECT_EQ(vorn::VornChecksum::sha256(file), group.hash) << file;
      }
    }
  }
  EXPECT_EQ(grouped.size(), copies.size());
  EXPECT_EQ(result.stats.duplicateGroupCount, 3);
}

// The bytes this process has read so far (every thread's read calls, holes
// of a sparse file included), from the kernel's own count.
int64_t bytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// Large sparse images holding a little data each: what they hold is read
// and compared, their holes are not; a hole equals written zeros, and the
// group's hash is the SHA-256 of the whole content.
TEST(StagedDuplicateFinderTest, HolesAreNotReadButCountAsTheirZeros) {
  TemporaryFolder folder;
  constexpr int64_t length = int64_t{1} << 30;
  constexpr int64_t dataAt = int64_t{512} << 20;
  const std::string data = seededBytes(4 << 20, 21);
  const auto image = [&](const std::string& name, const std::string& held, bool zerosWrittenAtStart) {
    const std::filesystem::path path = folder.path() / name;
    std::fstream(path, std::ios::out | std::ios::binary).close();
    std::filesystem::resize_file(path, static_cast<uintmax_t>(length));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(dataAt);
    file.write(held.data(), static_cast<std::streamsize>(held.size()));
    if (zerosWrittenAtStart) {
      const std::string zeros(1 << 20, '\0');
      file.seekp(0);
      file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    return path;
  };
  const std::filesystem::path a = image("a.img", data, false);
  if (allocatedBytesOf(a) >= length) {
    GTEST_SKIP() << "this file system keeps no holes";
  }
  const std::filesystem::path b = image("b.img", data, false);
  const std::filesystem::path written = image("written.img", data, true);
  const std::filesystem::path other = image("other.img", withByteAt(data, 3 << 20), false);

  const int64_t before = bytesReadByThisProcess();
  const DuplicateScanResult result =
      finder(0, 2).findDuplicates({candidate(a), candidate(b), candidate(written), candidate(other)},
                                  folder.path().string());
  const int64_t read = bytesReadByThisProcess() - before;

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(result.groups[0].files.toVector(), paths({a, b, written}));
  EXPECT_EQ(result.groups[0].hash, vorn::VornChecksum::sha256(a.string()));
  // Four images of 1 GiB: what they hold is 4 MiB each (1 MiB more for the
  // written zeros), read once to compare and once more where hashed alone.
  EXPECT_LT(read, int64_t{64} << 20) << "the holes were read";
}

TEST(StagedDuplicateFinderTest, LargeLookAlikesThatDifferOnlyInTheMiddleFormTheirOwnGroups) {
  TemporaryFolder folder;
  const std::string original = seededBytes(300'000, 14);
  const std::string variant = withByteAt(original, 150'000);
  const std::string other = withByteAt(original, 200'000);
  std::vector<IndexedDuplicateCandidate> candidates;
  for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
           {"variant-1", variant}, {"original-1", original}, {"other", other}, {"variant-2", variant},
           {"original-2", original}}) {
    candidates.push_back(candidate(folder.writeFile(name, content)));
  }

  const DuplicateScanResult result = finder(0, 3).findDuplicates(candidates, folder.path().string());

  ASSERT_EQ(result.groups.size(), 2u);
  std::set<std::vector<std::string>> groups;
  for (const DuplicateGroup& group : result.groups) {
    groups.insert(group.files.toVector());
    EXPECT_EQ(group.hash, vorn::VornChecksum::sha256(group.files.front()));
  }
  EXPECT_EQ(groups, (std::set<std::vector<std::string>>{paths({folder / "original-1", folder / "original-2"}),
                                                        paths({folder / "variant-1", folder / "variant-2"})}));
  EXPECT_EQ(result.stats, (DuplicateScanStats{5, 5, 5, 2, 2 * allocatedBytesOf(folder / "original-1")}));
}

TEST(StagedDuplicateFinderTest, ManyCopiesSpreadOverSeveralWorkItemsStayOneGroup) {
  TemporaryFolder folder;
  const std::string content = seededBytes(70'000, 15);
  std::vector<IndexedDuplicateCandidate> candidates;
  for (int copy = 0; copy < 40; ++copy) {
    candidates.push_back(candidate(folder.writeFile("copy-" + std::to_string(100 + copy), content)));
    if (copy == 25) {
      candidates.push_back(candidate(folder.writeFile("trap", withByteAt(content, 35'000))));
    }
  }

  const DuplicateScanResult result = finder(0, 4).findDuplicates(candidates, folder.path().string());

  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(result.groups[0].files.size(), 40u);
  EXPECT_EQ(result.groups[0].hash, vorn::VornChecksum::sha256OfBytes(content));
  EXPECT_TRUE(std::is_sorted(result.groups[0].files.begin(), result.groups[0].files.end()));
  EXPECT_EQ(result.stats, (DuplicateScanStats{41, 41, 41, 1, 39 * allocatedBytesOf(folder / "copy-100")}));
}

// A search given a priority finds what one without it finds, whatever the
// level and however often it changes while the files are hashed; its
// hashing reports come from threads at the level it wanted throughout. The
// search runs on a thread at nice 10, as the background pass does.
enum class LevelCourse { background, normal, changedThroughout };

class DuplicatePriorityTest : public ::testing::TestWithParam<LevelCourse> {};

TEST_P(DuplicatePriorityTest, TheLevelChangesNothingButTheThreadsThatHash) {
  using Level = vorn::WorkPriority::Level;
  const int normalNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  if (normalNice >= 10) {
    GTEST_SKIP() << "the test process already runs at nice " << normalNice;
  }
  TemporaryFolder folder;
  std::vector<IndexedDuplicateCandidate> candidates;
  for (uint32_t set = 0; set < 12; ++set) {
    const std::string content = seededBytes(20'000 + (set % 3) * 4'096, set);
    for (int copy = 0; copy < 2 + static_cast<int>(set % 5) * 4; ++copy) {
      candidates.push_back(candidate(folder.writeFile("s" + std::to_string(set) + "-" + std::to_string(copy), content),
                                     1'000'000.0 + copy));
    }
    candidates.push_back(candidate(folder.writeFile("s" + std::to_string(set) + "-odd", withByteAt(content, 9'000))));
  }
  const DuplicateScanResult plain = finder(0, 3).findDuplicates(candidates, folder.path().string());
  ASSERT_EQ(plain.groups.size(), 12U);

  const LevelCourse course = GetParam();
  auto priority = std::make_shared<vorn::WorkPriority>(course == LevelCourse::normal ? Level::normal
                                                                                       : Level::background);
  std::mutex lock;
  std::set<int> reportingNices;
  const auto onProgress = [&](const ScanProgress& progress) {
    if (progress.phase == ScanPhase::hashingPartial || progress.phase == ScanPhase::hashingFull) {
      const std::lock_guard guard(lock);
      reportingNices.insert(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
    }
  };
  std::atomic<bool> searching{true};
  std::optional<DuplicateScanResult> found;
  std::thread search([&] {
    vorn::WorkPriority::lowerCurrentThread();
    found = StagedDuplicateFinder(0, true, true, true, 3, priority)
                .findDuplicates(candidates, folder.path().string(), onProgress);
    searching = false;
  });
  if (course == LevelCourse::changedThroughout) {
    for (int change = 0; searching; ++change) {
      priority->setLevel(change % 2 == 0 ? Level::normal : Level::background);
      std::this_thread::yield();
    }
  }
  search.join();

  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, plain);
  if (course == LevelCourse::normal) {
    EXPECT_EQ(reportingNices, std::set<int>{normalNice});
  } else if (course == LevelCourse::background) {
    EXPECT_EQ(reportingNices, std::set<int>{10});
  }
}

INSTANTIATE_TEST_SUITE_P(Courses, DuplicatePriorityTest,
                         ::testing::Values(LevelCourse::background, LevelCourse::normal,
                                           LevelCourse::changedThroughout));

// ---------------------------------------------------------------------------
// Cancellation: an error while a check lies ahead, the full result after.

enum class CancelPoint { beforeTheCall, atLastFingerprintReport, atLastFullHashReport };

struct CancelCase {
  std::string name;
  CancelPoint point;
  bool secondGroupIsATrap;  // then no file reaches the full-hash stage
  bool expectResult;
};

class DuplicateCancellationTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(DuplicateCancellationTest, FailsOnlyWhileACheckLiesAhead) {
  const CancelCase& testCase = GetParam();
  TemporaryFolder folder;
  const std::string content = seededBytes(10'000, 11);
  std::vector<IndexedDuplicateCandidate> candidates = {candidate(folder.writeFile("a", content)),
                                                       candidate(folder.writeFile("b", content)),
                                                       candidate(folder.writeFile("c", content))};
  if (testCase.secondGroupIsATrap) {
    std::filesystem::remove(folder / "c");
    candidates.pop_back();
    candidates.push_back(candidate(folder.writeFile("c", withByteAt(content, 0))));
    std::filesystem::remove(folder / "b");
    candidates.erase(candidates.begin() + 1);
  }
  vorn::CancellationSource source;
  if (testCase.point == CancelPoint::beforeTheCall) {
    source.cancel();
  }
  ProgressRecorder recorder;
  const auto onProgress = [&](const ScanProgress& progress) {
    recorder(progress);
    const bool lastOfStage = progress.fractionCompleted == 1.0;
    if ((testCase.point == CancelPoint::atLastFingerprintReport && progress.phase == ScanPhase::hashingPartial &&
         lastOfStage) ||
        (testCase.point == CancelPoint::atLastFullHashReport && progress.phase == ScanPhase::hashingFull &&
         lastOfStage)) {
      source.cancel();
    }
  };
  // One file at a time, so that no full-hash check has been made when the
  // fingerprint stage ends.
  const StagedDuplicateFinder oneAtATime = finder(0, 1);

  if (testCase.expectResult) {
    const DuplicateScanResult result = oneAtATime.findDuplicates(candidates, "/r", onProgress, source.token());
    EXPECT_EQ(result.stats.totalFilesScanned, static_cast<int64_t>(candidates.size()));
    EXPECT_EQ(recorder.reports(ScanPhase::completed).size(), 1u);
  } else {
    EXPECT_THROW(oneAtATime.findDuplicates(candidates, "/r", onProgress, source.token()), vorn::CancellationError);
    EXPECT_TRUE(recorder.reports(ScanPhase::completed).empty());
    EXPECT_TRUE(recorder.reports(ScanPhase::hashingFull).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, DuplicateCancellationTest,
    ::testing::Values(CancelCase{"BeforeTheCall", CancelPoint::beforeTheCall, false, false},
                      CancelCase{"BeforeTheFullHashChecks", CancelPoint::atLastFingerprintReport, false, false},
                      CancelCase{"AfterTheLastFullHashCheck", CancelPoint::atLastFullHashReport, false, true},
                      CancelCase{"AfterAFingerprintStageWithNoSurvivors", CancelPoint::atLastFingerprintReport,
                                 true, true}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Hard links free nothing and are never counted as copies.

TEST(StagedDuplicateFinderTest, HardLinksOfOneFileAreNotDuplicatesInAnyEntryPoint) {
  TemporaryFolder folder;
  const std::string content = seededBytes(50'000, 12);
  const auto original = folder.writeFile("docs/original.bin", content);
  const auto copy = folder.writeFile("docs/copy.bin", content);
  folder.makeFolder("links");
  const auto link = folder / "links/link.bin";
  ASSERT_EQ(::link(original.c_str(), link.c_str()), 0);
  const auto lonely = folder.writeFile("lonely.bin", seededBytes(30'000, 13));
  const auto lonelyLink = folder / "lonely-link.bin";
  ASSERT_EQ(::link(lonely.c_str(), lonelyLink.c_str()), 0);
  const StagedDuplicateFinder duplicates = finder(4096, 4);

  // A candidate list keeps the earlier of two links.
  const DuplicateScanResult fromList = duplicates.findDuplicates(
      {candidate(link), candidate(original), candidate(copy), candidate(lonely), candidate(lonelyLink)},
      folder.path().string());
  ASSERT_EQ(fromList.groups.size(), 1u);
  EXPECT_EQ(std::set<std::string>(fromList.groups[0].files.begin(), fromList.groups[0].files.end()),
            (std::set<std::string>{link.string(), copy.string()}));
  // The copy frees its blocks; the linked file keeps its other name, so
  // removing the name the group lists frees nothing: the group promises
  // what removing the copy it does not keep (not the first) frees.
  EXPECT_EQ(fromList.groups[0].freedBytes(copy.string()), allocatedBytesOf(copy));
  EXPECT_EQ(fromList.groups[0].freedBytes(link.string()), 0);
  EXPECT_EQ(fromList.stats, (DuplicateScanStats{5, 5, 2, 1, fromList.groups[0].freedBytes(1)}));

  // The walk knows the links from its listing: they never become candidates.
  const DuplicateScanResult walked = duplicates.findDuplicates(folder.path().string());
  ASSERT_EQ(walked.groups.size(), 1u);
  ASSERT_EQ(walked.groups[0].files.size(), 2u);
  EXPECT_TRUE(std::count(walked.groups[0].files.begin(), walked.groups[0].files.end(), copy.string()));
  EXPECT_EQ(walked.groups[0].freedBytes(copy.string()), allocatedBytesOf(copy));
  EXPECT_EQ(walked.stats, (DuplicateScanStats{5, 2, 2, 1, walked.groups[0].freedBytes(1)}));
}

// A name of a file whose other name lies in the Trash is its last name in
// the user's view: removing it frees the file, as the Trash counts the move
// that takes it; a file whose other name lies anywhere else frees nothing.
TEST(StagedDuplicateFinderTest, ACopyWhoseOtherNameLiesInTheTrashFreesItsBlocks) {
  TemporaryFolder home;
  const sorvik::testing::ScopedEnvironment dataHome("XDG_DATA_HOME", (home / ".local/share").string());
  const std::string content = seededBytes(20'000, 31);
  const auto trashedTwin = home.writeFile("docs/report.bin", content);
  home.makeFolder(".local/share/Trash/files");
  ASSERT_EQ(::link(trashedTwin.c_str(), (home / ".local/share/Trash/files/report.bin").c_str()), 0);
  const auto keptTwin = home.writeFile("docs/notes.bin", content + "x");
  home.makeFolder("elsewhere");
  ASSERT_EQ(::link(keptTwin.c_str(), (home / "elsewhere/notes.bin").c_str()), 0);
  const auto copyOfReport = home.writeFile("backup/report.bin", content);
  const auto copyOfNotes = home.writeFile("backup/notes.bin", content + "x");

  const DuplicateScanResult result = finder(0, 2).findDuplicates(
      {candidate(trashedTwin), candidate(copyOfReport), candidate(keptTwin), candidate(copyOfNotes)},
      home.path().string());
  ASSERT_EQ(result.groups.size(), 2u);
  for (const DuplicateGroup& group : result.groups) {
    for (size_t index = 0; index < group.files.size(); ++index) {
      const bool keptElsewhere = group.files[index] == keptTwin.string();
      EXPECT_EQ(group.freedBytes(index), keptElsewhere ? 0 : allocatedBytesOf(group.files[index]))
          << group.files[index];
    }
  }
}

// ---------------------------------------------------------------------------
// What a group offers is what removing its copies frees: their blocks, as
// lstat counts them, not their length.

// The blocks of every copy but `kept`: what removing all but that copy frees.
int64_t savedKeeping(const std::vector<std::filesystem::path>& copies, const std::string& kept) {
  int64_t total = 0;
  for (const auto& copy : copies) {
    total += copy.native() == kept ? 0 : allocatedBytesOf(copy);
  }
  return total;
}

// A file of `size` zero bytes, every one written (it takes its blocks).
std::filesystem::path writtenZeros(const TemporaryFolder& folder, const std::string& name, size_t size) {
  return folder.writeFile(name, std::string(size, '\0'));
}

struct BlocksCase {
  std::string name;
  // Makes the copies of one content in the folder; all of them are copies.
  std::function<std::vector<std::filesystem::path>(const TemporaryFolder&)> make;
};

class DuplicateBlocksTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(DuplicateBlocksTest, AGroupOffersTheBlocksOfEveryCopyButTheFirstInEveryEntryPoint) {
  TemporaryFolder folder;
  const std::vector<std::filesystem::path> copies = GetParam().make(folder);
  std::vector<IndexedDuplicateCandidate> candidates;
  for (const auto& copy : copies) {
    candidates.push_back(candidate(copy));
  }
  int64_t everyCopy = 0;
  for (const auto& copy : copies) {
    everyCopy += allocatedBytesOf(copy);
  }
  const StagedDuplicateFinder duplicates = finder(0, 2);
  const DiskNode tree = FastBulkDiskScanner(1 << 30, 10, 4, false, 64, false, 0).scan(folder.path()).root;
  const std::pair<std::string, DuplicateScanResult> roads[] = {
      {"candidates", duplicates.findDuplicates(candidates, folder.path().string())},
      {"candidates beside their tree", duplicates.findDuplicates(candidates, tree)},
      {"walk", duplicates.findDuplicates(folder.path().string())},
      {"tree", duplicates.findDuplicates(tree)},
  };
  for (const auto& [road, result] : roads) {
    ASSERT_EQ(result.groups.size(), 1u) << road;
    const DuplicateGroup& group = result.groups[0];
    ASSERT_EQ(group.files.size(), copies.size()) << road;
    // The default keep keeps the first copy, the oldest.
    const int64_t expected = savedKeeping(copies, group.files[0]);
    EXPECT_EQ(group.reclaimableBytes(), expected) << road;
    EXPECT_EQ(result.stats.totalReclaimableBytes, expected) << road;
    // Each copy by its own blocks, and the selection of all but the first
    // weighs exactly those.
    int64_t allButFirst = 0;
    for (size_t index = 0; index < group.files.size(); ++index) {
      EXPECT_EQ(group.freedBytes(index), allocatedBytesOf(group.files[index])) << road << " " << group.files[index];
      allButFirst += index == 0 ? 0 : allocatedBytesOf(group.files[index]);
    }
    std::set<std::string> selected(std::next(group.files.begin()), group.files.end());
    EXPECT_EQ(DuplicateTreeBuilder::summarizeSelection(result.groups, selected).selectedBytes, allButFirst) << road;
    // The folder tree weighs every copy by its blocks too.
    const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(result.groups, folder.path().string());
    ASSERT_TRUE(root) << road;
    EXPECT_EQ(root->totalBytes(), everyCopy) << road;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DuplicateBlocksTest,
    ::testing::Values(
        // Sparse copies with one block written each: only that block is theirs.
        BlocksCase{"SparseCopies",
                   [](const TemporaryFolder& folder) {
                     std::vector<std::filesystem::path> copies{folder / "a.img", folder / "b.img"};
                     for (const auto& copy : copies) {
                       folder.writeFile(copy.filename(), seededBytes(4'096, 31));
                       std::filesystem::resize_file(copy, 64 << 20);
                     }
                     return copies;
                   }},
        // A small file takes a whole block, more than its length.
        BlocksCase{"SmallCopies",
                   [](const TemporaryFolder& folder) {
                     std::vector<std::filesystem::path> copies;
                     for (const char* name : {"x/one.txt", "y/two.txt", "z/three.txt"}) {
                       copies.push_back(folder.writeFile(name, seededBytes(5'000, 30)));
                     }
                     return copies;
                   }},
        // One content, one file of it sparse with no block and two written
        // out: the blockless one frees nothing and is no copy at all, so
        // the group is the two written ones, keeping either frees the other.
        BlocksCase{"OneBlocklessTwoWrittenOut",
                   [](const TemporaryFolder& folder) {
                     sorvik::testing::makeSparseFile(folder / "sparse.bin", 1 << 20);
                     return std::vector<std::filesystem::path>{writtenZeros(folder, "written-1.bin", 1 << 20),
                                                               writtenZeros(folder, "written-2.bin", 1 << 20)};
                   }}),
    [](const ::testing::TestParamInfo<BlocksCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// What the search reads.


// Two sparse files of 1 GiB that were never written lie in no block: they
// free nothing, so no road offers them as copies, and none reads them (the
// whole-content read would read 2 GiB of zeros).
TEST(StagedDuplicateFinderTest, FilesWhoseBytesLieInNoBlockAreNeverReadInAnyEntryPoint) {
  TemporaryFolder folder;
  for (const char* name : {"a.img", "b.img"}) {
    ASSERT_EQ(sorvik::testing::makeSparseFile(folder / name, int64_t{1} << 30), 0) << name;
  }
  const DiskScanResult scanned = FastBulkDiskScanner(1 << 30, 10, 4, false, 64, true, 0).scan(folder.path());
  EXPECT_EQ(scanned.duplicateCandidates.size(), 0u) << "the disk scan noted a blockless file";
  const std::vector<IndexedDuplicateCandidate> listed{candidate(folder / "a.img"), candidate(folder / "b.img")};
  const StagedDuplicateFinder duplicates = finder(0, 2);
  const std::pair<std::string, std::function<DuplicateScanResult()>> roads[] = {
      {"candidates", [&] { return duplicates.findDuplicates(listed, folder.path().string()); }},
      {"candidates beside their tree", [&] { return duplicates.findDuplicates(listed, scanned.root); }},
      {"walk", [&] { return duplicates.findDuplicates(folder.path().string()); }},
      {"tree", [&] { return duplicates.findDuplicates(scanned.root); }},
  };
  for (const auto& [road, search] : roads) {
    const int64_t before = bytesReadByThisProcess();
    const DuplicateScanResult result = search();
    EXPECT_LT(bytesReadByThisProcess() - before, 1 << 20) << road;
    EXPECT_TRUE(result.groups.empty()) << road;
    EXPECT_EQ(result.stats.stage2PartialCandidates, 0) << road;
    EXPECT_EQ(result.stats.totalReclaimableBytes, 0) << road;
    EXPECT_EQ(result.skippedEntries, 0) << road << ": left out on purpose, not unreadable";
  }
}

// A cancelled search stops reading within a chunk of the file it reads,
// never only after the file: files of 1 GiB that agree in their first
// block, their other blocks taken but never written (no hole to skip), take
// a while to read whole. Both whole-content
// reads are cut: copies read side by side, and look-alikes hashed on their
// own (their leader differs early, the other two agree with each other).
struct LongReadCase {
  std::string name;
  std::vector<std::string> firstBlocks;  // one file each, all of one length
};

class DuplicateLongReadTest : public ::testing::TestWithParam<LongReadCase> {};

TEST_P(DuplicateLongReadTest, ACancellationStopsTheReadWithinAChunk) {
  TemporaryFolder folder;
  std::vector<IndexedDuplicateCandidate> candidates;
  const int64_t length = int64_t{1} << 30;
  for (size_t index = 0; index < GetParam().firstBlocks.size(); ++index) {
    const std::filesystem::path file = folder.path() / ("f" + std::to_string(index));
    if (sorvik::testing::makeAllocatedFile(file, length) == 0) {
      GTEST_SKIP() << "this file system cannot take blocks without writing them";
    }
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << GetParam().firstBlocks[index];
    candidates.push_back(candidate(file));
  }
  vorn::CancellationSource source;
  const int64_t start = bytesReadByThisProcess();
  std::atomic<int64_t> readAtCancel{-1};
  std::atomic<bool> searchEnded{false};
  // Cancels once the search has read 64 MiB, whenever that is.
  std::jthread watcher([&] {
    while (!searchEnded.load()) {
      const int64_t read = bytesReadByThisProcess();
      if (read - start >= (64 << 20)) {
        readAtCancel.store(read);
        source.cancel();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_THROW(finder(0, 1).findDuplicates(candidates, folder.path().string(), {}, source.token()),
               vorn::CancellationError);
  searchEnded.store(true);
  watcher.join();
  ASSERT_GE(readAtCancel.load(), 0) << "the search never read 64 MiB";
  EXPECT_LT(bytesReadByThisProcess() - readAtCancel.load(), 16 << 20) << "read on after the cancellation";
}

INSTANTIATE_TEST_SUITE_P(
    Reads, DuplicateLongReadTest,
    ::testing::Values(LongReadCase{"CopiesReadSideBySide", {seededBytes(8'192, 41), seededBytes(8'192, 41)}},
                      LongReadCase{"LookAlikesHashedOnTheirOwn",
                                   {seededBytes(4'096, 42) + std::string(4'096, 'x'),
                                    seededBytes(4'096, 42) + std::string(4'096, 'y'),
                                    seededBytes(4'096, 42) + std::string(4'096, 'y')}}),
    [](const ::testing::TestParamInfo<LongReadCase>& info) { return info.param.name; });

// A folder chosen through a link is walked where it leads; a link below the
// chosen folder is still never followed.
TEST(StagedDuplicateFinderTest, FolderReachedThroughALinkIsWalkedWhereItLeads) {
  TemporaryFolder folder;
  const std::string content = seededBytes(5'000, 21);
  const auto first = folder.writeFile("real/a.bin", content);
  const auto second = folder.writeFile("real/b.bin", content);
  std::filesystem::create_directory_symlink(folder / "real", folder / "link");
  std::filesystem::create_directory_symlink(folder / "real", folder / "real/loop");

  ProgressRecorder recorder;
  const DuplicateScanResult result = finder(4096, 4).findDuplicates(
      (folder / "link").string(), [&](const ScanProgress& progress) { recorder(progress); });
  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(std::set<std::string>(result.groups[0].files.begin(), result.groups[0].files.end()),
            (std::set<std::string>{first.string(), second.string()}));
  EXPECT_EQ(result.stats.totalFilesScanned, 2);
  EXPECT_EQ(recorder.reports().back().currentPath, (folder / "real").string());
}

TEST(StagedDuplicateFinderTest, ClampsItsConfiguration) {
  const StagedDuplicateFinder clamped(-1, false, true, false, 0);
  EXPECT_EQ(clamped.minimumFileSize(), 0);
  EXPECT_EQ(clamped.maxConcurrency(), 1);
  EXPECT_TRUE(clamped.skipAppBundles());
  EXPECT_FALSE(clamped.skipGitDirectories());
}


// The groups keep their paths as folder and name: every group of one search
// reads one table in which each folder of a copy is held once and one block
// of names, and reads each path back byte for byte (names that are no UTF-8
// included), from a list of candidates and from a walk alike.
TEST(StagedDuplicateFinderTest, TheGroupsOfOneSearchReadOneTableHoldingEachFolderOnce) {
  TemporaryFolder folder;
  const std::vector<std::string> names{"a\xff\xfe", "b", "caf\xe9", "d"};
  std::vector<IndexedDuplicateCandidate> candidates;
  std::set<std::vector<std::string>> expected;
  for (size_t content = 0; content < names.size(); ++content) {
    const std::string bytes = seededBytes(5'000 + content, static_cast<uint32_t>(content + 40));
    std::vector<std::string> group;
    for (const char* place : {"one", "two/deeper", "th\x80ree"}) {
      const auto file = folder.writeFile(std::filesystem::path(place) / names[content], bytes);
      candidates.push_back(candidate(file));
      group.push_back(file.string());
    }
    std::sort(group.begin(), group.end());
    expected.insert(group);
  }
  const DuplicateScanResult listed = finder().findDuplicates(candidates, folder.path().string());
  const DuplicateScanResult walked = finder().findDuplicates(folder.path().string());
  for (const DuplicateScanResult* result : {&listed, &walked}) {
    ASSERT_EQ(result->groups.size(), names.size());
    std::set<std::vector<std::string>> found;
    for (const DuplicateGroup& group : result->groups) {
      EXPECT_EQ(group.files.folders(), result->groups.front().files.folders());
      // Every group's names in one block too.
      EXPECT_EQ(group.files.holderCount(), static_cast<long>(result->groups.size()));
      std::vector<std::string> files = group.files.toVector();
      std::sort(files.begin(), files.end());
      found.insert(files);
    }
    EXPECT_EQ(found, expected);
    const PathFolderTable& table = *result->groups.front().files.folders();
    std::set<std::string> folders;
    for (uint32_t number = 0; number < table.size(); ++number) {
      folders.emplace(table[number]);
    }
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(folders, (std::set<std::string>{(folder / "one").string(), (folder / "two/deeper").string(),
                                              (folder / "th\x80ree").string()}));
  }
}

}  // namespace
}  // namespace sorvik
