#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"

#include "DuplicateTestFiles.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/SyntheticImages.h"
#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/VornVisionServices.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

namespace sorvik {
namespace {

using sorvik::testing::contentsOf;
using sorvik::testing::ProgressRecorder;
using sorvik::testing::TemporaryFolder;
using vorn::VornFeaturePrint;
using vorn::VornImage;

constexpr float workspaceThreshold = 0.55f;

// A printer for tests that need no pictures: a photo's print is given by the
// `prints` map, else read from the file (text "x y ..."); "bad" or an
// unreadable file has none. Every path asked for is remembered.
class FakePrinter {
 public:
  std::map<std::string, std::vector<float>> prints;

  SimilarPhotoFinder::PhotoPrinter printer() {
    return [this](const std::string& path, int64_t) -> std::optional<VornFeaturePrint> {
      {
        const std::lock_guard lock(mutex_);
        printed_.insert(path);
      }
      if (const auto found = prints.find(path); found != prints.end()) {
        return VornFeaturePrint::fromValues(found->second);
      }
      std::istringstream text(contentsOf(path));
      std::vector<float> values;
      for (float value; text >> value;) {
        values.push_back(value);
      }
      if (values.empty()) {
        return std::nullopt;
      }
      return VornFeaturePrint::fromValues(values);
    };
  }

