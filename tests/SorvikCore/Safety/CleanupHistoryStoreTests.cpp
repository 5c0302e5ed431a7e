#include "SorvikCore/Safety/CleanupHistoryStore.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Iso8601.h"

#include "support/ConcurrentWriters.h"
#include "support/TemporaryFolder.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <set>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::hasShape;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::WriterKind;

class CleanupHistoryStoreTest : public ::testing::Test {
 protected:
  nlohmann::json document() const { return nlohmann::json::parse(contentsOf(file_)); }

  TemporaryFolder folder_;
  std::filesystem::path file_ = folder_ / "Velmora/Sorvik/cleanup-history.json";
  CleanupHistoryStore store_{file_};
};

TEST(CleanupHistoryStoreDefaultTest, LivesInTheApplicationsDataFolder) {
  EXPECT_EQ(CleanupHistoryStore().fileURL(), vorn::dataHomeDirectory() / "Velmora/Sorvik/cleanup-history.json");
}

TEST_F(CleanupHistoryStoreTest, FirstRecordWritesTheFormat) {
  const auto update = store_.recordCleanup("diskMap", 3, 4096, "3 items moved to the Trash");
  ASSERT_TRUE(update.saved());
  EXPECT_EQ(update.value, store_.load());  // what is returned is what was written

  const nlohmann::json file = document();
  EXPECT_EQ(file["totalReclaimedBytes"], 4096);
  EXPECT_EQ(file["totalItemsCleaned"], 3);
  EXPECT_FALSE(file.contains("lastSmartScanDate"));
  EXPECT_FALSE(file.contains("lastHealthScore"));
  EXPECT_FALSE(file.contains("countedTrashItems"));  // the form older versions wrote
  ASSERT_EQ(file["entries"].size(), 1u);
  const nlohmann::json& entry = file["entries"][0];
  EXPECT_EQ(entry.size(), 6u);
  const std::string id = entry["id"].get<std::string>();
  EXPECT_TRUE(hasShape(id, "FFFFFFFF-FFFF-4FFF-FFFF-FFFFFFFFFFFF")) << id;
  EXPECT_NE(std::string_view("89AB").find(id[19]), std::string_view::npos) << id;  // RFC 4122 variant
  EXPECT_TRUE(hasShape(entry["timestamp"].get<std::string>(), "9999-99-99T99:99:99Z"));
  EXPECT_EQ(entry["module"], "diskMap");
  EXPECT_EQ(entry["itemCount"], 3);
  EXPECT_EQ(entry["reclaimedBytes"], 4096);
  EXPECT_EQ(entry["summary"], "3 items moved to the Trash");
  const std::string text = contentsOf(file_);
  EXPECT_LT(text.find("\"entries\""), text.find("\"totalItemsCleaned\""));
  EXPECT_NE(text.find("\n  "), std::string::npos);
}

TEST_F(CleanupHistoryStoreTest, KeepsTheNewestHundredEntriesAndEveryTotal) {
  int64_t bytes = 0;
  for (int index = 1; index <= 101; ++index) {
    store_.recordCleanup("systemJunk", index, index * 1000, "cleanup " + std::to_string(index));
    bytes += index * 1000;
  }
  const CleanupLifetimeStats stats = store_.load();
  ASSERT_EQ(stats.entries.size(), 100u);
  EXPECT_EQ(stats.entries.front().summary, "cleanup 101");
  EXPECT_EQ(stats.entries.back().summary, "cleanup 2");
  EXPECT_EQ(stats.totalItemsCleaned, 101 * 102 / 2);
  EXPECT_EQ(stats.totalReclaimedBytes, bytes);
  EXPECT_NE(stats.entries[0].id, stats.entries[1].id);
}

TEST_F(CleanupHistoryStoreTest, NegativeCountsAddNothingAndTotalsStopAtTheLargestValue) {
  const auto update = store_.recordCleanup("shredder", -3, 5000, "shredded");
  EXPECT_EQ(update.value.totalItemsCleaned, 0);
  EXPECT_EQ(update.value.totalReclaimedBytes, 5000);
  EXPECT_EQ(update.value.entries[0].itemCount, 0);
  EXPECT_EQ(store_.recordCleanup("trash", 1, -10, "").value.totalReclaimedBytes, 5000);

  const int64_t largest = std::numeric_limits<int64_t>::max();
  vorn::writeFileAtomically(file_, R"({"totalReclaimedBytes": )" + std::to_string(largest - 10) +
                                       R"(, "totalItemsCleaned": 1, "entries": []})");
  EXPECT_EQ(store_.recordCleanup("trash", 1, 100, "").value.totalReclaimedBytes, largest);
}

