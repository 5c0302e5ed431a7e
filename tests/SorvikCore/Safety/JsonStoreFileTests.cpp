// A store file that names one key twice in an object holds two answers to
// one question; taking either would silently drop the other, so the file is
// damaged and goes the way of other damage: read as nothing (or, in a list
// of entries that asks for it, without that one entry), kept aside before
// it is next written.

#include "SorvikCore/Safety/JsonStoreFile.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/StoreFileError.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"

#include "SorvikCore/support/KilledStoreWriter.h"
#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace sorvik {
namespace {

using sorvik::testing::ActingAsNobody;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::nobodyUser;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::namesIn;
using sorvik::testing::inPrivateMountNamespace;
using sorvik::testing::killedAt;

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
  const JsonStoreFile::Reading reading = JsonStoreFile(file).read({.document = true});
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
        ElementCase{"AmongScalarElements", R"([1, {"a": 1, "a": 2}, "x", [], {"b": {"c": 1, "c": 1}}, null])",
                    R"([1,"x",[],null])", 2},
        ElementCase{"EveryElement", R"([{"a": 1, "a": 1}, {"b": 2, "b": 2}])", "[]", 2},
        ElementCase{"NoRepeat", R"([{"a": 1}, {"a": 2}])", R"([{"a":1},{"a":2}])", 0},
        ElementCase{"AtTheTopOfAnObject", R"({"a": [], "a": []})", std::nullopt, 0},
        ElementCase{"InsideAnObjectsArray", R"({"entries": [{"a": 1, "a": 2}]})", std::nullopt, 0},
        ElementCase{"NotJson", R"([{"a": 1},)", std::nullopt, 0}),
    [](const ::testing::TestParamInfo<ElementCase>& info) { return info.param.name; });

// `depth` arrays one inside the other.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Damage of any kind inside one entry of a store's list costs that entry
// alone, in a list that is the document as in one under a member of it;
// the same damage anywhere else voids the file.
struct EntryDamageCase {
  std::string name;
  JsonStoreFile::EntryLists lists;
  std::string text;
  std::optional<std::string> kept;  // the document read, dumped; nothing when the file is void
  size_t dropped;

  friend void PrintTo(const EntryDamageCase& test, std::ostream* stream) { *stream << test.name; }
};

class JsonStoreFileEntryDamageTest : public ::testing::TestWithParam<EntryDamageCase> {
 protected:
  TemporaryFolder folder_;
};

TEST_P(JsonStoreFileEntryDamageTest, DamageOfAnyKindCostsItsEntryOnly) {
  const std::filesystem::path file = folder_ / "store.json";
  vorn::writeFileAtomically(file, GetParam().text);
  const JsonStoreFile::Reading reading = JsonStoreFile(file).read(GetParam().lists);
  ASSERT_EQ(reading.document.has_value(), GetParam().kept.has_value());
  if (reading.document) {
    EXPECT_EQ(reading.document->dump(), *GetParam().kept);
  }
  EXPECT_EQ(reading.droppedElements, GetParam().dropped);
  EXPECT_EQ(reading.mustPreserve, !GetParam().kept || GetParam().dropped > 0);
}

