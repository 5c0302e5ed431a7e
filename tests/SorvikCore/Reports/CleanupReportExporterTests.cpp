/*
 * Checks the cleanup reports that the exporter writes as CSV and as a JSON summary. Small builders
 * make sample disk trees, artifacts and duplicate groups, and the larger results are compared with
 * golden files through one helper. Edge cases are written out inline: formula-like fields, empty
 * inputs, unreadable places, long child lists and totals at the integer limit. JSON results are
 * mostly parsed again before checking, so those tests do not depend on layout.
 */
#include "SorvikCore/Reports/CleanupReportExporter.h"
#include "SorvikCore/Reports/CleanupReportFormat.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Iso8601.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace sorvik {
namespace {

namespace exporter = CleanupReportExporter;

// Golden files are compared byte for byte. With SORVIK_UPDATE_GOLDENS set the
// test writes the file instead (and fails, so that the new file is reviewed).
void expectMatchesGolden(const std::string& actual, const std::string& name) {
  // The path starts at the source folder given at build time, so an update writes into the source
  // tree and not into the build folder.
  const std::filesystem::path file =
      std::filesystem::path(SORVIK_TESTS_SOURCE_DIR) / "SorvikCore/Reports/golden" / name;
  // Only the presence of the variable counts; an empty value also switches to writing.
  if (std::getenv("SORVIK_UPDATE_GOLDENS") != nullptr) {
    vorn::writeFileAtomically(file, actual);
    // FAIL returns from this function at once, so the comparison below is skipped. It also
    // requires the function to return void.
    FAIL() << "golden file written: " << file;
  }
  std::error_code error;
  const auto expected = vorn::readWholeFile(file, error);
  // This leaves the helper but not the test that called it, which is harmless as long as the call
  // is the last statement of the test, as it is below.
  ASSERT_TRUE(expected.has_value()) << file;
  EXPECT_EQ(actual, *expected) << "differs from " << file;
}

// The name is whatever follows the last slash. For a path without one, rfind gives npos, npos + 1
// wraps to 0, and the whole path becomes the name.
DiskNode file(const std::string& path, int64_t allocated, int64_t logical) {
  return DiskNode(std::nullopt, path.substr(path.rfind('/') + 1), path, false, allocated, logical, 1);
}

// The root stores 1,250,000 allocated bytes while its children add up to 1,236,992, so a summary
// that summed the children would differ from one that reports the stored figure. The names
// "a,b.txt" and "-notes" need quoting and the formula guard, and zero.bin has a logical size but
// no allocated one.
DiskNode sampleRoot() {
  return DiskNode(std::nullopt, "home", "/home/u", true, 1'250'000, 1'300'000, 6,
                  {DiskNode(std::nullopt, "Documents", "/home/u/Documents", true, 1'228'800, 1'200'000, 3),
                   file("/home/u/a,b.txt", 4096, 12), file("/home/u/-notes", 4096, 30),
                   file("/home/u/zero.bin", 0, 5000)});
}

// The names exercise the CSV rules inside a full row: "@scope/app" starts like a formula and the
// pnpm entry contains quotes.
std::vector<DevArtifactItem> sampleArtifacts() {
  // Built apart from the list because its age is overwritten after construction.
  DevArtifactItem stale(DevArtifactKind::xcodeSimulatorCaches, "/home/u/Library/Developer/CoreSimulator/Caches",
                        "Simulators", 0, 0, std::nullopt, 0);
  stale.daysSinceModified = -2;  // a clock that went backwards still writes a plain number
  return {
      DevArtifactItem(DevArtifactKind::nodeModules, "/home/u/src/app/node_modules", "@scope/app", 2'500'000'000,
                      40'000, std::nullopt, 12),
      stale,
      DevArtifactItem(DevArtifactKind::packageManagerCaches, "/home/u/.cache/pnpm", "pnpm \"store\"", 734'003'200, 812,
                      std::nullopt, 400),
  };
}

// Covers groups with three paths, one path and none. The second puts formula-like text in the hash
// column, which must be guarded like any other field, and the last has no path to write a row for.
std::vector<DuplicateGroup> sampleGroups() {
  const std::string hash = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  return {DuplicateGroup(hash, 1000, {"/home/u/a.jpg", "/home/u/copy of a.jpg", "/home/u/b/a,1.jpg"}),
          DuplicateGroup("=cmd|' /C calc'!A0", 7, {"/home/u/lonely"}), DuplicateGroup("empty", 5, {})};
}

TEST(CleanupReportFormatTest, RawValues) {
  EXPECT_EQ(rawValue(CleanupReportFormat::csv), "csv");
  EXPECT_EQ(cleanupReportFormatFromRawValue("json"), CleanupReportFormat::json);
  // Raw values are matched with their letter case, and an unknown one gives no format rather than
  // a default.
  EXPECT_EQ(cleanupReportFormatFromRawValue("JSON"), std::nullopt);
  EXPECT_EQ(allCleanupReportFormats.front(), CleanupReportFormat::csv);
}

// One input and its exact output. The name becomes part of the generated test name, so it must be
// unique and made of letters and digits.
struct FieldCase {
  std::string name;
  std::string input;
  std::string expected;
};

class CsvFieldTest : public ::testing::TestWithParam<FieldCase> {};

// Two independent steps: a field that starts like a formula gets a leading apostrophe, and a field
// with a comma, quote or line break is put in quotes with inner quotes doubled.
TEST_P(CsvFieldTest, GuardsFormulasAndQuotesOnlyWhenItMust) {
  EXPECT_EQ(exporter::csvField(GetParam().input), GetParam().expected);
}

// The guard goes inside the quotes: "=SUM(A1,A2)" first becomes '=SUM(A1,A2) and is then quoted
// for its comma. A leading tab gets the apostrophe but no quotes, while a carriage return needs
// both. Literals such as "\x8D" "cmd" are split because a hex escape would otherwise swallow the
// following c as another digit.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    ::testing::Values(FieldCase{"Plain", "Chrome Cache", "Chrome Cache"}, FieldCase{"Empty", "", ""},
                      FieldCase{"PathKeepsLeadingSlash", "/home/u/x", "/home/u/x"},
                      FieldCase{"Equals", "=1+2", "'=1+2"}, FieldCase{"Plus", "+31 6", "'+31 6"},
                      FieldCase{"Minus", "-rf", "'-rf"}, FieldCase{"At", "@scope/app", "'@scope/app"},
                      FieldCase{"Tab", "\tx", "'\tx"},
                      FieldCase{"CarriageReturn", "\rx", "\"'\rx\""},
                      FieldCase{"LeadingLineBreakPair", "\r\nx", "\"'\r\nx\""},
                      FieldCase{"Comma", "a,b", "\"a,b\""}, FieldCase{"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                      FieldCase{"LineFeed", "two\nlines", "\"two\nlines\""},
                      FieldCase{"FormulaWithComma", "=SUM(A1,A2)", "\"'=SUM(A1,A2)\""},
                      FieldCase{"EqualsInsideIsFine", "a=b", "a=b"},
                      // A mark or joiner after the lead still leaves a formula to a spreadsheet.
                      FieldCase{"AccentedLead", "=\xCC\x81x", "'=\xCC\x81x"},
                      FieldCase{"JoinerAfterLead", "@\xE2\x80\x8D" "cmd", "'@\xE2\x80\x8D" "cmd"},
                      FieldCase{"VariationSelectorAfterLead", "+\xEF\xB8\x8F" "1", "'+\xEF\xB8\x8F" "1"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST(CleanupReportExporterTest, SystemJunkCsvMatchesGolden) {
  const auto item = [](SystemJunkCategory category, std::string name, std::string url, int64_t size, int64_t files,
                       JunkSafetyLevel level) {
    return SystemJunkItem(category, std::move(name), "", url, size, files, std::nullopt, level);
  };
  // Besides commas, quotes and a leading line break, the rows include an empty name, a size beyond
  // 32 bits and a path with the byte 0xFF, which is not valid UTF-8. The golden file fixes how
  // each is written.
  const std::vector<SystemJunkItem> items{
      item(SystemJunkCategory::userCaches, "Chrome Cache", "/home/u/.cache/chrome", 1'500'000, 120,
           JunkSafetyLevel::safe),
      item(SystemJunkCategory::browserCaches, "=SUM(A1,A2)", "/home/u/x,y", 999, 3, JunkSafetyLevel::review),
      item(SystemJunkCategory::trashBins, "say \"hi\"", "/home/u/.local/share/Trash", 0, 0, JunkSafetyLevel::caution),
      item(SystemJunkCategory::systemAndAppLogs, "", "/var/log/app", 5, 1, JunkSafetyLevel::safe),
      item(SystemJunkCategory::cloudLocalCaches, "\r\nsecond line", "/home/u/bad\xFFname", 12'345'678'901, 7,
           JunkSafetyLevel::review),
  };
  expectMatchesGolden(exporter::exportSystemJunkCSV(items), "system-junk.csv");
}

TEST(CleanupReportExporterTest, DevArtifactsCsvMatchesGolden) {
  expectMatchesGolden(exporter::exportVadUdaraCSV(sampleArtifacts()), "dev-artifacts.csv");
}

TEST(CleanupReportExporterTest, DiskBreakdownCsvMatchesGolden) {
  expectMatchesGolden(exporter::exportDiskBreakdownCSV(sampleRoot()), "disk-breakdown.csv");
}

TEST(CleanupReportExporterTest, DuplicatesCsvMatchesGolden) {
  expectMatchesGolden(exporter::exportDuplicatesCSV(sampleGroups()), "duplicates.csv");
}

TEST(CleanupReportExporterTest, JsonSummaryMatchesGolden) {
  const DiskNode root = sampleRoot();
  // A fixed moment keeps the golden file stable from run to run.
  const auto stamp = vorn::iso8601::parse("2026-03-04T05:06:07.890Z");
  ASSERT_TRUE(stamp.has_value());
  // The root is passed by pointer because it is optional; a null pointer leaves scannedRoot out.
  expectMatchesGolden(exporter::exportJSONSummary(&root, sampleArtifacts(), sampleGroups(), *stamp),
                      "audit-summary.json");
}

TEST(CleanupReportExporterTest, EmptyInputsGiveTheHeaderLineAlone) {
  EXPECT_EQ(exporter::exportSystemJunkCSV({}), "Category,Safety,Name,SizeBytes,FormattedSize,FileCount,Path\n");
  EXPECT_EQ(exporter::exportVadUdaraCSV({}),
            "Ecosystem,Category,Project,ReclaimableBytes,ReclaimableFormatted,FileCount,DaysSinceModified,Path\n");
  // A root without children gives no rows, so the root itself is not listed in the breakdown.
  EXPECT_EQ(exporter::exportDiskBreakdownCSV(file("/f", 1, 1)),
            "Name,Type,AllocatedBytes,LogicalBytes,FormattedSize,FileCount,Path\n");
  // Duplicate rows are written per path, so a group without paths leaves nothing but the header.
  EXPECT_EQ(exporter::exportDuplicatesCSV({DuplicateGroup("h", 1, {})}),
            "SHA256,FileSizeBytes,Copies,ReclaimableBytes,Path\n");
}

// What a scan could not read follows the rows it found, each place on a row
// of its own under one more column, "UnreadableReason": the columns before
// it stay as they are, and a scan that read everything exports exactly as
// before (the golden files).
TEST(CleanupReportExporterTest, UnreadablePlacesFollowTheRowsUnderOneMoreColumn) {
  // The second place tests the field rules in the new rows: its name and path contain a comma, and
  // its reason starts with an equals sign.
  const std::vector<UnreadablePlace> places{{"/home/u/.cache/locked", "Permission denied"},
                                            {"/home/u/odd,name", "=1 entries could not be read"}};
  const std::vector<SystemJunkItem> items{SystemJunkItem(SystemJunkCategory::userCaches, "Cache", "",
                                                         "/home/u/.cache/app", 2000, 3, std::nullopt,
                                                         JunkSafetyLevel::safe)};
  // Rows that were found end with a comma, an empty value for the added column. An unreadable
  // place says "unreadable" as its category, takes its name from the last part of the path and
  // leaves sizes and counts empty instead of writing 0.
  EXPECT_EQ(exporter::exportSystemJunkCSV(items, places),
            "Category,Safety,Name,SizeBytes,FormattedSize,FileCount,Path,UnreadableReason\n"
            "userCaches,safe,Cache,2000,2.0 KB,3,/home/u/.cache/app,\n"
            "unreadable,,locked,,,,/home/u/.cache/locked,Permission denied\n"
            "unreadable,,\"odd,name\",,,,\"/home/u/odd,name\",'=1 entries could not be read\n");
  // There is no category or name column here, so an unreadable place fills just the path and the
  // reason. Two copies of 4 bytes can give back 4 * (2 - 1) = 4 bytes, repeated on the row of each
  // copy.
  EXPECT_EQ(exporter::exportDuplicatesCSV({DuplicateGroup("h", 4, {"/d/1", "/d/2"})}, places),
            "SHA256,FileSizeBytes,Copies,ReclaimableBytes,Path,UnreadableReason\n"
            "h,4,2,4,/d/1,\n"
            "h,4,2,4,/d/2,\n"
            ",,,,/home/u/.cache/locked,Permission denied\n"
            ",,,,\"/home/u/odd,name\",'=1 entries could not be read\n");
  const std::vector<DevArtifactItem> artifacts{
      DevArtifactItem(DevArtifactKind::nodeModules, "/home/u/web/node_modules", "web", 4096, 2, std::nullopt, 7)};
  // The marker goes in the second column, Category, and the ecosystem stays empty. Sizes are
  // formatted in decimal units, so 4096 bytes read as 4.1 KB.
  EXPECT_EQ(exporter::exportVadUdaraCSV(artifacts, places),
            "Ecosystem,Category,Project,ReclaimableBytes,ReclaimableFormatted,FileCount,DaysSinceModified,Path,"
            "UnreadableReason\n"
            "Node.js,node_modules,web,4096,4.1 KB,2,7,/home/u/web/node_modules,\n"
            ",unreadable,locked,,,,,/home/u/.cache/locked,Permission denied\n"
            ",unreadable,\"odd,name\",,,,,\"/home/u/odd,name\",'=1 entries could not be read\n");
  // An empty list of places must equal leaving the argument out, with no extra column in the
  // header.
  EXPECT_EQ(exporter::exportSystemJunkCSV({}, {}), exporter::exportSystemJunkCSV({}));
  EXPECT_EQ(exporter::exportDuplicatesCSV({}, {}), "SHA256,FileSizeBytes,Copies,ReclaimableBytes,Path\n");
  EXPECT_EQ(exporter::exportVadUdaraCSV(artifacts, {}), exporter::exportVadUdaraCSV(artifacts));
}

// Each scan's places under a key of its own, present only when it has some.
TEST(CleanupReportExporterTest, JsonSummaryNamesTheUnreadablePlacesOnlyWhenThereAreSome) {
  const vorn::Date now = vorn::dateFromTimeInterval(1'800'000'000);
  using Places = std::vector<UnreadablePlace> exporter::UnreadablePlaces::*;
  // Pairs each JSON key with the member that feeds it, through a pointer to member, so one loop
  // covers all scans. A new scan needs a row here.
  const struct {
    const char* key;
    Places places;
  } scans[] = {
      {"systemJunkUnreadablePlaces", &exporter::UnreadablePlaces::systemJunk},
      {"duplicateUnreadablePlaces", &exporter::UnreadablePlaces::duplicates},
      {"vadUdaraUnreadablePlaces", &exporter::UnreadablePlaces::devArtifacts},
      {"similarPhotoUnreadablePlaces", &exporter::UnreadablePlaces::similarPhotos},
      {"appLeftoverUnreadablePlaces", &exporter::UnreadablePlaces::appLeftovers},
      {"orphanedLeftoverUnreadablePlaces", &exporter::UnreadablePlaces::orphanedLeftovers},
      {"protectionUnreadablePlaces", &exporter::UnreadablePlaces::protection},
  };
  // The baseline without unreadable places; its number of keys is what the size checks below count
  // from.
  const auto complete = nlohmann::json::parse(exporter::exportJSONSummary(nullptr, {}, {}, now));
  // Collects the places of all scans over the loop for the combined check at the end.
  exporter::UnreadablePlaces every;
  for (const auto& scan : scans) {
    SCOPED_TRACE(scan.key);
    EXPECT_FALSE(complete.contains(scan.key));
    const std::string folder = std::string("/home/u/") + scan.key;
    // Fresh in each round, so exactly one scan has places and exactly one key may appear.
    exporter::UnreadablePlaces one;
    one.*scan.places = {{folder + "/a", "Input/output error"}, {folder + "/b", "2 entries"}};
    every.*scan.places = one.*scan.places;
    const auto json = nlohmann::json::parse(exporter::exportJSONSummary(nullptr, {}, {}, now, one));
    // The explicit array call keeps the outer list an array; each inner list of string-keyed pairs
    // becomes an object. The order of the places must be kept.
    const nlohmann::json expected = nlohmann::json::array({{{"path", folder + "/a"}, {"reason", "Input/output error"}},
                                                           {{"path", folder + "/b"}, {"reason", "2 entries"}}});
    // value returns null when the key is missing, so the comparison fails with a readable message
    // instead of throwing.
    EXPECT_EQ(json.value(scan.key, nlohmann::json()), expected);
    EXPECT_EQ(json.size(), complete.size() + 1);
  }
  // With every scan filled, each key must appear beside the others and none may replace another.
  const auto json = nlohmann::json::parse(exporter::exportJSONSummary(nullptr, {}, {}, now, every));
  EXPECT_EQ(json.size(), complete.size() + std::size(scans));
}

TEST(CleanupReportExporterTest, JsonSummaryWithoutRootOrFindings) {
  // No moment is passed, so the exporter stamps the report itself; the checks at the end cover
  // that stamp.
  const auto json = nlohmann::json::parse(exporter::exportJSONSummary(nullptr, {}, {}));
  EXPECT_FALSE(json.contains("scannedRoot"));
  // Without findings the list is present but empty and the totals are 0, so a reader need not
  // handle missing keys.
  EXPECT_EQ(json["vadUdaraItems"], nlohmann::json::array());
  EXPECT_EQ(json["vadUdaraTotalBytes"], 0);
  EXPECT_EQ(json["duplicateGroupCount"], 0);
  EXPECT_EQ(json["duplicateReclaimableBytes"], 0);
  EXPECT_EQ(json["app"], "Sorvik & VadUdara");
  // Stamped with the current moment in whole seconds.
  const auto stamp = vorn::iso8601::parse(json["generatedAt"].get<std::string>());
  ASSERT_TRUE(stamp.has_value());
  // The absolute difference accepts a stamp on either side of the clock, and five minutes leaves
  // room for a slow run.
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - *stamp), std::chrono::minutes(5));
  // Equal length to a stamp without a fraction shows that no milliseconds were written.
  EXPECT_EQ(json["generatedAt"].get<std::string>().size(), std::string("2026-03-04T05:06:07Z").size());
}

TEST(CleanupReportExporterTest, JsonSummaryListsFirstFiftyChildrenAndStoredAllocatedSize) {
  std::vector<DiskNode> children;
  for (int index = 0; index < 120; ++index) {
    // Sizes fall from 1000 by one per file, so f49 has 1000 - 49 = 951 bytes. The logical size of
    // 4096 is the same everywhere and would stand out if it were reported instead.
    children.push_back(file("/r/f" + std::to_string(index), 1000 - index, 4096));
  }
  // The root stores 0 allocated bytes although its children add up to 112,860; the summary must
  // repeat the stored 0.
  const DiskNode root(std::nullopt, "r", "/r", true, 0, 1'000'000, 120, std::move(children));
  const auto json = nlohmann::json::parse(exporter::exportJSONSummary(&root, {}, {}));
  const auto& top = json["scannedRoot"]["topChildren"];
  // Stops the test before top[49] is read from a shorter list.
  ASSERT_EQ(top.size(), 50u);
  EXPECT_EQ(top[0]["path"], "/r/f0");
  EXPECT_EQ(top[49]["path"], "/r/f49");
  EXPECT_EQ(top[49]["bytes"], 951);  // the effective size: the allocated size
  EXPECT_EQ(json["scannedRoot"]["allocatedBytes"], 0);
}

TEST(CleanupReportExporterTest, TotalsStopAtTheLargestByteCount) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The largest value plus 5 does not fit in 64 bits, so the total must stay at the maximum
  // instead of wrapping to a negative number.
  const std::vector<DevArtifactItem> artifacts{
      DevArtifactItem(DevArtifactKind::pods, "/a", "a", max, 1, std::nullopt, 0),
      DevArtifactItem(DevArtifactKind::pods, "/b", "b", 5, 1, std::nullopt, 0)};
  const auto json = nlohmann::json::parse(exporter::exportJSONSummary(nullptr, artifacts, {}));
  EXPECT_EQ(json["vadUdaraTotalBytes"].get<int64_t>(), max);

  // A total is clamped once, at the end: a negative figure after the largest
  // one gives the true sum whatever the order.
  for (const auto& order : {std::vector<int64_t>{max, 5, -10}, std::vector<int64_t>{-10, max, 5}}) {
    std::vector<DevArtifactItem> items;
    for (const int64_t bytes : order) {
      // The path comes from the number of items so far, giving "/0", "/1" and "/2", so no two
      // items share one.
      items.emplace_back(DevArtifactKind::pods, "/" + std::to_string(items.size()), "x", bytes, 1, std::nullopt, 0);
    }
    const auto summed = nlohmann::json::parse(exporter::exportJSONSummary(nullptr, items, {}));
    EXPECT_EQ(summed["vadUdaraTotalBytes"].get<int64_t>(), max - 5);
  }
}

}  // namespace
}  // namespace sorvik