  std::set<std::string> printed() const {
    const std::lock_guard lock(mutex_);
    return printed_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> printed_;
};

SimilarPhotoFinder::ProgressCallback recording(ProgressRecorder& recorder) { return std::ref(recorder); }

DiskNode fileNode(const std::string& path, int64_t allocated, int64_t logical = 1) {
  return DiskNode(std::nullopt, std::filesystem::path(path).filename().string(), path, false, allocated, logical, 1);
}

DiskNode folderNode(const std::string& path, std::vector<DiskNode> children) {
  return DiskNode(std::nullopt, std::filesystem::path(path).filename().string(), path, true, 0, 0, 0,
                  std::move(children));
}

std::vector<std::vector<std::string>> fileLists(const std::vector<SimilarPhotoGroup>& groups) {
  std::vector<std::vector<std::string>> lists;
  for (const SimilarPhotoGroup& group : groups) {
    lists.push_back(group.files);
  }
  return lists;
}

// ---------------------------------------------------------------------------
// Configuration.

TEST(SimilarPhotoFinderTest, ClampsTheCapAndTheThumbnailSize) {
  struct Case {
    int64_t maxPhotos, thumbnail, storedMax, storedThumbnail;
  };
  for (const Case& setting : {Case{1, 64, 2, 128}, Case{-5, 0, 2, 128}, Case{2, 128, 2, 128},
                              Case{600, 512, 600, 512}}) {
    const SimilarPhotoFinder finder(0.3f, setting.maxPhotos, setting.thumbnail);
    EXPECT_EQ(finder.maxPhotosToAnalyze(), setting.storedMax) << setting.maxPhotos;
    EXPECT_EQ(finder.thumbnailMaxPixelSize(), setting.storedThumbnail) << setting.thumbnail;
    EXPECT_EQ(finder.distanceThreshold(), 0.3f);
  }
}

TEST(SimilarPhotoFinderTest, DecodesOnHalfTheProcessorsAtMostFour) {
  const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 4}, {9, 4}, {64, 4}};
  for (const auto& [processors, workers] : cases) {
    EXPECT_EQ(SimilarPhotoFinder::workerCount(processors), workers) << processors;
  }
}

// ---------------------------------------------------------------------------
// Which files are candidates.

TEST(SimilarPhotoFinderTest, TheWalkTakesImagesByExtensionAndSkipsBundlesRepositoriesAndLinks) {
  TemporaryFolder folder;
  int made = 0;  // each file its own print, far from every other
  const auto image = [&](const std::string& relative) {
    return folder.writeFile(relative, std::to_string(++made)).string();
  };
  const std::set<std::string> expected{image("a.jpg"),           image("PHOTO.JPG"),
                                       image("scan.Tif"),        image("deep/er/pic.webp"),
                                       image("Photos.APP/x.png"), image("p.heic"),
                                       image("q.HEIF"),          image("r.bmp"),
                                       image("s.jpeg"),          image("t.tiff")};
  image("photo.gif");
  folder.writeFile("empty.jpg", "");
  image(".jpg");
  image("noextension");
  image(".git/objects/in-repo.jpg");
  image("Tool.app/Contents/icon.png");
  image("Library.photoslibrary/originals/kept.jpg");
  TemporaryFolder elsewhere;
  std::filesystem::create_symlink(elsewhere.writeFile("linked.jpg", "1"), folder / "link.jpg");
  std::filesystem::create_directory_symlink(elsewhere.path(), folder / "linked-folder");

  FakePrinter fake;
  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
  EXPECT_TRUE(finder.findSimilarPhotos(folder.path().string()).groups.empty());
  EXPECT_EQ(fake.printed(), expected);
}

TEST(SimilarPhotoFinderTest, TheScanTreeFollowsTheSameRulesWithoutTheDisk) {
  const DiskNode root = folderNode(
      "/scan", {fileNode("/scan/a.JPG", 4096), fileNode("/scan/empty.png", 0, 0), fileNode("/scan/b.gif", 10),
                folderNode("/scan/.git", {fileNode("/scan/.git/c.jpg", 10)}),
                folderNode("/scan/X.app", {fileNode("/scan/X.app/d.jpg", 10)}),
                folderNode("/scan/Y.APP", {fileNode("/scan/Y.APP/e.jpg", 10)}),
                folderNode("/scan/Z.photoslibrary", {fileNode("/scan/Z.photoslibrary/f.jpg", 10)}),
                folderNode("/scan/sub", {fileNode("/scan/sub//g.tif", 10)})});
  FakePrinter fake;
  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
  EXPECT_TRUE(finder.findSimilarPhotos(root).groups.empty());
  EXPECT_EQ(fake.printed(), (std::set<std::string>{"/scan/a.JPG", "/scan/Y.APP/e.jpg", "/scan/sub/g.tif"}));
}

// A photo in the Trash was removed already: no road compares it with the
// original it was copied from.
TEST(SimilarPhotoFinderTest, NoRoadLooksIntoTheTrash) {
  TemporaryFolder home;
  const sorvik::testing::ScopedEnvironment dataHome("XDG_DATA_HOME", (home / ".local/share").string());
  const std::string original = home.writeFile("Pictures/beach.jpg", "1 0").string();
  home.writeFile(".local/share/Trash/files/beach.jpg", "1 0");
  const std::string other = home.writeFile("Pictures/dunes.jpg", "0 1").string();
  const DiskNode tree = FastBulkDiskScanner(1 << 30, 10, 4, true, 64, false, 4096).scan(home.path().string()).root;

  for (const bool fromTree : {false, true}) {
    FakePrinter fake;
    const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
    const SimilarPhotoScanResult result =
        fromTree ? finder.findSimilarPhotos(tree) : finder.findSimilarPhotos(home.path().string());
    EXPECT_TRUE(result.groups.empty()) << fromTree;
    EXPECT_EQ(fake.printed(), (std::set<std::string>{original, other})) << fromTree;
  }
}

// A disk scan's tree keeps only the largest files of a crowded folder: the
// search over the tree reads that folder again and finds every photo the
// walk of the folder finds.
TEST(SimilarPhotoFinderTest, TheTreeOfACrowdedFolderGivesEveryPhotoTheWalkGives) {
  TemporaryFolder folder;
  for (int index = 0; index < 40; ++index) {
    folder.writeFile("camera/p" + std::to_string(index) + ".jpg", std::to_string(index) + std::string(index, ' '));
  }
  folder.writeFile("camera/trip/q.jpg", "100");
  folder.writeFile("other/r.png", "200");
  const FastBulkDiskScanner scanner(52'428'800, 500, 4, false, 16, false, 4096);
  const DiskNode tree = scanner.scan(folder.path().string()).root;

  FakePrinter walked;
  const SimilarPhotoScanResult fromWalk =
      SimilarPhotoFinder(workspaceThreshold, 600, 512, walked.printer()).findSimilarPhotos(folder.path().string());
  FakePrinter fromTree;
  const SimilarPhotoScanResult fromScan =
      SimilarPhotoFinder(workspaceThreshold, 600, 512, fromTree.printer()).findSimilarPhotos(tree);
  EXPECT_EQ(walked.printed().size(), 42u);
  EXPECT_EQ(fromTree.printed(), walked.printed());
  EXPECT_EQ(fromScan.counts, (SimilarPhotoCounts{42, 42}));
  EXPECT_EQ(fromScan.counts, fromWalk.counts);
}

TEST(SimilarPhotoFinderTest, OnlyTheFirst600PhotosByPathAreAnalysedAndCountedAgainst600) {
  std::vector<DiskNode> files;
  FakePrinter fake;
  for (int index = 699; index >= 0; --index) {  // the tree's order is not the path order
    char name[32];
    std::snprintf(name, sizeof name, "/many/p%03d.jpg", index);
    files.push_back(fileNode(name, 100));
    fake.prints[name] = {static_cast<float>(index), 0.0f};  // all far apart
  }
  ProgressRecorder recorder;
  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
  const SimilarPhotoScanResult result =
      finder.findSimilarPhotos(folderNode("/many", std::move(files)), recording(recorder));
  EXPECT_TRUE(result.groups.empty());
  // The result says that only some of the photos found were compared.
  EXPECT_EQ(result.counts, (SimilarPhotoCounts{700, 600}));
  EXPECT_TRUE(result.counts.leftPhotosOut());

  const std::set<std::string> printed = fake.printed();
  EXPECT_EQ(printed.size(), 600u);
  EXPECT_TRUE(printed.contains("/many/p599.jpg"));
  EXPECT_FALSE(printed.contains("/many/p600.jpg"));
  const auto analysing = recorder.reports(ScanPhase::analyzingPhotos);
  ASSERT_EQ(analysing.size(), 120u);  // every fifth photo
  for (const ScanProgress& report : analysing) {
    EXPECT_EQ(report.scannedItems % 5, 0);
    ASSERT_TRUE(report.fractionCompleted.has_value());
    EXPECT_DOUBLE_EQ(*report.fractionCompleted, report.scannedItems / 600.0);
  }
  const auto completed = recorder.reports(ScanPhase::completed);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].scannedItems, 600);
  EXPECT_EQ(completed[0].scannedBytes, 600 * 100);
  EXPECT_EQ(completed[0].fractionCompleted, 1.0);
}

