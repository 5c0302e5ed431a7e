#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DuplicateGroup.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>

namespace sorvik {
namespace {

using vorn::VornLanguage;
constexpr int64_t MB = 1'000'000;

TEST(DevArtifactKindTest, RawValuesRoundTripAndUnknownTextsGiveNoKind) {
  ASSERT_EQ(allDevArtifactKinds().size(), 14u);
  EXPECT_EQ(allDevArtifactKinds().front(), DevArtifactKind::nodeModules);
  EXPECT_EQ(allDevArtifactKinds().back(), DevArtifactKind::packageManagerCaches);
  std::unordered_set<std::string_view> seen;
  for (const DevArtifactKind kind : allDevArtifactKinds()) {
    EXPECT_EQ(devArtifactKindFromRawValue(rawValue(kind)), kind);
    EXPECT_TRUE(seen.insert(rawValue(kind)).second) << rawValue(kind);
  }
  EXPECT_EQ(devArtifactKindFromRawValue("NodeModules"), std::nullopt);
  EXPECT_EQ(devArtifactKindFromRawValue(""), std::nullopt);
}

TEST(DevArtifactKindTest, EncodesAsItsRawValueAndRefusesOtherStrings) {
  EXPECT_EQ(nlohmann::json(DevArtifactKind::nodeModules).dump(), R"("nodeModules")");
  EXPECT_EQ(nlohmann::json::parse(R"("xcodeArchives")").get<DevArtifactKind>(), DevArtifactKind::xcodeArchives);
  EXPECT_THROW(nlohmann::json::parse(R"("NodeModules")").get<DevArtifactKind>(), DevArtifactKindDecodingError);
  EXPECT_THROW(nlohmann::json(3).get<DevArtifactKind>(), DevArtifactKindDecodingError);
}

TEST(DevArtifactKindTest, LabelsFollowTheTable) {
  EXPECT_EQ(ecosystemName(DevArtifactKind::xcodeSimulatorCaches), "Xcode Simulators");
  EXPECT_EQ(folderPattern(DevArtifactKind::xcodeSimulatorCaches), "CoreSimulator/Caches");
  EXPECT_EQ(symbolName(DevArtifactKind::packageManagerCaches), "externaldrive.badge.timemachine");
  EXPECT_EQ(accentHex(DevArtifactKind::rustTarget), 0xFF9F5Au);
  EXPECT_EQ(displayName(DevArtifactKind::xcodeDerivedData, VornLanguage::tr), "Xcode DerivedData");
  EXPECT_EQ(displayName(DevArtifactKind::pythonVenv, VornLanguage::tr), "Python Sanal Ortamı");
  EXPECT_EQ(displayName(DevArtifactKind::pythonVenv, VornLanguage::en), "Python Virtual Env");
  // A language without a pack shows English.
  EXPECT_EQ(displayName(DevArtifactKind::gradleCache, VornLanguage::de), "Gradle Cache");
}

TEST(DevArtifactItemTest, IdIsStandardisedPathAndNegativeAgeIsZero) {
  const DevArtifactItem item(DevArtifactKind::nodeModules, "/work/app/../web/node_modules/", "web", 10, 2,
                             std::nullopt, -4);
  EXPECT_EQ(item.id, "/work/web/node_modules");
  EXPECT_EQ(item.url, "/work/app/../web/node_modules/");
  EXPECT_EQ(item.daysSinceModified, 0);
  EXPECT_EQ(DevArtifactItem(DevArtifactKind::pods, "/p", "p", 1, 1, std::nullopt, 9).daysSinceModified, 9);
}

TEST(DuplicateGroupTest, ReclaimableBytesCountCopiesBeyondOne) {
  const DuplicateGroup three("abc", 1000, {"/a", "/b", "/c"});
  EXPECT_EQ(three.id(), "abc");
  EXPECT_EQ(three.reclaimableBytes(), 2000);
  EXPECT_EQ(DuplicateGroup("h", 1000, {"/a"}).reclaimableBytes(), 0);
  EXPECT_EQ(DuplicateGroup("h", 1000, {}).reclaimableBytes(), 0);
  const int64_t huge = std::numeric_limits<int64_t>::max() / 2 + 1;
  EXPECT_EQ(DuplicateGroup("h", huge, {"/a", "/b", "/c"}).reclaimableBytes(), std::numeric_limits<int64_t>::max());
}

// Copies of one content may free different bytes (one sparse, one a name of
// a file that keeps another): the group promises what its default keep
// (the first copy, the oldest) frees, says the least and the most another
// keep frees and which copy each keeps, and each copy's figure stays beside
// it as copies leave.
TEST(DuplicateGroupTest, ACopyFreesItsOwnBytesAndTheGroupWhatItsDefaultKeepFrees) {
  struct Case {
    const char* name;
    std::vector<int64_t> freed;  // of /a, /b, /c
    int64_t reclaimable;
    std::pair<int64_t, int64_t> range;
    DuplicateGroup::SavingRange saving;
  };
  for (const Case& test : std::vector<Case>{
           {"all equal", {4096, 4096, 4096}, 8192, {4096, 4096}, {0, 8192, 0, 8192}},
           {"one sparse", {0, 8192, 8192}, 16384, {0, 8192}, {1, 8192, 0, 16384}},
           {"one linked elsewhere", {8192, 0, 8192}, 8192, {0, 8192}, {0, 8192, 1, 16384}},
           {"every copy different", {1000, 3000, 2000}, 5000, {1000, 3000}, {1, 3000, 0, 5000}},
           {"nothing taken at all", {0, 0, 0}, 0, {0, 0}, {0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(test.name);
    const DuplicateGroup group = DuplicateGroup::withCopies("h", 5000, {"/a", "/b", "/c"}, {}, test.freed);
    EXPECT_EQ(group.reclaimableBytes(), test.reclaimable);
    EXPECT_EQ(group.freedBytesRange(), test.range);
    EXPECT_EQ(group.savingRange(), test.saving);
    for (size_t index = 0; index < 3; ++index) {
      EXPECT_EQ(group.freedBytes(index), test.freed[index]);
      EXPECT_EQ(group.freedBytes(group.files[index]), test.freed[index]);
    }
    EXPECT_EQ(group.freedBytes("/nowhere"), 0);
    // A copy that leaves takes its own figure with it.
    DuplicateGroup shrunk = group;
    shrunk.removeFiles([](const std::string& file) { return file == "/a"; });
    EXPECT_EQ(shrunk.files, (std::vector<std::string>{"/b", "/c"}));
    EXPECT_EQ(shrunk.freedBytes(0), test.freed[1]);
    EXPECT_EQ(shrunk.freedBytes(1), test.freed[2]);
    EXPECT_EQ(shrunk.reclaimableBytes(), test.freed[2]) << "keeping /b";
  }
  // A group made by hand frees its length a copy.
  EXPECT_EQ(DuplicateGroup("h", 1000, {"/a", "/b"}).freedBytes(1), 1000);
}

// Copies that share data by reference (one a copy by reference of another):
// the data goes with the last of them, so a keep of either holder frees
// none of it, and a keep of a copy of its own frees it once; the copies'
// data follows them as copies leave.
TEST(DuplicateGroupTest, CopiesThatShareDataFreeItOnceAndNotWhileOneStays) {
  const SharedExtent onA{1, 10, 0, 65536};
  const SharedExtent onB{1, 11, 0, 65536};
  // /a and /b share their 64 KiB; /c is a copy of its own.
  const DuplicateGroup group = DuplicateGroup::withCopies(
      "h", 65536, {"/a", "/b", "/c"}, {}, {0, 0, 65536}, {{0, 0, {onA}, {}}, {1, 0, {onB}, {}}});
  EXPECT_EQ(group.freedKeeping(0), 65536) << "/b's data stays with /a; /c's own goes";
  EXPECT_EQ(group.freedKeeping(2), 65536) << "/a and /b go together: their data once";
  EXPECT_EQ(group.reclaimableBytes(), 65536);
  EXPECT_EQ(group.freedRemoving(std::vector<char>{1, 1, 0}), 65536);
  EXPECT_EQ(group.freedRemoving(std::vector<char>{1, 0, 0}), 0);
  DuplicateGroup shrunk = group;
  shrunk.removeFiles([](const std::string& file) { return file == "/a"; });
  ASSERT_NE(shrunk.sharedCopy(0), nullptr);
  EXPECT_EQ(shrunk.sharedCopy(0)->held, std::vector<SharedExtent>{onB});
  EXPECT_EQ(shrunk.freedKeeping(1), 0) << "/a went to the Trash unknown: /b alone holds its data now";
}

// Dates given beside the files stay by position; none known keeps none.
TEST(DuplicateGroupTest, DatesGivenBesideTheFilesStayByPosition) {
  const vorn::Date one{std::chrono::seconds(1'000)};
  using Dates = std::vector<std::optional<vorn::Date>>;
  const DuplicateGroup dated = DuplicateGroup::withDates("h", 10, {"/a", "/b", "/a"}, {std::nullopt, one, one});
  EXPECT_EQ(dated.fileDates, (Dates{std::nullopt, one, one}));
  EXPECT_EQ(dated.id(), "h");
  EXPECT_EQ(dated.modificationDate("/b"), one);
  EXPECT_TRUE(DuplicateGroup::withDates("h", 10, {"/a", "/b"}, {std::nullopt, std::nullopt}).fileDates.empty());
}

// The dates given by path end up beside the files they belong to: under the
// listed spelling first, else under the standardised path; a date for no
// listed file is not kept, and a group without dates holds none.
TEST(DuplicateGroupTest, DatesStandBesideTheFilesTheyBelongTo) {
  const vorn::Date one{std::chrono::seconds(1'000)};
  const vorn::Date two{std::chrono::seconds(2'000)};
  using Dates = std::vector<std::optional<vorn::Date>>;
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::map<std::string, vorn::Date> given;
    Dates expected;
  };
  for (const Case& test : std::vector<Case>{
           {"by the listed path", {"/a", "/b", "/c"}, {{"/c", two}, {"/a", one}}, {one, std::nullopt, two}},
           {"no dates at all", {"/a", "/b"}, {}, {}},
           {"a date for no listed file", {"/a", "/b"}, {{"/z", one}}, {}},
           {"under the standardised path", {"/d/./a", "/b"}, {{"/d/a", one}}, {one, std::nullopt}},
           {"two spellings, dated under one", {"/d/a", "/d/../d/a", "/b"}, {{"/d/a", one}}, {one, one, std::nullopt}},
           {"under a spelling neither standardised nor listed", {"/d/./a", "/b"}, {{"/d//a", one}}, {}},
           {"the listed spelling before another",
            {"/d/a", "/d/../d/a", "/b"},
            {{"/d/a", one}, {"/d/../d/a", two}, {"/d//a", one}},
            {one, two, std::nullopt}},
           {"one path listed twice", {"/a", "/b", "/a"}, {{"/a", two}}, {two, std::nullopt, two}},
       }) {
    SCOPED_TRACE(test.name);
    const DuplicateGroup group("h", 10, test.files, test.given);
    EXPECT_EQ(group.fileDates, test.expected);
    // The lookup by path answers for the first entry listed that way.
    for (const std::string& file : test.files) {
      const auto first = static_cast<size_t>(std::find(test.files.begin(), test.files.end(), file) - test.files.begin());
      EXPECT_EQ(group.modificationDate(file), first < test.expected.size() ? test.expected[first] : std::nullopt)
          << file;
    }
    EXPECT_EQ(group.modificationDate("/nowhere"), std::nullopt);
  }
}

TEST(SimilarPhotoGroupTest, ReclaimableBytesKeepTheLargestPhoto) {
  const SimilarPhotoGroup group(std::nullopt, {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"},
                                {{"/p/1.jpg", 5 * MB}, {"/p/2.jpg", 3 * MB}, {"/p/3.jpg", 2 * MB}}, 0.2f);
  EXPECT_EQ(group.reclaimableBytes(), 5 * MB);
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {"/x", "/y"}, {}, 0).reclaimableBytes(), 0);
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {}, {}, 0).reclaimableBytes(), 0);
  const int64_t max = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {"/x", "/y", "/z"}, {{"/x", max}, {"/y", max}, {"/z", max}}, 0)
                .reclaimableBytes(),
            max);
}

TEST(SimilarPhotoGroupTest, IdDefaultsToSortedPathsJoinedByBar) {
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {"/b.jpg", "/a.jpg"}, {}, 0).id, "/a.jpg|/b.jpg");
  // Plain byte order, not the order of names: "B" sorts before "a".
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {"/a.jpg", "/B.jpg"}, {}, 0).id, "/B.jpg|/a.jpg");
  EXPECT_EQ(SimilarPhotoGroup("given", {"/b.jpg", "/a.jpg"}, {}, 0).id, "given");
}

TEST(SimilarPhotoGroupTest, SimilarityPercentFromDistance) {
  const struct {
    float distance;
    double percent;
  } cases[] = {{0, 100}, {1, 50}, {2, 0}, {3.5f, 0}, {-0.5f, 100}, {0.5f, 75}};
  for (const auto& [distance, percent] : cases) {
    EXPECT_DOUBLE_EQ(SimilarPhotoGroup(std::nullopt, {}, {}, distance).similarityPercent(), percent) << distance;
  }
}

// A group formed around the photo it keeps: its match figure speaks for its
// least alike photo, rounded down so that it holds for each; a photo that
// leaves takes its distance along, and the kept one takes the group.
TEST(SimilarPhotoGroupTest, TheMatchFigureHoldsForEveryPhotoOfTheGroup) {
  const auto group = [](std::map<std::string, float> distances) {
    return SimilarPhotoGroup(std::nullopt, {"/k.jpg", "/a.jpg", "/b.jpg"},
                             {{"/k.jpg", 900}, {"/a.jpg", 500}, {"/b.jpg", 400}}, 0.1f, std::move(distances));
  };
  const struct {
    std::map<std::string, float> distances;
    int percent;
  } cases[] = {
      {{{"/a.jpg", 0.1f}, {"/b.jpg", 0.48f}}, 76},  // the farthest decides, not the mean (85)
      {{{"/a.jpg", 0.2f}, {"/b.jpg", 0.2f}}, 90},   // 0.2f is 0.2000000030: still 90
      {{{"/a.jpg", 0.481f}, {"/b.jpg", 0.0f}}, 75},  // 75.95: rounded down, not to 76
      {{{"/a.jpg", 0.75f}, {"/b.jpg", 0.5f}}, 62},
      {{{"/a.jpg", 0.0f}, {"/b.jpg", 0.0f}}, 100},
      {{{"/a.jpg", std::numeric_limits<float>::quiet_NaN()}, {"/b.jpg", 0.1f}}, 0},
      {{}, 95},  // a group made without distances: its mean
  };
  for (const auto& [distances, percent] : cases) {
    EXPECT_EQ(group(distances).matchPercent(), percent) << distances.size();
  }

  SimilarPhotoGroup shrinking = group({{"/a.jpg", 0.1f}, {"/b.jpg", 0.48f}});
  EXPECT_EQ(shrinking.keptFile(), "/k.jpg");
  shrinking.removeFiles([](const std::string& file) { return file == "/b.jpg"; });
  EXPECT_EQ(shrinking.files, (std::vector<std::string>{"/k.jpg", "/a.jpg"}));
  EXPECT_EQ(shrinking.matchPercent(), 95);
  // Without the kept photo the other two are no group: each was near it,
  // not necessarily near the other.
  SimilarPhotoGroup headless = group({{"/a.jpg", 0.1f}, {"/b.jpg", 0.48f}});
  headless.removeFiles([](const std::string& file) { return file == "/k.jpg"; });
  EXPECT_TRUE(headless.files.empty());
  // The first of the largest is kept, whatever the order of the list.
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {"/3", "/5a", "/5b"}, {{"/3", 3}, {"/5a", 5}, {"/5b", 5}}, 0).keptFile(),
            "/5a");
  EXPECT_EQ(SimilarPhotoGroup(std::nullopt, {}, {}, 0).keptFile(), std::nullopt);
}