// The two names of one file, moved as two items, counted the file with the
// second; emptying the Trash may free it with the first: it counts once.
// An undo in part recounts what it left: the totals give up what the item
// left in the Trash no longer frees, and its entry says so.
TEST_F(CleanupHistoryStoreTest, AFileCountedWithOneItemAndFreedWithAnotherCountsOnce) {
  const std::string trash = "/home/u/.local/share/Trash/files/";
  const auto moved = [&](const std::string& name, int64_t bytes) {
    return TrashedItemRecord{"/home/u/" + name, trash + name, bytes};
  };
  store_.recordTrashMove("diskMap", {moved("x", 0), moved("y", 73'728), moved("z", 4'096)}, "three");
  ASSERT_EQ(store_.load().totalReclaimedBytes, 77'824);
  const std::vector<TrashedItemRecord> emptied{{trash + "x", std::nullopt, 73'728 + 4'096},
                                               {trash + "y", std::nullopt, 4'096}};
  EXPECT_EQ(CleanupHistoryStore::countOfEmptying(store_.load(), emptied).bytes, 4'096 + 4'096) << "the two records";

  // x and z came back; y, left in the Trash, frees nothing of the file now.
  auto update = store_.recordRestore("undo", {moved("x", 0), moved("z", 4'096)}, "back", {moved("y", 0)});
  EXPECT_EQ(update.value.totalReclaimedBytes, 0);
  EXPECT_EQ(update.value.entries[0].reclaimedBytes, -77'824);
  EXPECT_EQ(update.value.countedTrashItems, (std::vector<CountedTrashItem>{{trash + "y", 0}}));
  // Emptying the Trash then adds what it freed: y's record.
  EXPECT_EQ(CleanupHistoryStore::countOfEmptying(store_.load(), {{trash + "y", std::nullopt, 4'096}}).bytes, 4'096);
}

// A move to the Trash counts when it is made; an undo takes back what it
// restored and emptying the Trash adds only what no move counted, so every
// byte counts once. The counted items live in the file, across launches.
TEST_F(CleanupHistoryStoreTest, MovesUndoAndEmptyingCountEachByteOnce) {
  const std::string trash = "/home/u/.local/share/Trash/files/";
  const auto moved = [&](const std::string& name, int64_t bytes) {
    return TrashedItemRecord{"/home/u/" + name, trash + name, bytes};
  };
  auto update = store_.recordTrashMove(
      "diskMap", {moved("a", 100), moved("b", 200), TrashedItemRecord{"/home/u/c", std::nullopt, 50}}, "three");
  ASSERT_TRUE(update.saved());
  EXPECT_EQ(update.value.totalReclaimedBytes, 350);
  EXPECT_EQ(update.value.totalItemsCleaned, 3);
  EXPECT_EQ(update.value.entries[0].reclaimedBytes, 350);
  EXPECT_EQ(update.value.countedTrashItems,
            (std::vector<CountedTrashItem>{{trash + "a", 100}, {trash + "b", 200}}));
  EXPECT_EQ(document()["countedTrashItems"][1], (nlohmann::json{{"reclaimedBytes", 200}, {"trashPath", trash + "b"}}));

  update = store_.recordRestore("undo", {moved("a", 100)}, "a came back");
  EXPECT_EQ(update.value.totalReclaimedBytes, 250);
  EXPECT_EQ(update.value.totalItemsCleaned, 2);
  EXPECT_EQ(update.value.entries[0].module, "undo");
  EXPECT_EQ(update.value.entries[0].itemCount, -1);
  EXPECT_EQ(update.value.entries[0].reclaimedBytes, -100);
  EXPECT_EQ(update.value, store_.load());  // the undo's negative counts read back as written

  // Then: d is counted, "gone" left the Trash by other means, and a volume's
  // Trash holds one more; the home Trash is emptied with b, a file the user
  // put there by hand, and d, which could not be removed.
  store_.recordTrashMove("largeFiles", {moved("d", 40), moved("gone", 7)}, "two");
  store_.recordTrashMove("diskMap", {TrashedItemRecord{"/mnt/x/v", "/mnt/x/.Trash-0/files/v", 9}}, "volume");
  EXPECT_EQ(store_.load().totalReclaimedBytes, 306);
  const std::vector<TrashedItemRecord> removed{{trash + "b", std::nullopt, 200}, {trash + "own", std::nullopt, 70}};
  const CleanupHistoryStore::EmptyingCount count = CleanupHistoryStore::countOfEmptying(store_.load(), removed);
  EXPECT_EQ(count.items, 1);
  EXPECT_EQ(count.bytes, 70);
  EXPECT_EQ(count.countedBefore, 1);
  update = store_.recordTrashEmptied("trash", removed, {trash + "d"}, "emptied");
  EXPECT_EQ(update.value.totalReclaimedBytes, 376);
  EXPECT_EQ(update.value.totalItemsCleaned, 6);
  EXPECT_EQ(update.value.entries[0].itemCount, 1);
  EXPECT_EQ(update.value.entries[0].reclaimedBytes, 70);
  EXPECT_EQ(update.value.countedTrashItems,
            (std::vector<CountedTrashItem>{{trash + "d", 40}, {"/mnt/x/.Trash-0/files/v", 9}}));

  // A move that freed nothing of its file (another name kept it) and the
  // emptying that frees the file once that name is gone: the emptying adds
  // what it freed, beyond the nothing the move counted.
  store_.recordTrashMove("largeFiles", {moved("big", 0), moved("half", 30)}, "two");
  const int64_t before = store_.load().totalReclaimedBytes;
  const std::vector<TrashedItemRecord> freedLater{{trash + "big", std::nullopt, 63'000, 4'096},
                                                  {trash + "half", std::nullopt, 34, 4}};
  EXPECT_EQ(CleanupHistoryStore::countOfEmptying(store_.load(), freedLater).bytes, 63'000 + 4);
  update = store_.recordTrashEmptied("trash", freedLater, {}, "emptied");
  EXPECT_EQ(update.value.totalReclaimedBytes, before + 63'000 + 4);

  // An undo never takes the totals below zero, nor back what it did not count.
  vorn::writeFileAtomically(file_, R"({"totalReclaimedBytes": 10, "totalItemsCleaned": 0, "entries": [],
      "countedTrashItems": [{"trashPath": "/t/files/x", "reclaimedBytes": 500}]})");
  update = store_.recordRestore("undo", {{"/x", "/t/files/x", 500}, {"/y", "/t/files/y", 60}}, "back");
  EXPECT_EQ(update.value.totalReclaimedBytes, 0);
  EXPECT_EQ(update.value.totalItemsCleaned, 0);
  EXPECT_EQ(update.value.entries[0].reclaimedBytes, -500);
  EXPECT_TRUE(update.value.countedTrashItems.empty());
  EXPECT_FALSE(document().contains("countedTrashItems"));
}

TEST_F(CleanupHistoryStoreTest, CountedTrashItemsKeepTheNewestAndAPathGivenAgainOnce) {
  const auto movedAs = [](size_t index) {
    const std::string name = std::to_string(index);
    return TrashedItemRecord{"/h/" + name, "/h/.local/share/Trash/files/" + name, 1};
  };
  // One move of more than the limit keeps every item it counted, so that its
  // undo takes all of them back, not the limit's worth.
  const size_t limit = CleanupLifetimeStats::maximumCountedTrashItems;
  std::vector<TrashedItemRecord> many;
  for (size_t index = 0; index <= limit + 4; ++index) {
    many.push_back(movedAs(index));
  }
  auto update = store_.recordTrashMove("duplicates", many, "many");
  ASSERT_EQ(update.value.countedTrashItems.size(), many.size());
  EXPECT_EQ(update.value.totalItemsCleaned, static_cast<int64_t>(many.size()));
  update = store_.recordRestore("undo", many, "back");
  EXPECT_EQ(update.value.entries[0].itemCount, -static_cast<int64_t>(many.size()));
  EXPECT_EQ(update.value.totalItemsCleaned, 0);
  EXPECT_EQ(update.value.totalReclaimedBytes, 0);
  EXPECT_TRUE(update.value.countedTrashItems.empty());

  // A later move lets the oldest go past the limit, never its own.
  store_.recordTrashMove("duplicates", many, "many again");
  update = store_.recordTrashMove("diskMap", {movedAs(limit + 10), movedAs(limit + 11)}, "two");
  ASSERT_EQ(update.value.countedTrashItems.size(), limit);
  EXPECT_EQ(update.value.countedTrashItems.front().trashPath, *movedAs(7).resultingTrashURL);
  EXPECT_EQ(update.value.countedTrashItems.back().trashPath, *movedAs(limit + 11).resultingTrashURL);

  // The Trash gives a freed name again: the new item takes the old one's place.
  const auto again = store_.recordTrashMove("diskMap", {{"/h/9", "/h/.local/share/Trash/files/9", 30}}, "again");
  EXPECT_EQ(again.value.countedTrashItems.size(), limit);
  EXPECT_EQ(again.value.countedTrashItems.back(), (CountedTrashItem{"/h/.local/share/Trash/files/9", 30}));
}

// A name is bytes in every figure and record: one that is not UTF-8 is
// written without loss (the file stays UTF-8 text), read back byte for
// byte, and its undo takes exactly its move off the totals, whichever form
// its name has. A file written before (every path plain text) reads as ever.
struct HistoryNameCase {
  std::string name;
  std::string fileName;
};

class CleanupHistoryNameTest : public CleanupHistoryStoreTest,
                               public ::testing::WithParamInterface<HistoryNameCase> {};

TEST_P(CleanupHistoryNameTest, AMovedNameIsKeptByItsBytesAndItsUndoTakesItsMoveOff) {
  const std::string trash = "/home/u/.local/share/Trash/files/";
  const TrashedItemRecord moved{"/home/u/" + GetParam().fileName, trash + GetParam().fileName, 3'100'000};
  ASSERT_TRUE(store_.recordTrashMove("largeFiles", {moved}, "one").saved());

  const std::string text = contentsOf(file_);
  EXPECT_TRUE(nlohmann::json::accept(text)) << "the file is no UTF-8 JSON text any more";
  const CleanupLifetimeStats loaded = CleanupHistoryStore(file_).load();  // as after a restart
  EXPECT_EQ(loaded.countedTrashItems, (std::vector<CountedTrashItem>{{*moved.resultingTrashURL, 3'100'000}}));
  ASSERT_TRUE(loaded.lastTrashMove);
  EXPECT_EQ(loaded.lastTrashMove->items, std::vector<TrashedItemRecord>{moved});

  const auto undone = store_.recordRestore("undo", {moved}, "back");
  EXPECT_EQ(undone.value.entries[0].itemCount, -1);
  EXPECT_EQ(undone.value.entries[0].reclaimedBytes, -3'100'000);
  EXPECT_EQ(undone.value.totalItemsCleaned, 0);
  EXPECT_EQ(undone.value.totalReclaimedBytes, 0);
  EXPECT_TRUE(undone.value.countedTrashItems.empty());
  EXPECT_FALSE(undone.value.lastTrashMove);
  EXPECT_EQ(undone.value, store_.load());

  // Moved and undone again: the totals do not grow.
  store_.recordTrashMove("largeFiles", {moved}, "again");
  const auto again = store_.recordRestore("undo", {moved}, "back again");
  EXPECT_EQ(again.value.totalItemsCleaned, 0);
  EXPECT_EQ(again.value.totalReclaimedBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CleanupHistoryNameTest,
    ::testing::Values(HistoryNameCase{"Ascii", "report.pdf"}, HistoryNameCase{"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.bin"},
                      HistoryNameCase{"Latin1Byte", "caf\xE9.bin"},
                      HistoryNameCase{"LoneContinuationBytes", "\x80\x81 \xFF%41"},
                      HistoryNameCase{"TextThatLooksEncoded", "bytes:caf%E9.bin"}),
    [](const ::testing::TestParamInfo<HistoryNameCase>& info) { return info.param.name; });

// A move recorded as it goes (in parts, as a quit may cut it short) is one
// entry; its items are what an undo after a restart brings back, until an
// undo or emptying the Trash takes them, or a later move takes its place.
TEST_F(CleanupHistoryStoreTest, AMoveRecordedInPartsIsOneEntryWhoseItemsAnUndoFindsAfterARestart) {
  const std::string trash = "/home/u/.local/share/Trash/files/";
  const auto moved = [&](const std::string& name, int64_t bytes) {
    return TrashedItemRecord{"/home/u/" + name, trash + name, bytes};
  };
  const std::string move = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  store_.recordCleanup("shredder", 2, 7, "before");
  store_.recordTrashMove(move, "duplicates", {moved("a", 100), moved("b", 200)}, "copies");
  store_.recordTrashMove(move, "duplicates", {moved("c", 300), TrashedItemRecord{"/home/u/d", std::nullopt, 5}},
                         "copies");
  const CleanupLifetimeStats stats = CleanupHistoryStore(file_).load();
  ASSERT_EQ(stats.entries.size(), 2u);
  EXPECT_EQ(stats.entries[0].id, move);
  EXPECT_EQ(stats.entries[0].itemCount, 4);
  EXPECT_EQ(stats.entries[0].reclaimedBytes, 605);
  EXPECT_EQ(stats.totalItemsCleaned, 6);
  EXPECT_EQ(stats.totalReclaimedBytes, 612);
  ASSERT_TRUE(stats.lastTrashMove);
  EXPECT_EQ(stats.lastTrashMove->entryId, move);
  // Only what has a place in the Trash can come back.
  EXPECT_EQ(stats.lastTrashMove->items,
            (std::vector<TrashedItemRecord>{moved("a", 100), moved("b", 200), moved("c", 300)}));

  // An undo of part of it leaves the rest; emptying the Trash takes what it emptied.
  EXPECT_EQ(store_.recordRestore("undo", {moved("b", 200)}, "b").value.lastTrashMove->items,
            (std::vector<TrashedItemRecord>{moved("a", 100), moved("c", 300)}));
  EXPECT_EQ(store_.recordTrashEmptied("trash", {{trash + "a", std::nullopt, 100}}, {trash + "c"}, "emptied")
                .value.lastTrashMove->items,
            (std::vector<TrashedItemRecord>{moved("c", 300)}));
  // A later move takes its place, and once its own items came back there is
  // nothing left to undo: never the move before it.
  store_.recordTrashMove("diskMap", {moved("e", 9)}, "next");
  EXPECT_EQ(store_.load().lastTrashMove->items, std::vector<TrashedItemRecord>{moved("e", 9)});
  EXPECT_FALSE(store_.recordRestore("undo", {moved("e", 9)}, "e").value.lastTrashMove);
  EXPECT_FALSE(document().contains("lastTrashMoveItems"));
}

TEST_F(CleanupHistoryStoreTest, ADamagedCountedItemCostsThatItemAndKeepsTheFileAside) {
  const std::string original = R"({"totalReclaimedBytes": 10, "totalItemsCleaned": 1, "entries": [],
      "countedTrashItems": [{"trashPath": "/t/files/a", "reclaimedBytes": 4}, {"trashPath": 3}]})";
  vorn::writeFileAtomically(file_, original);
  EXPECT_EQ(store_.load().countedTrashItems, (std::vector<CountedTrashItem>{{"/t/files/a", 4}}));
  const auto update = store_.recordCleanup("trash", 1, 1, "after");
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  EXPECT_EQ(store_.load().countedTrashItems.size(), 1u);
}

TEST_F(CleanupHistoryStoreTest, SmartScanRecordsTheLimitedScoreOnly) {
  const auto first = store_.recordSmartScan(150);
  ASSERT_TRUE(first.saved());
  EXPECT_EQ(first.value.lastHealthScore, 100);
  EXPECT_TRUE(first.value.lastSmartScanDate.has_value());
  nlohmann::json file = document();
  EXPECT_EQ(file["totalReclaimedBytes"], 0);
  EXPECT_EQ(file["entries"], nlohmann::json::array());
  EXPECT_EQ(file["lastHealthScore"], 100);
  EXPECT_TRUE(file["lastSmartScanDate"].is_string());

  store_.recordCleanup("diskMap", 2, 300, "two");
  const auto second = store_.recordSmartScan(-5);
  EXPECT_EQ(second.value.lastHealthScore, 0);
  EXPECT_EQ(second.value.totalReclaimedBytes, 300);
  EXPECT_EQ(second.value.entries.size(), 1u);
}

TEST_F(CleanupHistoryStoreTest, AbsentOptionalsReadAsNoneAndAreWrittenAsMissingKeys) {
  vorn::writeFileAtomically(file_, R"({"totalReclaimedBytes": 7, "totalItemsCleaned": 2,
                                       "lastHealthScore": null, "entries": []})");
  const CleanupLifetimeStats stats = store_.load();
  EXPECT_EQ(stats.totalReclaimedBytes, 7);
  EXPECT_EQ(stats.lastHealthScore, std::nullopt);
  EXPECT_EQ(stats.lastSmartScanDate, std::nullopt);
  const auto update = store_.recordCleanup("trash", 1, 1, "");
  EXPECT_FALSE(update.damagedFileMovedTo);
  EXPECT_FALSE(document().contains("lastHealthScore"));
  EXPECT_EQ(document()["totalReclaimedBytes"], 8);
}

TEST_F(CleanupHistoryStoreTest, BadEntriesAreSkippedAndValuesAreReadAsWritten) {
  const std::string original = R"({"totalReclaimedBytes": -50, "totalItemsCleaned": 9,
    "lastSmartScanDate": "2026-05-01T08:00:00.5Z", "lastHealthScore": 77, "entries": [
    {"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "timestamp": "2026-05-01T07:00:00Z", "module": "trash",
     "itemCount": -2, "reclaimedBytes": 10, "summary": "kept"},
    {"id": "not-a-uuid", "timestamp": "2026-05-01T07:00:00Z", "module": "trash",
     "itemCount": 1, "reclaimedBytes": 10, "summary": "bad id"},
    {"id": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "timestamp": "2026-05-01T06:00:00Z", "module": "trash",
     "itemCount": 1, "summary": "no bytes"}]})";
  vorn::writeFileAtomically(file_, original);
  const CleanupLifetimeStats stats = store_.load();
  EXPECT_EQ(stats.totalReclaimedBytes, -50);
  EXPECT_EQ(stats.lastHealthScore, 77);
  EXPECT_EQ(stats.lastSmartScanDate, vorn::iso8601::parse("2026-05-01T08:00:00.5Z"));
  ASSERT_EQ(stats.entries.size(), 1u);
  EXPECT_EQ(stats.entries[0].id, "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(stats.entries[0].itemCount, -2);

  const auto update = store_.recordCleanup("diskMap", 1, 100, "next");
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  EXPECT_EQ(store_.load().entries.size(), 2u);
}

// Damage inside one cleanup or one counted item costs that one alone,
// whatever its kind (a summary that is not UTF-8, values nested far past
// the bound): the totals and the other entries stay in force. The same
// damage outside them voids the file, as other damage there does.
TEST_F(CleanupHistoryStoreTest, DamageOfAnyKindInsideOneEntryCostsThatEntryOnly) {
  const std::string deep = std::string(150'000, '[') + std::string(150'000, ']');
  const std::string original = "{\"totalReclaimedBytes\": 900, \"totalItemsCleaned\": 9, \"entries\": [\n"
                               "  {\"id\": \"0f8fad5b-d9cb-469f-a165-70867728950e\", \"timestamp\": "
                               "\"2026-05-01T07:00:00Z\", \"module\": \"trash\", \"itemCount\": 2, "
                               "\"reclaimedBytes\": 10, \"summary\": \"caf\xE9\"},\n"
                               "  {\"id\": \"7C9E6679-7425-40DE-944B-E07FC1F90AE7\", \"timestamp\": "
                               "\"2026-05-01T06:00:00Z\", \"module\": \"trash\", \"itemCount\": 1, "
                               "\"reclaimedBytes\": 5, \"summary\": \"kept\", \"more\": " +
                               deep +
                               "},\n"
                               "  {\"id\": \"7C9E6679-7425-40DE-944B-E07FC1F90AE8\", \"timestamp\": "
                               "\"2026-05-01T05:00:00Z\", \"module\": \"trash\", \"itemCount\": 1, "
                               "\"reclaimedBytes\": 5, \"summary\": \"kept\"}],\n"
                               "  \"countedTrashItems\": [{\"trashPath\": \"/t/files/\xFF\", \"reclaimedBytes\": 4},"
                               " {\"trashPath\": \"/t/files/b\", \"reclaimedBytes\": 3}]}";
  vorn::writeFileAtomically(file_, original);
  const CleanupLifetimeStats stats = store_.load();
  EXPECT_EQ(stats.totalReclaimedBytes, 900);
  EXPECT_EQ(stats.totalItemsCleaned, 9);
  ASSERT_EQ(stats.entries.size(), 1u);
  EXPECT_EQ(stats.entries[0].id, "7C9E6679-7425-40DE-944B-E07FC1F90AE8");
  EXPECT_EQ(stats.countedTrashItems, (std::vector<CountedTrashItem>{{"/t/files/b", 3}}));

  const auto update = store_.recordCleanup("diskMap", 1, 100, "next");
  ASSERT_TRUE(update.saved());
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  EXPECT_EQ(store_.load().totalReclaimedBytes, 1000);
  EXPECT_EQ(store_.load().entries.size(), 2u);

  for (const std::string& outside : {std::string("{\"totalReclaimedBytes\": 900, \"totalItemsCleaned\": 9, "
                                                 "\"entries\": [], \"note\": \"caf\xE9\"}"),
                                     "{\"totalReclaimedBytes\": 900, \"totalItemsCleaned\": 9, \"entries\": [], "
                                     "\"more\": " + deep + "}"}) {
    vorn::writeFileAtomically(file_, outside);
    EXPECT_EQ(store_.load(), CleanupLifetimeStats{});
  }
}

TEST_F(CleanupHistoryStoreTest, DamagedFileReadsAsZeroAndIsKeptAside) {
  const std::string original = R"({"totalReclaimedBytes": 123456, "totalItemsCleaned": 40})";  // no "entries"
  vorn::writeFileAtomically(file_, original);
  EXPECT_EQ(store_.load(), CleanupLifetimeStats{});
  EXPECT_EQ(contentsOf(file_), original);

  const auto update = store_.recordCleanup("trash", 1, 10, "after damage");
  ASSERT_TRUE(update.saved());
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  EXPECT_EQ(store_.load().totalReclaimedBytes, 10);
}

TEST_F(CleanupHistoryStoreTest, AFailedWriteIsReported) {
  folder_.writeFile("blocker", "");
  const CleanupHistoryStore unwritable(folder_ / "blocker/cleanup-history.json");
  const auto update = unwritable.recordCleanup("trash", 2, 20, "lost?");
  EXPECT_FALSE(update.saved());
  EXPECT_EQ(update.value.totalItemsCleaned, 2);
}

// A file written by a newer version, with keys this one does not know in the
// document and in an entry.
const nlohmann::json newerHistory = nlohmann::json::parse(R"({
  "entries": [{"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "itemCount": 2, "module": "trash",
               "reclaimedBytes": 10, "summary": "kept", "timestamp": "2026-05-01T07:00:00Z",
               "undo": {"token": "abc", "until": "2026-06-01T00:00:00Z"}}],
  "lastHealthScore": 77, "lastSmartScanDate": "2026-05-01T08:00:00Z",
  "perModule": {"trash": {"bytes": 10, "items": 2}}, "schemaVersion": 2,
  "totalItemsCleaned": 2, "totalReclaimedBytes": 10
})");

struct ChangeCase {
  std::string name;
  std::function<StoreUpdate<CleanupLifetimeStats>(const CleanupHistoryStore&)> change;
  size_t entries;
};

class CleanupHistoryUnknownKeysTest : public CleanupHistoryStoreTest,
                                      public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CleanupHistoryUnknownKeysTest, DocumentAndEntriesKeepTheirUnknownKeys) {
  vorn::writeFileAtomically(file_, newerHistory.dump());
  const auto update = GetParam().change(store_);
  ASSERT_TRUE(update.saved());
  EXPECT_FALSE(update.damagedFileMovedTo);  // nothing was lost, so nothing is kept aside
  EXPECT_EQ(update.value, store_.load());

  nlohmann::json written = document();
  EXPECT_EQ(written.size(), newerHistory.size());
  EXPECT_EQ(written["perModule"], newerHistory["perModule"]);
  EXPECT_EQ(written["schemaVersion"], newerHistory["schemaVersion"]);
  ASSERT_EQ(written["entries"].size(), GetParam().entries);
  EXPECT_EQ(written["entries"].back(), newerHistory["entries"][0]);
  if (GetParam().entries > 1) {
    EXPECT_EQ(written["entries"][0].size(), 6u);  // a new entry has the known keys only
  }
  const std::string text = contentsOf(file_);
  EXPECT_LT(text.find("\"perModule\""), text.find("\"schemaVersion\""));
  EXPECT_LT(text.find("\"schemaVersion\""), text.find("\"totalItemsCleaned\""));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CleanupHistoryUnknownKeysTest,
    ::testing::Values(
        ChangeCase{"RecordCleanup",
                   [](const CleanupHistoryStore& store) { return store.recordCleanup("diskMap", 1, 5, "next"); }, 2},
        ChangeCase{"RecordSmartScan", [](const CleanupHistoryStore& store) { return store.recordSmartScan(90); }, 1}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

struct DamageCase {
  std::string name;
  std::string text;
  size_t entriesRead;
};

class CleanupHistoryStrictKnownKeysTest : public CleanupHistoryStoreTest,
                                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CleanupHistoryStrictKnownKeysTest, UnknownKeysDoNotStandInForKnownOnes) {
  vorn::writeFileAtomically(file_, GetParam().text);
  EXPECT_EQ(store_.load().entries.size(), GetParam().entriesRead);
  const auto update = store_.recordCleanup("trash", 1, 1, "after");
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CleanupHistoryStrictKnownKeysTest,
    ::testing::Values(
        DamageCase{"TotalOfTheWrongType",
                   R"({"totalReclaimedBytes": "10", "reclaimedBytes": 10, "totalItemsCleaned": 1, "entries": []})", 0},
        DamageCase{"EntryWithoutSummary", R"({"totalReclaimedBytes": 10, "totalItemsCleaned": 1, "entries": [
                     {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "itemCount": 1, "module": "trash",
                      "reclaimedBytes": 10, "Summary": "kept", "timestamp": "2026-05-01T07:00:00Z"}]})",
                   0}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

class CleanupHistoryConcurrentWritersTest : public CleanupHistoryStoreTest,
                                            public ::testing::WithParamInterface<WriterKind> {};

TEST_P(CleanupHistoryConcurrentWritersTest, EveryRecordCountsInTheTotals) {
  // On a tmpfs where one can be mounted: the same locks and renames, without
  // waiting on the disk for every write's fsync.
  const MountedTmpfs tmpfs(file_.parent_path());
  constexpr int writers = 6;
  constexpr int recordsEach = 5;
  const auto bytesOf = [](int writer, int index) { return int64_t{1000} * writer + index + 1; };
  const int failed = GetParam().run(writers, [&](int writer) {
    const CleanupHistoryStore store(file_);  // each writer has its own value, as another process would
    for (int index = 0; index < recordsEach; ++index) {
      if (!store.recordCleanup("trash", 1, bytesOf(writer, index), "one").saved()) {
        return false;
      }
    }
    return true;
  });
  EXPECT_EQ(failed, 0);

  int64_t bytes = 0;
  for (int writer = 0; writer < writers; ++writer) {
    for (int index = 0; index < recordsEach; ++index) {
      bytes += bytesOf(writer, index);
    }
  }
  const CleanupLifetimeStats stats = store_.load();
  EXPECT_EQ(stats.totalItemsCleaned, writers * recordsEach);
  EXPECT_EQ(stats.totalReclaimedBytes, bytes);
  std::set<std::string> ids;
  for (const CleanupHistoryEntry& entry : stats.entries) {
    ids.insert(entry.id);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(writers * recordsEach));
}

INSTANTIATE_TEST_SUITE_P(Writers, CleanupHistoryConcurrentWritersTest,
                         ::testing::ValuesIn(sorvik::testing::writerKinds()),
                         [](const ::testing::TestParamInfo<WriterKind>& info) { return info.param.name; });

}  // namespace
}  // namespace sorvik