TEST(SimilarPhotoFinderTest, TheWalkKeepsOnlyThePhotosItComparesOneNameOfEachFile) {
  // The walk keeps the first photos by path as it meets them, a file of
  // several names under its first name; a later, earlier-sorting name of a
  // file kept or dropped changes which stand. Checked against the whole
  // list sorted afterwards, on trees of random names, half the files with
  // two or three names, for limits below and above the count.
  std::mt19937 random(20261218);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    TemporaryFolder folder;
    std::set<std::string> made;
    std::vector<std::vector<std::string>> files;
    const auto randomName = [&] {
      std::string name = std::string(1, static_cast<char>('a' + random() % 2)) + "/";
      for (int letter = 0; letter < 3; ++letter) {
        name += static_cast<char>('a' + random() % 8);
      }
      return name + ".jpg";
    };
    for (int file = 0; file < 40; ++file) {
      std::vector<std::string> names;
      const int count = random() % 2 == 0 ? 2 + static_cast<int>(random() % 2) : 1;
      for (int name = 0; name < count; ++name) {
        const std::string path = (folder.path() / randomName()).string();
        if (made.contains(path)) {
          continue;
        }
        if (names.empty()) {
          folder.writeFile(std::filesystem::relative(path, folder.path()), std::to_string(file) + " 0");
        } else {
          std::filesystem::create_directories(std::filesystem::path(path).parent_path());
          std::filesystem::create_hard_link(names.front(), path);
        }
        names.push_back(path);
        made.insert(path);
      }
      if (!names.empty()) {
        files.push_back(names);
      }
    }
    std::vector<std::string> firstNames;
    for (const std::vector<std::string>& names : files) {
      firstNames.push_back(*std::min_element(names.begin(), names.end()));
    }
    std::sort(firstNames.begin(), firstNames.end());
    for (const size_t limit : {2UL, 5UL, 11UL, 200UL}) {
      SCOPED_TRACE(limit);
      FakePrinter fake;
      const SimilarPhotoFinder finder(workspaceThreshold, static_cast<int64_t>(limit), 512, fake.printer());
      const SimilarPhotoScanResult result = finder.findSimilarPhotos(folder.path().string());
      const std::vector<std::string> expected(firstNames.begin(),
                                              firstNames.begin() + static_cast<std::ptrdiff_t>(
                                                                       std::min(limit, firstNames.size())));
      EXPECT_EQ(fake.printed(), std::set<std::string>(expected.begin(), expected.end()));
      EXPECT_EQ(result.counts.found, static_cast<int64_t>(files.size()));
      EXPECT_EQ(result.counts.compared, static_cast<int64_t>(expected.size()));
    }
  }
}