TEST(AppLeftoverTest, CategoriesAndTheirNames) {
  ASSERT_EQ(allAppLeftoverCategories().size(), 12u);
  EXPECT_EQ(allAppLeftoverCategories().back(), AppLeftoverCategory::cookies);
  for (const AppLeftoverCategory category : allAppLeftoverCategories()) {
    EXPECT_EQ(appLeftoverCategoryFromRawValue(rawValue(category)), category);
  }
  EXPECT_EQ(appLeftoverCategoryFromRawValue("Caches"), std::nullopt);
  EXPECT_EQ(displayName(AppLeftoverCategory::caches, VornLanguage::tr), "Önbellekler");
  // Named for what they hold here: no Application Support folder, no
  // sandbox containers but Flatpak's.
  EXPECT_EQ(displayName(AppLeftoverCategory::containers, VornLanguage::en), "Flatpak Sandboxes");
  EXPECT_EQ(displayName(AppLeftoverCategory::containers, VornLanguage::tr), "Flatpak Korumalı Alanları");
  EXPECT_EQ(displayName(AppLeftoverCategory::applicationSupport, VornLanguage::en), "Application Data");
  EXPECT_EQ(displayName(AppLeftoverCategory::applicationSupport, VornLanguage::tr), "Uygulama Verisi");
}

