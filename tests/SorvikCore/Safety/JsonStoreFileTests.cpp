// A store file that names one key twice in an object holds two answers to
// one question; taking either would silently drop the other, so the file is
// damaged and goes the way of other damage: read as nothing (or, in a list
// of entries that asks for it, without that one entry), kept aside before
// it is next written.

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

// A list of entries can afford to lose one: asked to, the reading leaves out
// the one element of a top-level array that repeats a key (at any depth
// inside it) and keeps the others; a repeat anywhere else still voids the
// file.
struct ElementCase {
  std::string name;
  std::string text;
  std::optional<std::string> kept;  // the document read, dumped; nothing when the file is void
  size_t dropped;

  friend void PrintTo(const ElementCase& test, std::ostream* stream) { *stream << test.name; }
};

class JsonStoreFileElementTest : public ::testing::TestWithParam<ElementCase> {
 protected:
  TemporaryFolder folder_;
};

TEST_P(JsonStoreFileElementTest, ARepeatedKeyCostsItsElementOnly) {
  const std::filesystem::path file = folder_ / "store.json";
  vorn::writeFileAtomically(file, GetParam().text);
  const JsonStoreFile::Reading reading = JsonStoreFile(file).read(JsonStoreFile::RepeatedKeys::costTheirElement);
  ASSERT_EQ(reading.document.has_value(), GetParam().kept.has_value());
  if (reading.document) {
    EXPECT_EQ(reading.document->dump(), *GetParam().kept);
  }
  EXPECT_EQ(reading.droppedElements, GetParam().dropped);
  EXPECT_EQ(reading.mustPreserve, !GetParam().kept || GetParam().dropped > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStoreFileElementTest,
    ::testing::Values(
        ElementCase{"TheMiddleElement", R"([{"a": 1}, {"b": 2, "b": 3}, {"c": 4}])", R"([{"a":1},{"c":4}])", 1},
        ElementCase{"DeepInsideAnElement", R"([{"a": {"x": [1, {"y": 1, "y": 2}]}}, {"b": 2}])", R"([{"b":2}])", 1},
        ElementCase{"AnElementThatIsAnArray", R"([[{"y": 1, "y": 2}], {"b": 2}])", R"([{"b":2}])", 1},
        ElementCase{"EveryElement", R"([{"a": 1, "a": 1}, {"b": 2, "b": 2}])", "[]", 2},
        ElementCase{"NoRepeat", R"([{"a": 1}, {"a": 2}])", R"([{"a":1},{"a":2}])", 0},
        ElementCase{"AtTheTopOfAnObject", R"({"a": [], "a": []})", std::nullopt, 0},
        ElementCase{"InsideAnObjectsArray", R"({"entries": [{"a": 1, "a": 2}]})", std::nullopt, 0},
        ElementCase{"NotJson", R"([{"a": 1},)", std::nullopt, 0}),
    [](const ::testing::TestParamInfo<ElementCase>& info) { return info.param.name; });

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