// ---------------------------------------------------------------------------
// Joining and grouping.

// Three prints on a line, A–B and B–C one step apart (exactly the same
// distance), A–C two.
struct Chain {
  std::vector<float> a{0.0f, 0.0f};
  std::vector<float> b{0.25f, 0.0f};
  std::vector<float> c{0.5f, 0.0f};
  float ab = VornFeaturePrint::fromValues(a).distance(VornFeaturePrint::fromValues(b));
  float bc = VornFeaturePrint::fromValues(b).distance(VornFeaturePrint::fromValues(c));
  float ac = VornFeaturePrint::fromValues(a).distance(VornFeaturePrint::fromValues(c));
};

// A group forms around the largest photo not yet in one and takes every
// other such photo within the threshold of it, so no chain joins photos that
// are unlike the one the group keeps: A–B and B–C within the threshold,
// A–C beyond it, make one group of three only when B is kept.
TEST(SimilarPhotoFinderTest, GroupsFormAroundTheLargestPhotoWithoutChaining) {
  const Chain chain;
  ASSERT_EQ(chain.ab, chain.bc);
  ASSERT_GT(chain.ac, chain.ab);
  const float threshold = chain.ab;  // both pairs lie exactly on it
  struct Case {
    std::string name;
    float threshold;
    int64_t a, b, c;  // sizes
    std::vector<std::vector<std::string>> groups;
  };
  for (const Case& setting : {
           Case{"C kept: A is beyond it", threshold, 100, 200, 300, {{"/s/c.jpg", "/s/b.jpg"}}},
           Case{"B kept: both within it", threshold, 100, 300, 200, {{"/s/b.jpg", "/s/c.jpg", "/s/a.jpg"}}},
           Case{"one size: A kept first by path", threshold, 1, 1, 1, {{"/s/a.jpg", "/s/b.jpg"}}},
           Case{"just below the threshold", std::nextafter(threshold, 0.0f), 100, 300, 200, {}},
           Case{"wide enough for A–C", chain.ac, 100, 200, 300, {{"/s/c.jpg", "/s/b.jpg", "/s/a.jpg"}}},
       }) {
    SCOPED_TRACE(setting.name);
    FakePrinter fake;
    fake.prints = {{"/s/a.jpg", chain.a}, {"/s/b.jpg", chain.b}, {"/s/c.jpg", chain.c}};
    const SimilarPhotoFinder finder(setting.threshold, 600, 512, fake.printer());
    const auto [groups, counts, unreadable] = finder.findSimilarPhotos(folderNode(
        "/s", {fileNode("/s/c.jpg", setting.c), fileNode("/s/a.jpg", setting.a), fileNode("/s/b.jpg", setting.b)}));
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(counts, (SimilarPhotoCounts{3, 3}));
    EXPECT_EQ(fileLists(groups), setting.groups);
    for (const SimilarPhotoGroup& group : groups) {
      // The group keeps its first photo, and knows how far each other one
      // lies from it.
      EXPECT_EQ(group.keptFile(), group.files.front());
      ASSERT_EQ(group.distancesFromKept.size(), group.files.size() - 1);
      float sum = 0;
      for (size_t index = 1; index < group.files.size(); ++index) {
        const float distance = group.distancesFromKept.at(group.files[index]);
        EXPECT_LE(distance, setting.threshold);
        sum += distance;
      }
      EXPECT_EQ(group.averageDistance, sum / static_cast<float>(group.files.size() - 1));
      EXPECT_LE(group.farthestDistance(), setting.threshold);
    }
  }
  FakePrinter fake;
  fake.prints = {{"/s/a.jpg", chain.a}, {"/s/b.jpg", chain.b}, {"/s/c.jpg", chain.c}};
  const auto groups = SimilarPhotoFinder(chain.ac, 600, 512, fake.printer())
                          .findSimilarPhotos(folderNode(
                              "/s", {fileNode("/s/a.jpg", 1), fileNode("/s/b.jpg", 1), fileNode("/s/c.jpg", 1)}))
                          .groups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, "/s/a.jpg|/s/b.jpg|/s/c.jpg");
  EXPECT_EQ(groups[0].fileSizes.at("/s/c.jpg"), 1);
  EXPECT_EQ(groups[0].farthestDistance(), chain.ac);
}

