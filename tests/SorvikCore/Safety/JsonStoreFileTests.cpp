// A store file that names one key twice in an object holds two answers to
// one question; taking either would silently drop the other, so the file is
// damaged and goes the way of other damage: read as nothing, kept aside
// before it is next written.

#include "SorvikCore/Safety/JsonStoreFile.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Utilities/FileText.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;

struct KeyCase {
  std::string name;
  std::string text;
  bool damaged;

  friend void PrintTo(const KeyCase& test, std::ostream* stream) { *stream << test.name; }
};

class JsonStoreFileKeyTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  TemporaryFolder folder_;
};

TEST_P(JsonStoreFileKeyTest, ADuplicateKeyAtAnyDepthIsDamage) {
  const std::filesystem::path file = folder_ / "store.json";
  vorn::writeFileAtomically(file, GetParam().text);
  const JsonStoreFile::Reading reading = JsonStoreFile(file).read();
  EXPECT_EQ(reading.document.has_value(), !GetParam().damaged);
  EXPECT_EQ(reading.mustPreserve, GetParam().damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStoreFileKeyTest,
    ::testing::Values(
        KeyCase{"TopLevel", R"({"total": 1, "entries": [], "total": 2})", true},
        KeyCase{"InAnArrayElement", R"([{"path": "/keep", "label": "a", "path": "/other"}])", true},
        KeyCase{"DeepInside", R"({"a": {"b": [1, {"c": {"d": 1, "e": 2, "d": 3}}]}})", true},
        KeyCase{"SameValueTwice", R"({"path": "/keep", "path": "/keep"})", true},
        KeyCase{"SpeltWithAnEscape", R"({"path": "/keep", "p\u0061th": "/other"})", true},
        KeyCase{"AfterANestedObjectOfTheSameKey", R"({"a": {"a": 1}, "b": 2, "a": 3})", true},
        KeyCase{"InSiblingObjects", R"([{"path": "/a"}, {"path": "/b"}])", false},
        KeyCase{"AtDifferentDepths", R"({"path": {"path": {"path": 1}}, "other": {"path": 2}})", false},
        KeyCase{"DifferingInCase", R"({"path": "/a", "Path": "/b"})", false},
        KeyCase{"EmptyObjects", R"({"a": {}, "b": [{}, {}]})", false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(JsonStoreFileDuplicateKeyTest, EitherStoreReadsItAsDamageAndKeepsItAside) {
  const TemporaryFolder folder;
  const std::filesystem::path listFile = folder / "ignore-list.json";
  const std::string list = R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/keep", "label": "keep", "path": "/keep", "path": "/elsewhere"}
  ])";
  vorn::writeFileAtomically(listFile, list);
  const IgnoreListStore listStore(listFile);
  EXPECT_TRUE(listStore.loadEntries().empty());
  const auto added = listStore.add("/data/new");
  ASSERT_TRUE(added.saved());
  ASSERT_TRUE(added.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*added.damagedFileMovedTo), list);

  const std::filesystem::path historyFile = folder / "cleanup-history.json";
  const std::string history =
      R"({"entries": [], "totalItemsCleaned": 3, "totalReclaimedBytes": 900, "totalReclaimedBytes": 5})";
  vorn::writeFileAtomically(historyFile, history);
  const CleanupHistoryStore historyStore(historyFile);
  EXPECT_EQ(historyStore.load(), CleanupLifetimeStats{});
  const auto recorded = historyStore.recordSmartScan(80);
  ASSERT_TRUE(recorded.saved());
  ASSERT_TRUE(recorded.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*recorded.damagedFileMovedTo), history);
}

}  // namespace
}  // namespace sorvik
