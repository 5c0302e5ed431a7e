/*
 * Checks the junk model's value types with GoogleTest: the strings and JSON that stand for
 * categories and safety levels, the labels and accents shown for them, how an item normalises its
 * path and figures, and how a scan report adds items up. The tests share no state and can run in
 * any order. Rows are mostly built through one small helper, so that each test spells out just the
 * values its rule depends on.
 */
#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace sorvik {
namespace {

using vorn::VornLanguage;

// Fixes the name, detail and file count so that a test varies just what it checks. An item's id
// joins category and path, so rows of one category need different paths to stay distinct.
SystemJunkItem item(SystemJunkCategory category, int64_t size, JunkSafetyLevel level, std::string path = "/x") {
  return SystemJunkItem(category, "name", "detail", path, size, 1, std::nullopt, level);
}

TEST(SystemJunkCategoryTest, RawValuesAreCaseNamesAndCompareExactly) {
  // The literal count makes adding or removing a category fail here. The loop alone would not
  // notice, because it checks whatever the list holds.
  ASSERT_EQ(allSystemJunkCategories().size(), 10u);
  for (const SystemJunkCategory category : allSystemJunkCategories()) {
    EXPECT_EQ(systemJunkCategoryFromRawValue(rawValue(category)), category);
  }
  // Pins the order of the list as well as the spelling: moving trashBins from index 7 fails.
  EXPECT_EQ(rawValue(allSystemJunkCategories()[7]), "trashBins");
  EXPECT_EQ(systemJunkCategoryFromRawValue("userCaches"), SystemJunkCategory::userCaches);
  EXPECT_EQ(systemJunkCategoryFromRawValue("UserCaches"), std::nullopt);
  EXPECT_EQ(junkSafetyLevelFromRawValue("review"), JunkSafetyLevel::review);
  EXPECT_EQ(junkSafetyLevelFromRawValue("Safe"), std::nullopt);
}

TEST(SystemJunkCategoryTest, EncodeAsRawValuesAndRefuseOtherJson) {
  // The JSON form is the raw value in quotes, so renaming one changes the encoded data, and text
  // written under the old name would stop decoding.
  EXPECT_EQ(nlohmann::json(SystemJunkCategory::aiAndMLCaches).dump(), R"("aiAndMLCaches")");
  EXPECT_EQ(nlohmann::json(JunkSafetyLevel::caution).dump(), R"("caution")");
  EXPECT_EQ(nlohmann::json::parse(R"("iosBackups")").get<SystemJunkCategory>(), SystemJunkCategory::iosBackups);
  // Decoding throws where the plain lookup returns nullopt. A wrong spelling and a wrong JSON type
  // raise the same exception, and a number is not taken as an enum position.
  EXPECT_THROW(nlohmann::json::parse(R"("IosBackups")").get<SystemJunkCategory>(), SystemJunkDecodingError);
  EXPECT_THROW(nlohmann::json(2).get<JunkSafetyLevel>(), SystemJunkDecodingError);
}

TEST(SystemJunkCategoryTest, LabelsSymbolsAndTheSharedAccentTable) {
  EXPECT_EQ(accentHex(JunkSafetyLevel::safe), 0x47E6C1u);
  EXPECT_EQ(accentHex(JunkSafetyLevel::caution), 0xFB7185u);
  EXPECT_EQ(accentHex(SystemJunkCategory::userCaches), 0x47E6C1u);
  EXPECT_EQ(accentHex(SystemJunkCategory::brokenPreferences), 0xF59E0Bu);
  EXPECT_EQ(accentHex(SystemJunkCategory::cloudLocalCaches), 0x2DD4BFu);
  EXPECT_EQ(symbolName(SystemJunkCategory::iosBackups), "iphone.and.arrow.forward");
  EXPECT_EQ(displayName(JunkSafetyLevel::review, VornLanguage::tr), "İncele");
  EXPECT_EQ(displayName(SystemJunkCategory::systemAndAppLogs, VornLanguage::tr), "Uygulama & Çökme Logları");
  EXPECT_EQ(subtitle(SystemJunkCategory::userCaches, VornLanguage::en),
            "Temporary app caches safely rebuilt on launch");
  // Languages without a catalogue entry fall back to English.
  EXPECT_EQ(displayName(SystemJunkCategory::browserCaches, VornLanguage::de), "Browser & Electron Caches");
  EXPECT_EQ(displayName(JunkSafetyLevel::caution, VornLanguage::ja), "Caution");
}

TEST(SystemJunkItemTest, StandardisesTheUrlAndClampsNegativeFigures) {
  // The ".." cancels "Caches", leaving /Users/u/Library/Logs/app.log. The id is built from that
  // result, so two spellings of one path give one id.
  const SystemJunkItem logs(SystemJunkCategory::systemAndAppLogs, "app.log", "~/Library/Logs/app.log",
                            "/Users/u/Library/Caches/../Logs/app.log", -5, -1, std::nullopt, JunkSafetyLevel::safe);
  EXPECT_EQ(logs.url, "/Users/u/Library/Logs/app.log");
  EXPECT_EQ(logs.id, "systemAndAppLogs:/Users/u/Library/Logs/app.log");
  // Negative input becomes 0, so a bad size cannot lower a total.
  EXPECT_EQ(logs.sizeBytes, 0);
  EXPECT_EQ(logs.fileCount, 0);
}

// Whether a row is an item of another volume's Trash is known from its
// category and its standardised path, once, when the row is made; the
// rules that follow from it (cleaned for good, selectable) read that.
TEST(SystemJunkItemTest, AVolumeTrashRowIsKnownByItsCategoryAndItsStandardisedPlace) {
  // An item counts when it sits directly under "files" in either Trash layout. Paths are
  // standardised first: "files/./a/" becomes "files/a" and matches, while "files/a/.." becomes
  // "files" and does not. The last row has a matching path but the wrong category.
  const struct {
    SystemJunkCategory category;
    const char* path;
    bool inVolumeTrash;
  } cases[] = {
      {SystemJunkCategory::trashBins, "/media/u/disk/.Trash-1000/files/a", true},
      {SystemJunkCategory::trashBins, "/media/u/disk/.Trash/1000/files/a", true},
      {SystemJunkCategory::trashBins, "/media/u/disk/.Trash-1000/files/./a/", true},
      {SystemJunkCategory::trashBins, "/media/u/disk/.Trash-1000/files/a/b", false},  // inside an item
      {SystemJunkCategory::trashBins, "/media/u/disk/.Trash-1000/files/a/..", false},  // the folder itself
      {SystemJunkCategory::trashBins, "/home/u/.local/share/Trash/files/a", false},
      {SystemJunkCategory::userCaches, "/media/u/disk/.Trash-1000/files/a", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const SystemJunkItem row = item(test.category, 10, JunkSafetyLevel::review, test.path);
    EXPECT_EQ(row.isInVolumeTrash(), test.inVolumeTrash);
    EXPECT_EQ(isVolumeTrashJunk(row), test.inVolumeTrash);
    // The answer is settled at construction, so a copy has to carry it along.
    EXPECT_EQ(SystemJunkItem(row).isInVolumeTrash(), test.inVolumeTrash);
    if (test.category == SystemJunkCategory::trashBins) {
      EXPECT_EQ(isSelectableJunk(row), test.inVolumeTrash);  // the home Trash is emptied, not selected
    }
  }
}

TEST(SystemJunkScanReportTest, TotalsSumTheirItems) {
  // The negative purgeable figure is raised to 0, and categories without rows report 0 bytes.
  const SystemJunkScanReport empty({}, -1, {}, 0.5);
  EXPECT_EQ(empty.purgeableAPFSBytes, 0);
  EXPECT_EQ(empty.totalBytes(), 0);
  EXPECT_EQ(empty.safeBytes(), 0);
  for (const SystemJunkCategory category : allSystemJunkCategories()) {
    EXPECT_EQ(empty.bytes(category), 0);
  }

  const SystemJunkScanReport report({item(SystemJunkCategory::trashBins, 10, JunkSafetyLevel::safe, "/t"),
                                     item(SystemJunkCategory::installersAndArchives, 20, JunkSafetyLevel::review, "/i"),
                                     item(SystemJunkCategory::cloudLocalCaches, 30, JunkSafetyLevel::caution, "/c")},
                                    7, {}, 1);
  // 10 + 20 + 30 = 60: the 7 purgeable bytes stay out of the total, and just the row at level safe
  // counts as safe.
  EXPECT_EQ(report.totalBytes(), 60);
  EXPECT_EQ(report.safeBytes(), 10);
  EXPECT_EQ(report.bytes(SystemJunkCategory::trashBins), 10);
  EXPECT_EQ(report.bytes(SystemJunkCategory::userCaches), 0);

  // Adding two maximum sizes would overflow int64_t, which is undefined for signed integers; the
  // total stops at the maximum instead.
  const int64_t max = std::numeric_limits<int64_t>::max();
  const SystemJunkScanReport huge({item(SystemJunkCategory::userCaches, max, JunkSafetyLevel::safe, "/a"),
                                   item(SystemJunkCategory::userCaches, max, JunkSafetyLevel::safe, "/b")},
                                  0, {}, 1);
  EXPECT_EQ(huge.totalBytes(), max);
}

}  // namespace
}  // namespace sorvik