TEST(SimilarPhotoFinderTest, GroupsComeByBytesFreedAndPhotosLargestFirst) {
  FakePrinter fake;
  fake.prints = {{"/g/small-1.jpg", {0, 0}},   {"/g/small-2.jpg", {0, 0.1f}}, {"/g/large-1.jpg", {5, 0}},
                 {"/g/large-2.jpg", {5, 0.1f}}, {"/g/alone.jpg", {9, 9}}};
  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
  const auto groups = finder
                          .findSimilarPhotos(folderNode(
                              "/g", {fileNode("/g/small-1.jpg", 10'000'000), fileNode("/g/small-2.jpg", 10'000'000),
                                     fileNode("/g/large-1.jpg", 30'000'000), fileNode("/g/large-2.jpg", 45'000'000),
                                     fileNode("/g/alone.jpg", 90'000'000)}))
                          .groups;
  EXPECT_EQ(fileLists(groups), (std::vector<std::vector<std::string>>{{"/g/large-2.jpg", "/g/large-1.jpg"},
                                                                     {"/g/small-1.jpg", "/g/small-2.jpg"}}));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].reclaimableBytes(), 30'000'000);
  EXPECT_EQ(groups[1].reclaimableBytes(), 10'000'000);
}

// ---------------------------------------------------------------------------
// Progress and photos without a print.

TEST(SimilarPhotoFinderTest, ASingleImageGivesOneCompletedReportAndNoGroups) {
  TemporaryFolder folder;
  folder.writeFile("only.jpg", "0 0");
  folder.writeFile("notes.txt", "0 0");
  FakePrinter fake;
  ProgressRecorder recorder;
  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
  const SimilarPhotoScanResult result = finder.findSimilarPhotos(folder.path().string() + "/", recording(recorder));
  EXPECT_TRUE(result.groups.empty());
  EXPECT_EQ(result.counts, (SimilarPhotoCounts{1, 1}));
  const auto reports = recorder.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].scannedItems, 1);
  EXPECT_EQ(reports[0].scannedBytes, 0);
  EXPECT_EQ(reports[0].currentPath, folder.path().string());
  EXPECT_EQ(reports[0].phase, ScanPhase::completed);
  EXPECT_EQ(reports[0].fractionCompleted, 1.0);
  EXPECT_TRUE(fake.printed().empty());
}

TEST(SimilarPhotoFinderTest, AnUndecodablePhotoCountsInTheProgressButJoinsNoGroup) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    size_t groups;
    bool completionReport;
  };
  for (const Case& setting :
       {Case{"two good, one bad", {{"a.jpg", "0 0"}, {"b.jpg", "0 0.1"}, {"broken.jpg", "bad"}}, 1, true},
        Case{"one good, one bad", {{"a.jpg", "0 0"}, {"broken.jpg", "bad"}}, 0, false}}) {
    TemporaryFolder folder;
    for (const auto& [name, contents] : setting.files) {
      folder.writeFile(name, contents);
    }
    FakePrinter fake;
    ProgressRecorder recorder;
    const auto groups = SimilarPhotoFinder(workspaceThreshold, 600, 512, fake.printer())
                            .findSimilarPhotos(folder.path().string(), recording(recorder))
                            .groups;
    ASSERT_EQ(groups.size(), setting.groups) << setting.name;
    if (!groups.empty()) {
      EXPECT_EQ(groups[0].files.size(), 2u);
      EXPECT_FALSE(groups[0].fileSizes.contains((folder / "broken.jpg").string()));
    }
    const auto analysing = recorder.reports(ScanPhase::analyzingPhotos);
    ASSERT_EQ(analysing.size(), 1u) << setting.name;  // only the last photo, never a fifth
    EXPECT_EQ(analysing[0].scannedItems, static_cast<int64_t>(setting.files.size()));
    EXPECT_EQ(analysing[0].fractionCompleted, 1.0);
    EXPECT_EQ(recorder.reports(ScanPhase::completed).size(), setting.completionReport ? 1u : 0u) << setting.name;
  }
}