const JsonStoreFile::EntryLists theDocument{.document = true};
const JsonStoreFile::EntryLists theEntries{.members = {"entries", "counted"}};
constexpr size_t bound = vorn::json::maximumDepth;

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStoreFileEntryDamageTest,
    ::testing::Values(
        EntryDamageCase{"AByteThatIsNotUtf8", theDocument, "[{\"a\": 1}, {\"label\": \"caf\xE9\"}, {\"c\": 3}]",
                        R"([{"a":1},{"c":3}])", 1},
        EntryDamageCase{"AKeyThatIsNotUtf8", theDocument, "[{\"caf\xE9\": 1}, {\"c\": 3}]", R"([{"c":3}])", 1},
        EntryDamageCase{"NestedFarPastTheBound", theDocument, "[{\"x\": " + nested(150'000) + "}, {\"c\": 3}]",
                        R"([{"c":3}])", 1},
        // The list counts: an entry's own nesting stops one short of the bound.
        EntryDamageCase{"NestedToTheBound", theDocument, "[" + nested(bound - 1) + "]",
                        "[" + nested(bound - 1) + "]", 0},
        EntryDamageCase{"NestedOnePastTheBound", theDocument, "[" + nested(bound) + ", 1]", "[1]", 1},
        EntryDamageCase{"AFaultOfSyntaxInside", theDocument, R"([{"a" 1}, {"b": [1 2]}, {"c": 3}])",
                        R"([{"c":3}])", 2},
        EntryDamageCase{"AMissingEntry", theDocument, R"([{"a": 1},, {"c": 3},])", R"([{"a":1},{"c":3}])", 2},
        EntryDamageCase{"AfterAByteOrderMark", theDocument, "\xEF\xBB\xBF[{\"a\": \"caf\xE9\"}, 1]", "[1]", 1},
        EntryDamageCase{"TheListUnclosed", theDocument, R"([{"a": 1}, {"c": )", std::nullopt, 0},
        EntryDamageCase{"NotAList", theDocument, "{\"a\": \"caf\xE9\"}", std::nullopt, 0},
        EntryDamageCase{"InAMemberList", theEntries,
                        "{\"entries\": [{\"summary\": \"caf\xE9\"}, {\"summary\": \"ok\"}], \"total\": 9}",
                        R"({"entries":[{"summary":"ok"}],"total":9})", 1},
        EntryDamageCase{"InEachOfTwoMemberLists", theEntries,
                        "{\"counted\": [" + nested(bound) + ", 2], \"entries\": [{\"a\": 1, \"a\": 2}, 3]}",
                        R"({"counted":[2],"entries":[3]})", 2},
        EntryDamageCase{"NestedToTheBoundInAMemberList", theEntries, "{\"entries\": [" + nested(bound - 2) + "]}",
                        "{\"entries\":[" + nested(bound - 2) + "]}", 0},
        EntryDamageCase{"AMemberListNamedWithAnEscape", theEntries, "{\"entri\\u0065s\": [\"caf\xE9\", 1]}",
                        R"({"entries":[1]})", 1},
        EntryDamageCase{"OutsideTheMemberLists", theEntries, "{\"entries\": [1], \"note\": \"caf\xE9\"}",
                        std::nullopt, 0},
        EntryDamageCase{"InAMemberThatIsNoEntryList", theEntries, R"({"entries": [], "other": [{"a": 1, "a": 2}]})",
                        std::nullopt, 0},
        EntryDamageCase{"AMemberListNamedTwice", theEntries, R"({"entries": [1], "entries": [2]})", std::nullopt, 0},
        EntryDamageCase{"AMemberListThatIsNoList", theEntries, R"({"entries": 5})", R"({"entries":5})", 0},
        EntryDamageCase{"NoListsAtAll", JsonStoreFile::EntryLists{}, "[{\"label\": \"caf\xE9\"}, 1]", std::nullopt,
                        0}),
    [](const ::testing::TestParamInfo<EntryDamageCase>& info) { return info.param.name; });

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

// Each store, partly damaged (one readable entry, one not), and a change
// that must rewrite it whole. Nothing else lies in the store's folder.
struct DamagedStoreCase {
  const char* name;
  const char* file;
  std::string text;
  // Makes the change; true when it was written.
  std::function<bool(const std::filesystem::path&)> change;
  // What the store reads from the file: still the readable part.
  std::function<void(const std::filesystem::path&)> expectStillInForce;
};

const DamagedStoreCase damagedStores[] = {
    {"ignore list", "ignore-list.json",
     R"([
  {"addedAt": "2026-03-01T10:00:00Z", "id": "/data/keep", "label": "keep", "path": "/data/keep"},
  {"addedAt": "2026-03-01T10:00:00Z", "id": "/data/other", "path": "/data/other"}
])",
     [](const std::filesystem::path& file) { return IgnoreListStore(file).add("/data/new").saved(); },
     [](const std::filesystem::path& file) {
       EXPECT_EQ(IgnoreListStore(file).loadPathSet(), (std::set<std::string>{"/data/keep"}));
     }},
    {"cleanup history", "cleanup-history.json",
     R"({"entries": [
  {"id": "0C3F3A52-7D1E-4C55-9B0E-2F8D0E6A1B11", "itemCount": 4, "module": "largeFiles", "reclaimedBytes": 9000,
   "summary": "4 files", "timestamp": "2026-03-01T10:00:00Z"},
  {"id": "not a uuid", "itemCount": 3, "module": "trash", "reclaimedBytes": 5, "summary": "x",
   "timestamp": "2026-03-01T10:00:00Z"}
], "totalItemsCleaned": 7, "totalReclaimedBytes": 9005})",
     [](const std::filesystem::path& file) {
       return CleanupHistoryStore(file).recordCleanup("trash", 1, 10, "Empty the Trash").saved();
     },
     [](const std::filesystem::path& file) {
       const CleanupLifetimeStats stats = CleanupHistoryStore(file).load();
       EXPECT_EQ(stats.totalItemsCleaned, 7);
       EXPECT_EQ(stats.totalReclaimedBytes, 9005);
       EXPECT_EQ(stats.entries.size(), 1u);
     }},
};