TEST(AppLeftoverTest, ItemIdAndReportTotal) {
  const AppLeftoverItem item("/home/u/.cache/app/./x", AppLeftoverCategory::caches, 40, std::nullopt);
  EXPECT_EQ(item.id, "/home/u/.cache/app/x");
  AppBundleReport report{"/opt/App", "App", "com.example.app", 100, {}, {}};
  EXPECT_EQ(report.totalLeftoverBytes(), 0);
  report.leftovers = {item, AppLeftoverItem("/y", AppLeftoverCategory::logs, 2, std::nullopt)};
  EXPECT_EQ(report.totalLeftoverBytes(), 42);
  const int64_t max = std::numeric_limits<int64_t>::max();
  report.leftovers = {AppLeftoverItem("/a", AppLeftoverCategory::logs, max, std::nullopt),
                      AppLeftoverItem("/b", AppLeftoverCategory::logs, 5, std::nullopt),
                      AppLeftoverItem("/c", AppLeftoverCategory::logs, -10, std::nullopt)};
  EXPECT_EQ(report.totalLeftoverBytes(), max - 5);
}

// Equality and hashing take every stored field, maps whatever their order.
TEST(FindingRecordsTest, EqualValuesHashAlikeAndEveryFieldCounts) {
  const vorn::Date when{std::chrono::seconds(1'700'000'000)};
  const DuplicateGroup group("h", 10, {"/a", "/b"}, {{"/a", when}, {"/b", when}});
  DuplicateGroup same("h", 10, {"/a", "/b"}, {{"/b", when}, {"/a", when}});
  EXPECT_EQ(group, same);
  EXPECT_EQ(std::hash<DuplicateGroup>{}(group), std::hash<DuplicateGroup>{}(same));
  EXPECT_NE(group, DuplicateGroup("h", 10, {"/b", "/a"}, {{"/a", when}, {"/b", when}}));
  EXPECT_NE(group, DuplicateGroup("h", 10, {"/a", "/b"}, {{"/a", when}}));

  const DevArtifactItem item(DevArtifactKind::pods, "/p/Pods", "p", 1, 1, when, 3);
  DevArtifactItem dated = item;
  dated.lastModified = std::nullopt;
  EXPECT_NE(item, dated);
  EXPECT_NE(std::hash<DevArtifactItem>{}(item), std::hash<DevArtifactItem>{}(dated));

  EXPECT_NE(SimilarPhotoGroup(std::nullopt, {"/a"}, {}, 0.1f), SimilarPhotoGroup(std::nullopt, {"/a"}, {}, 0.2f));
  EXPECT_EQ(DuplicateScanStats({1, 2, 3, 4, 5}), DuplicateScanStats({1, 2, 3, 4, 5}));
  EXPECT_NE(DuplicateScanStats({1, 2, 3, 4, 5}), DuplicateScanStats({1, 2, 3, 4, 6}));
}

}  // namespace
}  // namespace sorvik