TEST(SimilarPhotoFinderTest, ACancelledWalkThrowsBeforeAnyPhotoIsPrinted) {
  TemporaryFolder folder;
  folder.writeFile("a.jpg", "0 0");
  folder.writeFile("b.jpg", "0 0");
  vorn::CancellationSource source;
  source.cancel();
  FakePrinter fake;
  ProgressRecorder recorder;
  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512, fake.printer());
  EXPECT_THROW(finder.findSimilarPhotos(folder.path().string(), recording(recorder), source.token()),
               vorn::CancellationError);
  EXPECT_TRUE(fake.printed().empty());
  EXPECT_TRUE(recorder.reports().empty());
}

// ---------------------------------------------------------------------------
// Real photos through the kit's decoders and print, at the workspace's
// settings.

struct CopyCase {
  std::string name;
  std::string copyFile;
  std::string (*encodeCopy)(const VornImage&);
};

class SimilarPhotoCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(SimilarPhotoCopyTest, TheCopyJoinsItsOriginalAndAnotherPhotoStaysApart) {
  const VornImage photo = vorn::testing::syntheticPhoto(640, 480, 41);
  TemporaryFolder folder;
  const std::string original = folder.writeFile("original.jpg", photo.encodedJpeg(90)).string();
  const std::string copy = folder.writeFile(GetParam().copyFile, GetParam().encodeCopy(photo)).string();
  folder.writeFile("other.jpg", vorn::testing::syntheticPhoto(640, 480, 42).encodedJpeg(90));

  const SimilarPhotoFinder finder(workspaceThreshold, 600, 512);
  const auto groups = finder.findSimilarPhotos(folder.path().string()).groups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(std::set<std::string>(groups[0].files.begin(), groups[0].files.end()),
            (std::set<std::string>{original, copy}));
  EXPECT_LT(groups[0].averageDistance, workspaceThreshold);
}

