/*
 * Checks how a release log with one JSON object per line becomes a list of records: which lines
 * are kept, in what order they come back, and how a record picks its text for a language. Log text
 * goes through a file in a temporary folder into load or loadBundled, and the results are compared
 * mostly by their summaries. The language tests skip the file, hand a JSON object straight to
 * decode and then ask the record for its localised text.
 */
#include "VornKit/System/VornReleaseLogReader.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

// Keeps the order of the records, so one comparison against a list checks both which lines
// survived and where they came out.
std::vector<std::string> summaries(const std::vector<VornReleaseLogRecord>& records) {
  std::vector<std::string> texts;
  for (const auto& record : records) {
    texts.push_back(record.summary);
  }
  return texts;
}

TEST(VornReleaseLogReaderTest, SummaryOnlyLineTakesDefaults) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("release-log.jsonl", R"({"summary":"First"})" "\n");
  const auto records = VornReleaseLogReader::load(file, std::nullopt);
  ASSERT_EQ(records.size(), 1u);
  VornReleaseLogRecord expected;
  expected.summary = "First";
  // Keys missing from the line must take the same values as a default-constructed record. The
  // literals below pin those values, since this comparison alone would let both sides change
  // together.
  EXPECT_EQ(records[0], expected);
  EXPECT_EQ(records[0].fromVersion, "0.0.0");
  EXPECT_EQ(records[0].toBuild, 100);
  EXPECT_EQ(records[0].section, "Changed");
  // The leading dashes come from two empty parts: "", "", "1.0.0" and "100" joined by "-".
  EXPECT_EQ(records[0].id(), "--1.0.0-100");
  // Encoding writes all thirteen keys and reads back the same record.
  const auto encoded = records[0].encoded();
  EXPECT_EQ(encoded.size(), 13u);
  EXPECT_TRUE(encoded.contains("summary_i18n"));
  // An empty result from decode compares unequal to a record, so a refused object fails here as
  // well as a changed field.
  EXPECT_EQ(VornReleaseLogRecord::decode(encoded), records[0]);
}

TEST(VornReleaseLogReaderTest, FiltersByApplicationIgnoringCaseAndReversesFileOrder) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("release-log.jsonl",
                                     R"({"app":"Sample App","summary":"A"})" "\n"
                                     "\n"
                                     R"({"app":"sample app","summary":"B","toBuild":"12"})" "\n"
                                     R"({"app":"Other","summary":"other"})" "\n"
                                     R"({"summary":"no app"})" "\n"
                                     "not json at all\n"
                                     R"({"app":"sample app","summary":"C","details":["x", 1]})" "\n"
                                     R"({"app":"SAMPLE APP","summary":"D","toBuild":null})" "\n"
                                     R"({"app":"sample app","summary":"E"})");
  // B is dropped because its toBuild is a string, and C because its details mix in a number. D
  // stays, as a null toBuild is accepted, and E stays although no newline ends it. That leaves A,
  // D, E, which come back reversed.
  EXPECT_EQ(summaries(VornReleaseLogReader::load(file, "Sample App")),
            (std::vector<std::string>{"E", "D", "A"}));
  // With no name to match, "other" and "no app" are kept too. The blank line and the malformed
  // ones are dropped singly, without ending the load.
  EXPECT_EQ(summaries(VornReleaseLogReader::load(file, std::nullopt)),
            (std::vector<std::string>{"E", "D", "no app", "other", "A"}));
  EXPECT_TRUE(VornReleaseLogReader::load(folder / "missing.jsonl", std::nullopt).empty());
  EXPECT_TRUE(VornReleaseLogReader::load(folder.writeFile("empty.jsonl", ""), std::nullopt).empty());
}

TEST(VornReleaseLogReaderTest, LoadsFromBundleResources) {
  TemporaryFolder folder;
  VornBundle bundle;
  // The order of the steps matters: first no resources directory is set, then the directory lacks
  // the log, and only then is the log written. The first two must give an empty list.
  EXPECT_TRUE(VornReleaseLogReader::loadBundled("Sample App", bundle).empty());
  bundle.resourcesDirectory = folder.path();
  EXPECT_TRUE(VornReleaseLogReader::loadBundled("Sample App", bundle).empty());
  folder.writeFile("release-log.jsonl", R"({"app":"Sample App","summary":"bundled"})" "\n");
  EXPECT_EQ(summaries(VornReleaseLogReader::loadBundled("Sample App", bundle)),
            (std::vector<std::string>{"bundled"}));
}

struct LanguageCase {
  const char* name;
  const char* summaryI18n;  // JSON object, or "" for none
  VornLanguage language;
  const char* expected;
};

class ReleaseSummaryLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ReleaseSummaryLanguageTest, FallsBackTowardsEnglishThenSummary) {
  const auto& param = GetParam();
  nlohmann::json object = {{"summary", "own summary"}};
  // The key is left out altogether for an empty text, which parse would reject by throwing.
  if (*param.summaryI18n != '\0') {
    object["summary_i18n"] = nlohmann::json::parse(param.summaryI18n);
  }
  const auto record = VornReleaseLogRecord::decode(object);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->localizedSummary(param.language), param.expected);
}

// The last argument names each case after its row, so the names must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(
    Languages, ReleaseSummaryLanguageTest,
    ::testing::Values(
        LanguageCase{"PortugalTakesBrazil", R"({"pt-BR":"X","en":"Y"})", VornLanguage::ptPT, "X"},
        LanguageCase{"PortugalEmptySkipped", R"({"pt-PT":"","en":"Y"})", VornLanguage::ptPT, "Y"},
        LanguageCase{"PortugalNoMap", "", VornLanguage::ptPT, "own summary"},
        LanguageCase{"TraditionalTakesSimplified", R"({"zh-Hans":"X","en":"Y"})", VornLanguage::zhHant,
                     "X"},
        LanguageCase{"TraditionalOwnFirst", R"({"zh-Hant":"T","zh-Hans":"X"})", VornLanguage::zhHant,
                     "T"},
        LanguageCase{"TurkishOwn", R"({"tr":"T","en":"Y"})", VornLanguage::tr, "T"},
        LanguageCase{"TurkishNoParent", R"({"az":"A","en":"Y"})", VornLanguage::tr, "Y"},
        LanguageCase{"BrazilDoesNotTakePortugal", R"({"pt-PT":"P"})", VornLanguage::ptBR,
                     "own summary"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VornReleaseLogRecordTest, DetailsSkipEmptyListsAndShortDate) {
  const auto record = VornReleaseLogRecord::decode(nlohmann::json::parse(
      R"({"timestamp":"2026-03-01T09:15:27Z","details":["plain"],"details_i18n":{"de":[],"en":["english"]}})"));
  ASSERT_TRUE(record);
  // The German list is present but empty and the French one is absent; both give way to English
  // ahead of the plain details.
  EXPECT_EQ(record->localizedDetails(VornLanguage::de), (std::vector<std::string>{"english"}));
  EXPECT_EQ(record->localizedDetails(VornLanguage::fr), (std::vector<std::string>{"english"}));
  EXPECT_EQ(record->shortDate(), "2026-03-01");
  VornReleaseLogRecord shortStamp;
  shortStamp.timestamp = "2026";
  // A stamp shorter than the ten characters of a full date comes back whole.
  EXPECT_EQ(shortStamp.shortDate(), "2026");
  EXPECT_EQ(shortStamp.localizedDetails(VornLanguage::de), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorn
