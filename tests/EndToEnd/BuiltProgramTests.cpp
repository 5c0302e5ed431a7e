#include "SorvikCore/Protection/ApplicationBuildIdentity.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/System/VornBundle.h"
#include "VornKit/System/VornReleaseLogReader.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace sorvik {
namespace {

// The program as built carries the note by which the protection scan knows
// a login entry that another build of it wrote: the bytes the linker put
// there are the ones the scan looks for.
TEST(BuiltProgramTest, CarriesTheIdentityNoteTheProtectionScanKnowsItBy) {
#ifdef SORVIK_PROGRAM
  EXPECT_EQ(vorn::lastPathComponent(SORVIK_PROGRAM), ApplicationBuildIdentity::programName);
  EXPECT_TRUE(ApplicationBuildIdentity::carriesIdentityNote(SORVIK_PROGRAM)) << SORVIK_PROGRAM;
#else
  GTEST_SKIP() << "this tree does not build the program";
#endif
}

// The program finds the release history its version sheet shows among its
// resources beside it; every line of it is a release of this application,
// with its texts in Turkish too, and the newest is the version built.
TEST(BuiltProgramTest, FindsItsReleaseHistoryBesideIt) {
#ifdef SORVIK_PROGRAM
  const std::optional<std::filesystem::path> resources = vorn::applicationResourcesDirectory(SORVIK_PROGRAM);
  ASSERT_TRUE(resources) << "no resources folder beside " << SORVIK_PROGRAM;
  vorn::VornBundle bundle;
  bundle.resourcesDirectory = resources;
  const auto file = bundle.pathForResource("release-log", "jsonl");
  ASSERT_TRUE(file) << "no release-log.jsonl in " << resources->string();
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFile(*file, error);
  ASSERT_TRUE(text);
  const auto lines = static_cast<size_t>(std::count(text->begin(), text->end(), '\n'));
  const std::vector<vorn::VornReleaseLogRecord> records = vorn::VornReleaseLogReader::loadBundled("Sorvik", bundle);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.size(), lines) << "a line that is no record of this application";
  EXPECT_EQ(records.front().toVersion, SORVIK_TEST_APP_VERSION);
  for (const vorn::VornReleaseLogRecord& record : records) {
    SCOPED_TRACE(record.id());
    EXPECT_EQ(record.shortDate().size(), 10u);
    EXPECT_NE(record.localizedSummary(vorn::VornLanguage::tr), record.localizedSummary(vorn::VornLanguage::en));
    EXPECT_EQ(record.localizedDetails(vorn::VornLanguage::tr).size(), record.details.size());
  }
#else
  GTEST_SKIP() << "this tree does not build the program";
#endif
}

}  // namespace
}  // namespace sorvik