std::string turnedWithTag(const VornImage& photo) {
  namespace exif = vorn::exifOrientation;
  const VornImage stored = exif::applied(photo, exif::turnAnticlockwise);
  return exif::jpegWithOrientation(stored.encodedJpeg(90), exif::turnClockwise);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SimilarPhotoCopyTest,
    ::testing::Values(CopyCase{"ExifTurned", "turned.jpg", &turnedWithTag},
                      CopyCase{"Heic", "phone.heic", [](const VornImage& photo) { return photo.encodedHeic(60); }},
                      CopyCase{"SmallWebp", "small.webp",
                               [](const VornImage& photo) { return photo.scaledToFit(300).encodedWebp(75); }}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// A table of pictures through the kit's decoders and print at the
// workspace's settings: thirty flat colours a step apart, from dark green
// (0, 100, 0) to orange; distinct photos; and each photo's resized and
// recompressed copies. Each photo groups with its copies and nothing else,
// and every picture of a group lies within the threshold of the one the
// group keeps, its match figure true for each: the flat steps, each within
// reach of its neighbours, never chain into one group from dark green to
// (219, 156, 0).
TEST(SimilarPhotoFinderTest, ATableOfPicturesGroupsCopiesAndChainsNothing) {
  struct Row {
    std::string name;
    std::string family;  // empty for a flat step
    std::string encoded;
  };
  std::vector<Row> rows;
  constexpr int steps = 30;
  for (int step = 0; step < steps; ++step) {
    const uint32_t red = static_cast<uint32_t>(step * 255 / (steps - 1));
    const uint32_t green = static_cast<uint32_t>(100 + step * 65 / (steps - 1));
    char name[32];
    std::snprintf(name, sizeof name, "flat/step-%02d.png", step);
    rows.push_back({name, "", VornImage(160, 120, red << 24 | green << 16 | 0xFF).encodedPng()});
  }
  for (uint32_t seed = 0; seed < 8; ++seed) {
    const VornImage photo = vorn::testing::syntheticPhoto(640, 480, 100 + seed);
    const std::string family = "photo-" + std::to_string(seed);
    rows.push_back({family + "/original.jpg", family, photo.encodedJpeg(90)});
    rows.push_back({family + "/resized.jpg", family, photo.scaledToFit(320).encodedJpeg(85)});
    rows.push_back({family + "/recompressed.jpg", family, photo.encodedJpeg(40)});
  }
  TemporaryFolder folder;
  std::map<std::string, std::string> familyOf;
  std::map<std::string, VornFeaturePrint> prints;
  for (const Row& row : rows) {
    const std::string path = folder.writeFile(row.name, row.encoded).string();
    familyOf[path] = row.family;
    const std::optional<VornFeaturePrint> print = SimilarPhotoFinder::printPhoto(path, 512).print;
    ASSERT_TRUE(print) << row.name;
    prints.emplace(path, *print);
  }
  const std::string darkGreen = (folder / "flat/step-00.png").string();
  const std::string ochre = (folder / "flat/step-25.png").string();  // (219, 156, 0)
  ASSERT_LE(prints.at(darkGreen).distance(prints.at((folder / "flat/step-01.png").string())), workspaceThreshold);

  const SimilarPhotoScanResult result =
      SimilarPhotoFinder(workspaceThreshold, 600, 512).findSimilarPhotos(folder.path().string());
  EXPECT_EQ(result.counts.compared, static_cast<int64_t>(rows.size()));
  std::set<std::string> photoGroups;
  for (const SimilarPhotoGroup& group : result.groups) {
    const std::string& kept = group.files.front();
    SCOPED_TRACE("the group of " + kept);
    EXPECT_FALSE(std::count(group.files.begin(), group.files.end(), darkGreen) &&
                 std::count(group.files.begin(), group.files.end(), ochre));
    for (const std::string& member : group.files) {
      const float distance = prints.at(kept).distance(prints.at(member));
      EXPECT_LE(distance, workspaceThreshold) << member;
      EXPECT_LE(group.matchPercent(), (1.0 - distance / 2.0) * 100.0 + 1e-3) << member;
      EXPECT_EQ(familyOf.at(member), familyOf.at(kept)) << member;
    }
    if (!familyOf.at(kept).empty()) {
      EXPECT_EQ(group.files.size(), 3u);
      EXPECT_EQ(kept, (folder / familyOf.at(kept) / "original.jpg").string());
      photoGroups.insert(familyOf.at(kept));
    }
  }
  EXPECT_EQ(photoGroups.size(), 8u);  // every photo found its two copies
}

// A photo too large to decode within the kit's allowance (here a
// progressive JPEG of 100 megapixels, whose coefficients alone would take
// 300 MB) has no print and is listed, with why, among the places the
// search could not read; the others are compared as ever.
TEST(SimilarPhotoFinderTest, APhotoTooLargeToDecodeIsListedWithTheReason) {
  std::string huge = vorn::testing::syntheticPhoto(64, 48, 4).encodedJpeg(80);
  const size_t frame = huge.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  huge[frame + 1] = '\xC2';  // progressive
  huge.replace(frame + 5, 4, std::string("\x27\x10\x27\x10", 4));  // 10000 × 10000
  const VornImage photo = vorn::testing::syntheticPhoto(640, 480, 41);
  TemporaryFolder folder;
  const std::string original = folder.writeFile("a.jpg", photo.encodedJpeg(90)).string();
  const std::string copy = folder.writeFile("b.jpg", photo.encodedJpeg(50)).string();
  const std::string large = folder.writeFile("huge.jpg", huge).string();
  const SimilarPhotoScanResult result =
      SimilarPhotoFinder(workspaceThreshold, 600, 512).findSimilarPhotos(folder.path().string());
  EXPECT_EQ(fileLists(result.groups), (std::vector<std::vector<std::string>>{{original, copy}}));
  ASSERT_EQ(result.unreadablePlaces.size(), 1u);
  EXPECT_EQ(result.unreadablePlaces[0].path, large);
  EXPECT_TRUE(result.unreadablePlaces[0].reason.starts_with(
      "Too large to compare: decoding its 10000 × 10000 picture takes "))
      << result.unreadablePlaces[0].reason;
}

// Icons of one theme look alike to a photo's views: dark shapes, most of
// them in their alpha alone, on nothing. None of them is a copy of another
// unless its pixels nearly are; a byte copy still joins its original. The
// theme is the one the application's file icons come from (installed with
// the build's dependencies).
TEST(SimilarPhotoFinderTest, DifferentIconsAreNeverSimilarPhotos) {
  const std::filesystem::path theme = "/usr/share/icons/Adwaita";
  if (!std::filesystem::is_directory(theme / "16x16") || !std::filesystem::is_directory(theme / "48x48/mimetypes")) {
    GTEST_SKIP() << "the Adwaita icon theme is not installed (scripts/install-deps installs it)";
  }
  TemporaryFolder folder;
  std::vector<std::filesystem::path> icons;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(theme / "16x16")) {
    if (entry.path().filename().string().ends_with("-symbolic.symbolic.png")) {
      icons.push_back(entry.path());
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(theme / "48x48/mimetypes")) {
    icons.push_back(entry.path());
  }
  ASSERT_GT(icons.size(), 400u);
  std::map<std::string, VornImage> pixels;  // copied path → its picture
  for (const std::filesystem::path& icon : icons) {
    const std::string name = icon.parent_path().filename().string() + "-" + icon.filename().string();
    const std::string copied = folder.writeFile("icons/" + name, contentsOf(icon)).string();
    const std::optional<VornImage> picture = VornImage::load(icon);
    ASSERT_TRUE(picture) << icon;
    pixels[copied] = *picture;
  }
  const std::string original = (folder / "icons" / ("places-" + std::string("folder-symbolic.symbolic.png"))).string();
  ASSERT_TRUE(pixels.contains(original));
  const std::string copy = folder.writeFile("icons/zz-copy.png", contentsOf(original)).string();
  pixels[copy] = pixels[original];

  // Two pictures are one when they have one size and differ nowhere by much
  // and on the whole by a few levels (the same drawing, rendered twice, or
  // with a faint sheen).
  const auto nearlyEqual = [](const VornImage& left, const VornImage& right) {
    if (left.width != right.width || left.height != right.height) {
      return false;
    }
    int64_t total = 0;
    for (size_t index = 0; index < left.rgba.size(); ++index) {
      const int difference = std::abs(int{left.rgba[index]} - int{right.rgba[index]});
      if (difference > 32) {
        return false;
      }
      total += difference;
    }
    return total <= 4 * static_cast<int64_t>(left.rgba.size());
  };
  const SimilarPhotoScanResult result =
      SimilarPhotoFinder(workspaceThreshold, 5000, 512).findSimilarPhotos(folder.path().string());
  EXPECT_EQ(result.counts.compared, static_cast<int64_t>(pixels.size()));
  bool copyJoined = false;
  for (const SimilarPhotoGroup& group : result.groups) {
    for (const std::string& member : group.files) {
      EXPECT_TRUE(nearlyEqual(pixels.at(member), pixels.at(group.files.front())))
          << member << " is not " << group.files.front() << " (a group of " << group.files.size() << ")";
    }
    copyJoined = copyJoined || (std::find(group.files.begin(), group.files.end(), copy) != group.files.end() &&
                                std::find(group.files.begin(), group.files.end(), original) != group.files.end());
  }
  EXPECT_TRUE(copyJoined);
}

// Without its orientation the turned copy would not join: the test above
// would then fail rather than pass by accident.
TEST(SimilarPhotoFinderTest, ATurnedPhotoIsNotSimilarToItselfUpright) {
  namespace exif = vorn::exifOrientation;
  const VornImage photo = vorn::testing::syntheticPhoto(640, 480, 41);
  const auto upright = vorn::VornVisionServices::featurePrint(photo.scaledToFit(512));
  const auto turned =
      vorn::VornVisionServices::featurePrint(exif::applied(photo, exif::turnAnticlockwise).scaledToFit(512));
  EXPECT_GT(upright.distance(turned), workspaceThreshold);
}

}  // namespace
}  // namespace sorvik
