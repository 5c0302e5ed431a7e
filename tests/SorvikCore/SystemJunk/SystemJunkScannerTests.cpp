#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/SystemJunk/SystemJunkCollectors.h"
#include "VornKit/Utilities/PathText.h"

#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/support/FakeMountTable.h"
#include "SorvikCore/SystemJunk/JunkFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;
using namespace std::chrono_literals;

constexpr size_t MiB = 1'048'576;

const SystemJunkItem* find(const SystemJunkScanReport& report, const std::string& path) {
  const auto item = std::find_if(report.items.begin(), report.items.end(),
                                 [&](const SystemJunkItem& candidate) { return candidate.url == path; });
  return item == report.items.end() ? nullptr : &*item;
}

// A clock that moves on by `step` each time it is read.
SystemJunkScanner::Clock steppingClock(std::chrono::milliseconds step) {
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  return [now, step] { return *now += step; };
}

SystemJunkScanner macOSScanner(const JunkHome& home, int64_t concurrency = 4) {
  return SystemJunkScanner(JunkLocationProfile::macOSHome(home.home()), concurrency);
}

TEST(SystemJunkScannerTest, AHomeWithoutJunkGivesAnEmptyReportAndNoProgress) {
  JunkHome home;
  home.file("Documents/thesis.tex", 50'000);
  int reports = 0;
  const SystemJunkScanReport report =
      macOSScanner(home).scan({}, [&](const ScanProgress&) { ++reports; });
  EXPECT_TRUE(report.items.empty());
  EXPECT_EQ(reports, 0);
  EXPECT_GE(report.durationSeconds, 0.001);
  EXPECT_EQ(report.purgeableAPFSBytes, 0);
}

TEST(SystemJunkScannerTest, MinimumSizesUseAllocatedBytesElseLogicalBytes) {
  JunkHome home;
  home.sparse("Library/Logs/sparse.log", 5'000);         // logs keep 1,024 B and up
  home.sparse("Library/Caches/sparse.cache", 5'000);     // caches keep 16,384 B and up
  home.file("Library/Caches/exactly-minimum/data", 16'384);
  home.file("Library/Caches/tiny/data", 10);
  const SystemJunkScanReport report = macOSScanner(home).scan({});
  const SystemJunkItem* sparseLog = find(report, home.path("Library/Logs/sparse.log"));
  ASSERT_NE(sparseLog, nullptr);
  EXPECT_EQ(sparseLog->sizeBytes, 5'000);
  EXPECT_EQ(find(report, home.path("Library/Caches/sparse.cache")), nullptr);
  const SystemJunkItem* exact = find(report, home.path("Library/Caches/exactly-minimum"));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->sizeBytes, 16'384);
  EXPECT_EQ(exact->fileCount, 1);
  EXPECT_EQ(exact->id, "userCaches:" + home.path("Library/Caches/exactly-minimum"));
  EXPECT_TRUE(exact->modificationDate.has_value());
  EXPECT_EQ(find(report, home.path("Library/Caches/tiny")), nullptr);
}

TEST(SystemJunkScannerTest, ItemsAreListedLargestFirstThenByName) {
  JunkHome home;
  home.file("Library/Caches/Cache 10/data", MiB);
  home.file("Library/Caches/Cache 9/data", MiB);
  home.file("Library/Caches/Big/data", 2 * MiB);
  home.text("Library/Preferences/broken.plist", "not a property list");
  const SystemJunkScanReport report = macOSScanner(home).scan({});
  std::vector<std::string> names;
  for (const SystemJunkItem& item : report.items) {
    names.push_back(item.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Big", "Cache 9", "Cache 10", "broken.plist"}));
  EXPECT_EQ(report.safeBytes(), report.totalBytes());
}

TEST(SystemJunkScannerTest, LocationsTheGuardRefusesGiveNoItemAndNoError) {
  JunkHome home;
  home.file("Library/Caches/volume/data", 50'000);
  home.file("Library/Caches/plain/data", 50'000);
  const testing::FakeMountTable mounts({"/", home.path("Library/Caches/volume")});
  const MountTable::Override installed(mounts);
  const SystemJunkScanReport report = macOSScanner(home).scan({});
  EXPECT_EQ(find(report, home.path("Library/Caches/volume")), nullptr);
  EXPECT_NE(find(report, home.path("Library/Caches/plain")), nullptr);
}

TEST(SystemJunkScannerTest, ProgressIsThrottledAndTheLastCandidateAlwaysReports) {
  JunkHome home;
  home.file("Library/Caches/a/data", 20'000);
  home.file("Library/Caches/b/data", 10);  // below the minimum: no item
  home.file("Library/Caches/c/data", 20'000);
  std::vector<std::string> order;
  for (const JunkCandidate& candidate :
       SystemJunkCollectors::collectAll(JunkLocationProfile::macOSHome(home.home()), {})) {
    order.push_back(candidate.name);
  }
  ASSERT_EQ(order.size(), 3u);

  struct Case {
    const char* label;
    std::chrono::milliseconds step;
    size_t expectedReports;
  };
  for (const Case& test : {Case{"clock standing still", 0ms, 1}, Case{"100 ms per reading", 100ms, 3}}) {
    // One at a time: candidates finish in list order.
    SystemJunkScanner scanner = macOSScanner(home, 0);
    EXPECT_EQ(scanner.maxConcurrency, 1);
    scanner.clock = steppingClock(test.step);
    std::vector<ScanProgress> reports;
    scanner.scan({}, [&](const ScanProgress& progress) { reports.push_back(progress); });
    ASSERT_EQ(reports.size(), test.expectedReports) << test.label;
    const ScanProgress& last = reports.back();
    EXPECT_EQ(last.scannedItems, 3) << test.label;
    EXPECT_EQ(last.fractionCompleted, 1.0) << test.label;
    EXPECT_EQ(last.phase, ScanPhase::completed) << test.label;
    EXPECT_GE(last.scannedBytes, 40'000) << test.label;
    if (test.expectedReports == 3) {
      for (size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(reports[index].scannedItems, static_cast<int64_t>(index + 1));
        EXPECT_EQ(reports[index].currentPath.empty(), order[index] == "b") << order[index];
      }
      EXPECT_EQ(reports[0].phase, ScanPhase::scanning);
      EXPECT_DOUBLE_EQ(*reports[1].fractionCompleted, 2.0 / 3.0);
    }
  }
}

TEST(SystemJunkScannerTest, CancellationEndsTheScanWithoutAReport) {
  JunkHome home;
  for (const char* name : {"a", "b", "c", "d"}) {
    home.file("Library/Caches/" + std::string(name) + "/data", 20'000);
  }
  vorn::CancellationSource before;
  before.cancel();
  EXPECT_THROW(macOSScanner(home).scan({}, {}, before.token()), vorn::CancellationError);

  // Cancelled while candidates still wait for the one measuring slot.
  vorn::CancellationSource during;
  SystemJunkScanner scanner = macOSScanner(home, 1);
  scanner.clock = steppingClock(100ms);
  int reports = 0;
  EXPECT_THROW(scanner.scan({}, [&](const ScanProgress&) {
                 ++reports;
                 during.cancel();
               }, during.token()),
               vorn::CancellationError);
  EXPECT_EQ(reports, 1);
}

// The safe pre-selection of a Linux home never holds a downloaded model.
TEST(SystemJunkScannerTest, ALinuxHomesModelHubIsNeverASafeCache) {
  JunkHome home;
  home.file(".cache/huggingface/hub/models--gpt2/blobs/weights", 2 * MiB);
  home.file(".cache/huggingface/datasets/wiki/part", MiB);
  home.file(".cache/torch/hub/checkpoints/resnet.pth", MiB);
  home.file(".cache/fontconfig/cache-9", 100'000);
  const SystemJunkScanner scanner(
      JunkLocationProfile::linuxHome(home.home(), LinuxHomeFolders::defaults(home.home())), 4);
  const SystemJunkScanReport report = scanner.scan({});
  for (const SystemJunkItem& item : report.items) {
    if (item.safetyLevel == JunkSafetyLevel::safe) {
      EXPECT_FALSE(vorn::pathLiesUnder(item.url, home.path(".cache/huggingface"))) << item.url;
      EXPECT_FALSE(vorn::pathLiesUnder(item.url, home.path(".cache/torch"))) << item.url;
    }
  }
  const SystemJunkItem* hub = find(report, home.path(".cache/huggingface/hub"));
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->safetyLevel, JunkSafetyLevel::review);
  EXPECT_EQ(hub->category, SystemJunkCategory::aiAndMLCaches);
  EXPECT_GE(hub->sizeBytes, static_cast<int64_t>(2 * MiB));
  EXPECT_EQ(find(report, home.path(".cache/huggingface/datasets")), nullptr);
  ASSERT_NE(find(report, home.path(".cache/fontconfig")), nullptr);
  EXPECT_EQ(find(report, home.path(".cache/fontconfig"))->safetyLevel, JunkSafetyLevel::safe);
}

}  // namespace
}  // namespace sorvik