// Fills the file system that holds `folder` with a file of its own, until
// not a block is left.
void fillTheDisk(const std::filesystem::path& folder) {
  const int file = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  const std::string block(4096, 'x');
  while (::write(file, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(file);
}

// A damaged store is rewritten whole at its next change. On a full disk that
// write fails, and the store stays as it was: the list's readable entries
// still protect, the history's totals still count, and nothing is left
// beside it.
TEST(JsonStoreFileFullDiskTest, AFailedWriteLeavesADamagedStoreAsItWas) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const std::filesystem::path volume = folder.makeFolder("volume");
  const MountedTmpfs tmpfs(volume, "64k");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  for (const DamagedStoreCase& store : damagedStores) {
    SCOPED_TRACE(store.name);
    const std::filesystem::path file = volume / store.file;
    ASSERT_FALSE(vorn::writeFileAtomically(file, store.text));
    fillTheDisk(volume);

    EXPECT_FALSE(store.change(file));
    EXPECT_EQ(contentsOf(file), store.text);
    store.expectStillInForce(file);
    const std::string lockFile = std::string(store.file) + ".lock";
    EXPECT_EQ(namesIn(volume), (std::set<std::string>{"filler", store.file, lockFile}));

    // With room again, the change is made and the damaged file kept.
    std::filesystem::remove(volume / "filler");
    EXPECT_TRUE(store.change(file));
    std::set<std::string> names = namesIn(volume);
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(names.erase(store.file), 1u);
    ASSERT_EQ(names.erase(lockFile), 1u);
    const std::string& kept = *names.begin();
    EXPECT_TRUE(kept.starts_with(std::string(store.file) + ".damaged-")) << kept;
    EXPECT_EQ(contentsOf(volume / kept), store.text);
    std::filesystem::remove(volume / kept);
    std::filesystem::remove(volume / lockFile);
    std::filesystem::remove(file);
  }
}

// A store file made unreadable (mode 000) by its own user reads as
// unreadable; the next change keeps it aside, as a damaged one, and writes
// the store anew, readable and writable by that user again. Another user's
// unreadable file is left as it is, and the change refused. The changes run
// as an unprivileged user (the tests run as root, whom no mode stops).
TEST(JsonStoreFileUnreadableTest, AStoreItsUserMadeUnreadableIsKeptAsideAndWrittenAnew) {
  const TemporaryFolder folder;
  const std::filesystem::path stores = folder.makeFolder("stores");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(stores.c_str(), nobodyUser, nobodyUser), 0);
  }
  for (const DamagedStoreCase& store : damagedStores) {
    SCOPED_TRACE(store.name);
    const std::filesystem::path file = stores / store.file;
    ASSERT_FALSE(vorn::writeFileAtomically(file, store.text));
    if (root) {
      ASSERT_EQ(::chown(file.c_str(), nobodyUser, nobodyUser), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    bool saved = false;
    {
      const ActingAsNobody nobody(stores);
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      saved = store.change(file);
    }
    EXPECT_TRUE(saved);
    std::set<std::string> names = namesIn(stores);
    EXPECT_EQ(names.erase(store.file), 1u);
    EXPECT_EQ(names.erase(std::string(store.file) + ".lock"), 1u);
    ASSERT_EQ(names.size(), 1u);
    const std::string& kept = *names.begin();
    EXPECT_TRUE(kept.starts_with(std::string(store.file) + ".damaged-")) << kept;
    EXPECT_EQ(contentsOf(stores / kept), store.text);
    struct stat written {};
    ASSERT_EQ(::stat(file.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0600u);
    EXPECT_NE(contentsOf(file), store.text);
    for (const std::string& name : namesIn(stores)) {
      std::filesystem::remove(stores / name);
    }
  }

  // Another user's unreadable store, in a folder of the user's.
  if (!root) {
    return;
  }
  for (const DamagedStoreCase& store : damagedStores) {
    SCOPED_TRACE(store.name);
    const std::filesystem::path file = stores / store.file;
    ASSERT_FALSE(vorn::writeFileAtomically(file, store.text));
    // Root's (a write of root's in the user's folder would be the user's).
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    bool saved = true;
    {
      const ActingAsNobody nobody(stores);
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      saved = store.change(file);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(contentsOf(file), store.text);
    EXPECT_EQ(namesIn(stores), (std::set<std::string>{store.file, std::string(store.file) + ".lock"}));
    for (const std::string& name : namesIn(stores)) {
      std::filesystem::remove(stores / name);
    }
  }
  // The refusal says whose the file is.
  const std::filesystem::path list = stores / "ignore-list.json";
  ASSERT_FALSE(vorn::writeFileAtomically(list, "[]"));
  ASSERT_EQ(::chown(list.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(list.c_str(), 0), 0);
  StoreUpdate<IgnoreListStore::Entries> refused;
  {
    const ActingAsNobody nobody(stores);
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    refused = IgnoreListStore(list).add("/data/new");
  }
  EXPECT_EQ(refused.writeError, std::errc::permission_denied);
  EXPECT_NE(refused.reason().find(list.string() + " belongs to another user (root)"), std::string::npos)
      << refused.reason();
}

// A store file its own user made unreadable is kept aside by a second name
// before the swap; a writer killed after that leaves the store with two
// names. The second is the store's own copy, kept already: the next change
// goes on and writes the store anew, and keeps no further copy.
TEST(JsonStoreFileUnreadableTest, AWriterKilledAfterKeepingItAsideLeavesNothingRefusing) {
  const TemporaryFolder folder;
  const std::filesystem::path stores = folder.makeFolder("stores");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(stores.c_str(), nobodyUser, nobodyUser), 0);
  }
  for (const DamagedStoreCase& store : damagedStores) {
    SCOPED_TRACE(store.name);
    const std::filesystem::path file = stores / store.file;
    ASSERT_FALSE(vorn::writeFileAtomically(file, store.text));
    if (root) {
      ASSERT_EQ(::chown(file.c_str(), nobodyUser, nobodyUser), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    bool killed = false;
    bool saved = false;
    {
      const ActingAsNobody nobody(stores);
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      killed = killedAt(StoreFileLock::WriteStep::swapBegins, [&] { store.change(file); });
      struct stat left {};
      ASSERT_EQ(::stat(file.c_str(), &left), 0);
      EXPECT_EQ(left.st_nlink, 2u);
      saved = store.change(file);
    }
    ASSERT_TRUE(killed);
    EXPECT_TRUE(saved);
    std::set<std::string> names = namesIn(stores);
    EXPECT_EQ(names.erase(store.file), 1u);
    EXPECT_EQ(names.erase(std::string(store.file) + ".lock"), 1u);
    ASSERT_EQ(names.size(), 1u) << *names.begin();
    const std::string& kept = *names.begin();
    EXPECT_TRUE(kept.starts_with(std::string(store.file) + ".damaged-")) << kept;
    EXPECT_EQ(contentsOf(stores / kept), store.text);
    struct stat written {};
    ASSERT_EQ(::stat(file.c_str(), &written), 0);
    EXPECT_EQ(written.st_nlink, 1u);
    EXPECT_EQ(written.st_mode & 07777, 0600u);
    for (const std::string& name : namesIn(stores)) {
      std::filesystem::remove(stores / name);
    }
  }
}

// A second name someone else gave the store's file is refused, whatever it
// is called, and the reason names the file and the other name where it can
// be found: in the store's folder by its name, elsewhere by the inode
// number they share.
struct OtherNameCase {
  std::string name;
  std::vector<std::string> otherNames;  // relative to the store's folder
  std::string namedInTheReason;         // "" for none

  friend void PrintTo(const OtherNameCase& test, std::ostream* stream) { *stream << test.name; }
};

class JsonStoreFileOtherNameTest : public ::testing::TestWithParam<OtherNameCase> {};

TEST_P(JsonStoreFileOtherNameTest, AnotherNameNotOfTheStoresOwnIsRefusedByName) {
  const TemporaryFolder folder;
  const std::filesystem::path stores = folder.makeFolder("stores");
  folder.makeFolder("elsewhere");
  const std::filesystem::path list = stores / "ignore-list.json";
  ASSERT_FALSE(vorn::writeFileAtomically(list, "[]"));
  for (const std::string& other : GetParam().otherNames) {
    ASSERT_EQ(::link(list.c_str(), (stores / other).c_str()), 0) << other;
  }
  const auto refused = IgnoreListStore(list).add("/data/new");
  EXPECT_EQ(refused.writeError, StoreFileError::hasAnotherName);
  EXPECT_EQ(contentsOf(list), "[]");
  const std::string reason = refused.reason();
  EXPECT_NE(reason.find(list.string()), std::string::npos) << reason;
  if (GetParam().namedInTheReason.empty()) {
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    EXPECT_NE(reason.find("outside its folder"), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::to_string(info.st_ino)), std::string::npos) << reason;
  } else {
    EXPECT_NE(reason.find((stores / GetParam().namedInTheReason).string()), std::string::npos) << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, JsonStoreFileOtherNameTest,
    ::testing::Values(
        OtherNameCase{"InItsFolder", {"second-name.json"}, "second-name.json"},
        OtherNameCase{"Elsewhere", {"../elsewhere/ignore-list.json"}, ""},
        OtherNameCase{"LikeACopyOfItsOwnButNot", {"ignore-list.json.damaged-by-hand"}, "ignore-list.json.damaged-by-hand"},
        // A copy of its own, but a name elsewhere besides.
        OtherNameCase{"ElsewhereBesidesACopyOfItsOwn",
                      {"ignore-list.json.damaged-20260301-100000", "../elsewhere/ignore-list.json"}, ""},
        OtherNameCase{"InItsFolderBesidesACopyOfItsOwn",
                      {"ignore-list.json.damaged-20260301-100000", "notes.json"}, "notes.json"}),
    [](const auto& info) { return info.param.name; });

// A second name of a store's file (a hard link) would keep the old list when
// a rewrite gives the store's name a new file: two lists, each changed by
// whoever uses its name. The change is refused with a reason, and both names
// keep the one file.
TEST(JsonStoreFileLinkTest, AStoreFileWithASecondNameIsNotWritten) {
  const TemporaryFolder folder;
  for (const DamagedStoreCase& store : damagedStores) {
    SCOPED_TRACE(store.name);
    const std::filesystem::path file = folder / store.file;
    const std::filesystem::path otherName = folder / "elsewhere" / store.file;
    std::filesystem::create_directories(otherName.parent_path());
    ASSERT_FALSE(vorn::writeFileAtomically(file, store.text));
    ASSERT_EQ(::link(file.c_str(), otherName.c_str()), 0);

    EXPECT_FALSE(store.change(file));
    EXPECT_FALSE(store.change(otherName));
    struct stat one {};
    struct stat other {};
    ASSERT_EQ(::stat(file.c_str(), &one), 0);
    ASSERT_EQ(::stat(otherName.c_str(), &other), 0);
    EXPECT_EQ(one.st_ino, other.st_ino);
    EXPECT_EQ(one.st_nlink, 2u);
    EXPECT_EQ(contentsOf(file), store.text);
    const std::string lockFile = std::string(store.file) + ".lock";
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"elsewhere", store.file, lockFile}));
    std::filesystem::remove_all(otherName.parent_path());
    std::filesystem::remove(file);
    std::filesystem::remove(folder / lockFile);
  }

  const std::filesystem::path list = folder / "ignore-list.json";
  ASSERT_FALSE(vorn::writeFileAtomically(list, "[]"));
  ASSERT_EQ(::link(list.c_str(), (folder / "second-name.json").c_str()), 0);
  const auto refused = IgnoreListStore(list).add("/data/new");
  EXPECT_EQ(refused.writeError, StoreFileError::hasAnotherName);
  EXPECT_EQ(refused.writeError.message(),
            "The file has another name (a hard link), and writing it would split it into two different files; it "
            "was left as it was. Remove the other name, then try again");
}

}  // namespace
}  // namespace sorvik
