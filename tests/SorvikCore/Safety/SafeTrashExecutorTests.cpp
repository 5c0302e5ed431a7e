#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "VornKit/Utilities/PercentEncoding.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Platform/NoReplaceRename.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/SafeTrashExecutor.h"

#include "support/ActingAsNobody.h"
#include "support/TemporaryFolder.h"
#include "SorvikCore/support/FakeMountTable.h"
#include "SorvikCore/support/IgnoreListFile.h"
#include "SorvikCore/support/FolderSwappingMountTable.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "SorvikCore/support/CleanupPrinting.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::inPrivateMountNamespace;
using sorvik::testing::MountedBind;
using sorvik::testing::FakeMountTable;
using sorvik::testing::FolderSwappingMountTable;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::isPresent;
using sorvik::testing::contentsOf;
using sorvik::testing::writeIgnoreListAsWritten;

size_t countEntries(const std::filesystem::path& folder) {
  std::error_code error;
  size_t count = 0;
  for (auto entry = std::filesystem::directory_iterator(folder, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    ++count;
  }
  return count;
}

// A synthetic home with its own Trash, and a work folder of items to trash.
class TrashExecutorTest : public ::testing::Test {
 protected:
  std::string path(const std::string& relative) const { return (folder_ / "home/work" / relative).string(); }
  std::string write(const std::string& relative, std::string_view contents = "data") const {
    return folder_.writeFile("home/work/" + relative, contents).string();
  }
  std::filesystem::path trashFile(const std::string& name) const { return trash_ / "files" / name; }
  std::filesystem::path trashInfo(const std::string& name) const { return trash_ / "info" / (name + ".trashinfo"); }
  // An item and its info file laid into `trashRoot` by hand, as another
  // program (or someone editing the receipts) might, and its receipt.
  TrashedItemRecord plant(const std::filesystem::path& trashRoot, const std::string& name,
                          const std::string& original) const {
    std::filesystem::create_directories(trashRoot / "files");
    std::filesystem::create_directories(trashRoot / "info");
    std::ofstream(trashRoot / "files" / name) << "planted";
    std::ofstream(trashRoot / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=" << FreedesktopTrash::percentEncodedPath(original)
        << "\nDeletionDate=2026-01-01T00:00:00\n";
    return TrashedItemRecord{original, (trashRoot / "files" / name).string(), 7};
  }

  TemporaryFolder folder_;
  std::string home_ = folder_.makeFolder("home").string();
  std::filesystem::path trash_ = folder_ / "home/.local/share/Trash";
  SafeTrashExecutor executor_{home_, trash_.string()};
};

// A folder renamed while a run moves its items: an item judged before the
// rename still lies in it and stays, saying where it lies now; an item
// judged after it goes through the folder opened once, and its receipt
// names where it really lay, as its info file does, so Undo brings it back
// there.
TEST_F(TrashExecutorTest, AReceiptNamesWhereTheItemReallyLay) {
  const std::string first = write("par/a", "first");
  const std::string second = write("par/b", "second");
  const CleanupOutcome outcome = executor_.trashItems({first, second}, {}, [&](int position, int, const std::string&) {
    if (position == 2) {
      std::filesystem::rename(path("par"), path("par2"));
    }
  });
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{{first,
                                          "Its folder was moved or renamed during the cleanup (the item now lies at " +
                                              path("par2/a") + "); it was left in place.",
                                          false}}));
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].originalURL, path("par2/b"));
  EXPECT_NE(contentsOf(trashInfo("b")).find("Path=" + FreedesktopTrash::percentEncodedPath(path("par2/b"))),
            std::string::npos);
  EXPECT_EQ(contentsOf(path("par2/a")), "first");

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_TRUE(restored.failures.empty());
  EXPECT_EQ(restored.restoredCount(), 1);
  EXPECT_EQ(contentsOf(path("par2/b")), "second");
}

TEST_F(TrashExecutorTest, NestedAndRepeatedItemsCollapseIntoOneReceiptPerItem) {
  write("project/a.txt", std::string(10'000, 'a'));
  write("project/sub/b.txt");
  write("project/c.txt");
  write("projectile.txt");
  std::vector<std::pair<int, int>> positions;
  const CleanupOutcome outcome = executor_.trashItems(
      {path("project/a.txt"), path("project/"), path("project/sub/b.txt"), path("projectile.txt"),
       path("project"), path("project/c.txt")},
      {}, [&](int position, int total, const std::string&) { positions.emplace_back(position, total); });

  ASSERT_EQ(outcome.succeededCount(), 2);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.trashedItems[0].originalURL, path("project"));
  EXPECT_EQ(outcome.trashedItems[0].resultingTrashURL, trashFile("project").string());
  EXPECT_EQ(outcome.trashedItems[1].originalURL, path("projectile.txt"));
  EXPECT_GE(outcome.trashedItems[0].reclaimedBytes, 10'000);
  EXPECT_EQ(outcome.reclaimedBytes, outcome.trashedItems[0].reclaimedBytes + outcome.trashedItems[1].reclaimedBytes);
  EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(outcome.removedWithFolder,
            (std::vector<RemovedWithFolder>{{path("project/a.txt"), path("project")},
                                            {path("project/sub/b.txt"), path("project")},
                                            {path("project/c.txt"), path("project")}}));
  EXPECT_FALSE(isPresent(path("project")));
  EXPECT_EQ(contentsOf(trashFile("project") / "sub/b.txt"), "data");
  EXPECT_TRUE(isPresent(trashInfo("project")));
  EXPECT_TRUE(isPresent(trashInfo("projectile.txt")));
}

TEST_F(TrashExecutorTest, TrashInfoIsWrittenExactly) {
  const std::string item = write("Q3 report 100%.txt");
  const std::time_t before = std::time(nullptr);
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);

  const std::string info = contentsOf(trashInfo("Q3 report 100%.txt"));
  const std::string expectedStart = "[Trash Info]\nPath=" + path("Q3%20report%20100%25.txt") + "\nDeletionDate=";
  ASSERT_EQ(info.substr(0, expectedStart.size()), expectedStart);
  const std::string stamp = info.substr(expectedStart.size());
  ASSERT_EQ(stamp.size(), 20u) << stamp;  // YYYY-MM-DDThh:mm:ss and the final newline
  EXPECT_EQ(stamp.back(), '\n');
  std::tm local{};
  ASSERT_NE(::strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%S", &local), nullptr);
  local.tm_isdst = -1;
  const std::time_t written = std::mktime(&local);
  EXPECT_GE(written, before - 1);
  EXPECT_LE(written, std::time(nullptr) + 1);
}

TEST(FreedesktopTrashTest, PercentEncodingKeepsEveryByte) {
  struct Case {
    std::string raw;
    std::string encoded;
  };
  for (const Case& entry : {Case{"/plain/Name-1_2.txt", "/plain/Name-1_2.txt"},
                            Case{"/a b/100%", "/a%20b/100%25"},
                            Case{"/caf\xC3\xA9/#?&=+", "/caf%C3%A9/%23%3F%26%3D%2B"},
                            Case{"/bad\xFF\x01name", "/bad%FF%01name"}}) {
    EXPECT_EQ(FreedesktopTrash::percentEncodedPath(entry.raw), entry.encoded);
    EXPECT_EQ(vorn::percentDecoded(entry.encoded), entry.raw);
  }
  EXPECT_EQ(vorn::percentDecoded("/bad%4"), std::nullopt);
  EXPECT_EQ(vorn::percentDecoded("/bad%zz"), std::nullopt);
  EXPECT_EQ(FreedesktopTrash::infoFileForTrashedItem("/h/.local/share/Trash/files/a.txt.2"),
            "/h/.local/share/Trash/info/a.txt.2.trashinfo");
  EXPECT_EQ(FreedesktopTrash::infoFileForTrashedItem("/h/Documents/a.txt"), std::nullopt);
}

TEST_F(TrashExecutorTest, SameNamesGetDistinctTrashNamesAndComeBack) {
  const std::string first = write("one/notes.txt", "first");
  const std::string second = write("two/notes.txt", "second");
  const CleanupOutcome outcome = executor_.trashItems({first, second});
  ASSERT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(outcome.trashedItems[1].resultingTrashURL, trashFile("notes.txt.2").string());
  EXPECT_EQ(contentsOf(trashFile("notes.txt.2")), "second");
  EXPECT_TRUE(isPresent(trashInfo("notes.txt.2")));

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 2);
  EXPECT_TRUE(restored.failures.empty());
  EXPECT_EQ(restored.restoredBytes, outcome.reclaimedBytes);
  EXPECT_EQ(contentsOf(first), "first");
  EXPECT_EQ(contentsOf(second), "second");
  EXPECT_EQ(countEntries(trash_ / "files"), 0u);
  EXPECT_EQ(countEntries(trash_ / "info"), 0u);
}

TEST_F(TrashExecutorTest, NamesThatAreNotUtf8AreTrashedAndRestored) {
  const std::string name = "caf\xE9-\xFF.txt";
  const std::string item = write(name, "latin-1 bytes");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].resultingTrashURL, trashFile(name).string());
  EXPECT_NE(contentsOf(trashInfo(name)).find("Path=" + path("caf%E9-%FF.txt") + "\n"), std::string::npos);

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  ASSERT_EQ(restored.restoredCount(), 1);
  EXPECT_EQ(contentsOf(item), "latin-1 bytes");
  EXPECT_FALSE(isPresent(trashInfo(name)));
}

TEST_F(TrashExecutorTest, ANameOfTheLongestLengthIsShortenedInTheTrashOnly) {
  const std::string name = std::string(251, 'n') + ".txt";  // 255 bytes: no room for ".trashinfo"
  const std::string item = write(name, "long");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1) << outcome.failures.front().reason;
  const std::string trashName = std::filesystem::path(*outcome.trashedItems[0].resultingTrashURL).filename();
  EXPECT_LT(trashName.size(), name.size());
  EXPECT_EQ(name.rfind(trashName, 0), 0u);
  EXPECT_NE(contentsOf(trashInfo(trashName)).find("Path=" + item + "\n"), std::string::npos);
  EXPECT_EQ(executor_.restoreItems(outcome.trashedItems).restoredCount(), 1);
  EXPECT_EQ(contentsOf(item), "long");
}

TEST_F(TrashExecutorTest, RefusedMissingAndDanglingItems) {
  folder_.makeFolder("home/Downloads");
  const std::string kept = write("kept.txt");
  std::filesystem::create_symlink(folder_ / "nowhere", path("dangling"));
  const CleanupOutcome outcome =
      executor_.trashItems({home_ + "/Downloads", path("gone.txt"), path("dangling"), kept});

  ASSERT_EQ(outcome.failures.size(), 2u);
  EXPECT_EQ(outcome.failures[0],
            (CleanupFailure{home_ + "/Downloads", "User home or one of its core folders cannot be deleted.", true}));
  EXPECT_EQ(outcome.failures[1], (CleanupFailure{path("gone.txt"), "Item no longer exists on disk.", false}));
  EXPECT_EQ(outcome.blockedCount(), 1);
  ASSERT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(outcome.trashedItems[0].originalURL, path("dangling"));
  EXPECT_TRUE(std::filesystem::is_symlink(trashFile("dangling")));
  EXPECT_TRUE(isPresent(home_ + "/Downloads"));
}

TEST_F(TrashExecutorTest, AParentSwappedForALinkAfterTheCheckCannotRedirectTheMove) {
  const std::string key = folder_.writeFile("home/.ssh/id_rsa", "private key").string();
  const std::string item = write("shared/id_rsa", "decoy");
  const FolderSwappingMountTable swapping(path("shared"), home_ + "/.ssh");
  MountTable::Override override(swapping);

  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_TRUE(swapping.swapped());
  EXPECT_EQ(contentsOf(key), "private key");
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {item, "Sensitive credential/keychain directory is permanently protected.", true}}));
  EXPECT_EQ(contentsOf(swapping.movedFolder() / "id_rsa"), "decoy");
  EXPECT_EQ(countEntries(trash_ / "files"), 0u);
  EXPECT_EQ(countEntries(trash_ / "info"), 0u);
}

// What a move frees is the blocks the item takes, not its length: a sparse
// file that holds no data frees nothing, alone or in a folder, and one that
// holds a little data frees that data's blocks.
TEST_F(TrashExecutorTest, ASparseFileFreesOnlyTheBlocksItTakes) {
  if (sorvik::testing::makeSparseFile(path("sparse.img"), 5'000'000) != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  sorvik::testing::makeSparseFile(path("only-sparse/disk.img"), int64_t{1} << 30);
  const std::string partly = path("partly.img");
  sorvik::testing::makeSparseFile(partly, 5'000'000);
  {
    std::fstream file(partly, std::ios::in | std::ios::out | std::ios::binary);
    file << std::string(4096, 'p');
  }
  const int64_t partlyBlocks = sorvik::testing::allocatedBytesOf(partly);
  ASSERT_GT(partlyBlocks, 0);
  ASSERT_LT(partlyBlocks, 5'000'000);
  const int64_t folderBlocks = sorvik::testing::folderBlocksOf(path("only-sparse"));  // freed with it
  const CleanupOutcome outcome = executor_.trashItems({path("sparse.img"), path("only-sparse"), partly});
  ASSERT_EQ(outcome.succeededCount(), 3);
  std::map<std::string, int64_t> freed;
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    freed[receipt.originalURL] = receipt.reclaimedBytes;
  }
  EXPECT_EQ(freed, (std::map<std::string, int64_t>{
                       {path("sparse.img"), 0}, {path("only-sparse"), folderBlocks}, {partly, partlyBlocks}}));
  EXPECT_EQ(outcome.reclaimedBytes, partlyBlocks + folderBlocks);
}

// The names of the entries of a folder, sorted.
std::vector<std::string> entryNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator(folder, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Moves a folder of the Trash aside to "<part>.moved" and puts a link to
// `target` in its place, as someone able to change the Trash's folders
// might once the Trash has been found.
void swapTrashFolderForLink(const std::filesystem::path& trash, const std::string& part,
                            const std::filesystem::path& target) {
  std::filesystem::rename(trash / part, trash / (part + ".moved"));
  std::filesystem::create_directory_symlink(target, trash / part);
}

// Once a Trash has been found, its "files" and "info" folders are the ones
// used: a reservation made, a reservation given up and a move completed
// after one of them was swapped for a link all act in the folder found,
// never through the link (here to a folder holding an info file of the
// same name, which must stay as it is).
TEST_F(TrashExecutorTest, AFolderOfTheTrashSwappedForALinkIsNeverWrittenNorEmptiedThrough) {
  const vorn::Date now = std::chrono::system_clock::now();
  const struct {
    const char* name;
    const char* swapped;  // the Trash's folder swapped for the link
    // Acts after the swap on a reservation made before it (the first
    // case makes its own, after the swap).
    std::function<void(const TrashFolder&, FreedesktopTrash::TrashReservation&, int itemFolder)> act;
    std::vector<std::string> infoLeft;   // in the info folder found
    std::vector<std::string> filesLeft;  // in the files folder found
  } cases[] = {
      {"reserving", "info",
       [&](const TrashFolder& trash, FreedesktopTrash::TrashReservation&, int) {
         std::error_code error;
         std::optional<FreedesktopTrash::TrashReservation> second =
             FreedesktopTrash::reserveName(path("report.txt"), trash, now, 1, error);
         ASSERT_TRUE(second.has_value()) << error.message();
         EXPECT_EQ(second->name, "report.txt.2");
         FreedesktopTrash::flushReservations({&*second});
       },
       {"report.txt.2.trashinfo", "report.txt.trashinfo"}, {}},
      {"giving up", "info",
       [&](const TrashFolder&, FreedesktopTrash::TrashReservation& reservation, int) {
         FreedesktopTrash::releaseReservation(reservation);
       },
       {}, {}},
      {"moving", "files",
       [&](const TrashFolder&, FreedesktopTrash::TrashReservation& reservation, int itemFolder) {
         const FreedesktopTrash::MoveResult moved =
             FreedesktopTrash::completeMove(itemFolder, "report.txt", reservation);
         EXPECT_TRUE(moved.trashedPath.has_value()) << moved.error.message();
       },
       {"report.txt.trashinfo"}, {"report.txt"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::filesystem::remove_all(folder_ / "home");
    const std::string item = write("report.txt", "report");
    const std::filesystem::path elsewhere = folder_.makeFolder("home/elsewhere");
    std::ofstream(elsewhere / "report.txt.trashinfo") << "someone else's";
    std::error_code error;
    const std::optional<TrashFolder> trash = FreedesktopTrash::homeTrash(trash_.string(), error);
    ASSERT_TRUE(trash.has_value()) << error.message();
    std::optional<FreedesktopTrash::TrashReservation> reservation =
        FreedesktopTrash::reserveName(item, *trash, now, 1, error);
    ASSERT_TRUE(reservation.has_value()) << error.message();
    ASSERT_FALSE(FreedesktopTrash::flushReservations({&*reservation}).front());
    const vorn::UniqueDescriptor itemFolder(::open(path("").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

    swapTrashFolderForLink(trash_, testCase.swapped, elsewhere);
    testCase.act(*trash, *reservation, itemFolder.get());

    EXPECT_EQ(entryNames(elsewhere), std::vector<std::string>{"report.txt.trashinfo"});
    EXPECT_EQ(contentsOf(elsewhere / "report.txt.trashinfo"), "someone else's");
    const std::string info = std::string(testCase.swapped) == "info" ? "info.moved" : "info";
    const std::string files = std::string(testCase.swapped) == "files" ? "files.moved" : "files";
    EXPECT_EQ(entryNames(trash_ / info), testCase.infoLeft);
    EXPECT_EQ(entryNames(trash_ / files), testCase.filesLeft);
  }
}

// Which records of a Trash are taken for ones a killed move left without
// their item: a plain record of an hour or more whose item is missing, and
// that no move of this process has reserved and not yet ended; the rest
// stay, and the move in flight ends with its record in place.
TEST_F(TrashExecutorTest, OnlyOldRecordsWhoseItemIsMissingAreTakenForOrphans) {
  std::error_code error;
  const std::optional<TrashFolder> trash = FreedesktopTrash::homeTrash(trash_.string(), error);
  ASSERT_TRUE(trash.has_value()) << error.message();
  const auto dated = [](const std::filesystem::path& path, std::chrono::hours age) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
  };
  const auto record = [&](const std::string& name, std::chrono::hours age) {
    const std::filesystem::path file = folder_.writeFile(trashInfo(name), "[Trash Info]\nPath=/x/" + name + "\n");
    dated(file, age);
  };
  const std::chrono::hours old(2);
  record("killed.bin", old);
  record("moving.bin", std::chrono::hours(0));
  record("ahead.bin", -std::chrono::hours(48));  // a clock set back since
  record("present.bin", old);
  folder_.writeFile(trashFile("present.bin"), "item");
  record("dangling.bin", old);
  std::filesystem::create_symlink(folder_ / "nowhere", trashFile("dangling.bin"));
  const std::filesystem::path elsewhere = folder_.writeFile("home/elsewhere/linked.bin.trashinfo", "[Trash Info]\n");
  dated(elsewhere, old);
  std::filesystem::create_symlink(elsewhere, trashInfo("linked.bin"));
  std::filesystem::create_directory(trashInfo("folder.bin"));
  dated(trashInfo("folder.bin"), old);
  for (const char* name : {"notes.txt", ".trashinfo"}) {
    dated(folder_.writeFile(trash_ / "info" / name, "[Trash Info]\n"), old);
  }
  // A move of this process between its record and its rename.
  const std::string item = write("report.txt", "report");
  std::optional<FreedesktopTrash::TrashReservation> inFlight =
      FreedesktopTrash::reserveName(item, *trash, std::chrono::system_clock::now(), 1, error);
  ASSERT_TRUE(inFlight.has_value()) << error.message();
  ASSERT_FALSE(FreedesktopTrash::flushReservations({&*inFlight}).front());
  dated(trashInfo("report.txt"), old);
  const std::vector<std::string> before = entryNames(trash_ / "info");

  const std::vector<std::string> removed =
      FreedesktopTrash::removeOrphanedRecords(*trash->files, *trash->info, std::chrono::system_clock::now());

  EXPECT_EQ(removed, std::vector<std::string>{"killed.bin.trashinfo"});
  std::vector<std::string> left = before;
  std::erase(left, "killed.bin.trashinfo");
  EXPECT_EQ(entryNames(trash_ / "info"), left);
  const vorn::UniqueDescriptor itemFolder(::open(path("").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(FreedesktopTrash::completeMove(itemFolder.get(), "report.txt", *inFlight).trashedPath.has_value());
  EXPECT_TRUE(isPresent(trashInfo("report.txt")));
  EXPECT_EQ(contentsOf(trashFile("report.txt")), "report");
  // Ended, the move's record is one like any other: it has its item.
  EXPECT_TRUE(
      FreedesktopTrash::removeOrphanedRecords(*trash->files, *trash->info, std::chrono::system_clock::now()).empty());
}

// The same swap in the middle of a run, after the first item's info file
// was made: the first item, gone by then, gives up its reservation in the
// info folder found, and the next items are reserved and moved there too.
TEST_F(TrashExecutorTest, TheTrashsFoldersSwappedForLinksDuringARunAreNeverWrittenNorEmptiedThrough) {
  const std::string first = write("a1.txt", "first");
  const std::string second = write("b2.txt", "second");
  const std::string third = write("c3.txt", "third");
  const std::filesystem::path elsewhere = folder_.makeFolder("home/elsewhere");
  std::ofstream(elsewhere / "a1.txt.trashinfo") << "someone else's";

  const CleanupOutcome outcome =
      executor_.trashItems({first, second, third}, {}, [&](int position, int, const std::string&) {
        if (position == 2) {
          std::filesystem::remove(first);
          swapTrashFolderForLink(trash_, "info", elsewhere);
          swapTrashFolderForLink(trash_, "files", elsewhere);
        }
      });
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{first, "Item no longer exists on disk.", false}}));
  EXPECT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(entryNames(elsewhere), std::vector<std::string>{"a1.txt.trashinfo"});
  EXPECT_EQ(contentsOf(elsewhere / "a1.txt.trashinfo"), "someone else's");
  EXPECT_EQ(entryNames(trash_ / "info.moved"), (std::vector<std::string>{"b2.txt.trashinfo", "c3.txt.trashinfo"}));
  EXPECT_EQ(entryNames(trash_ / "files.moved"), (std::vector<std::string>{"b2.txt", "c3.txt"}));
}

const std::string unreadableRecord =
    "This item's record in the Trash (its .trashinfo file, or the info folder holding it) is a link or no plain file, "
    "so it was not read; the item was left in the Trash.";

// An info file swapped for a link or a FIFO is never read (a FIFO would
// block the reader): the item stays in the Trash, and the reason says that
// its record could not be read, not that the item changed.
TEST_F(TrashExecutorTest, ARecordThatIsALinkOrAFifoIsNamedAsTheReason) {
  const std::string first = write("one.txt", "one");
  const std::string second = write("two.txt", "two");
  const CleanupOutcome outcome = executor_.trashItems({first, second});
  ASSERT_EQ(outcome.succeededCount(), 2);
  const std::filesystem::path copy = folder_.writeFile("home/elsewhere/one.txt.trashinfo", contentsOf(trashInfo("one.txt")));
  std::filesystem::remove(trashInfo("one.txt"));
  std::filesystem::create_symlink(copy, trashInfo("one.txt"));
  std::filesystem::remove(trashInfo("two.txt"));
  ASSERT_EQ(::mkfifo(trashInfo("two.txt").c_str(), 0600), 0);

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures,
            (std::vector<CleanupFailure>{{first, unreadableRecord, false}, {second, unreadableRecord, false}}));
  EXPECT_EQ(contentsOf(trashFile("one.txt")), "one");
  EXPECT_EQ(contentsOf(trashFile("two.txt")), "two");
  EXPECT_TRUE(isPresent(copy));
}

// Restore reads the item's info file and removes it through the Trash's
// own info folder, never through a link put in its place: with the record
// out of reach the item stays in the Trash, and the info file the link
// leads to (a copy of the real one) stays as it is.
TEST_F(TrashExecutorTest, RestoreNeverReadsNorRemovesAnInfoFileThroughALinkedInfoFolder) {
  const std::string item = write("report.txt", "report");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  const std::filesystem::path elsewhere = folder_.makeFolder("home/elsewhere");
  std::filesystem::copy_file(trashInfo("report.txt"), elsewhere / "report.txt.trashinfo");
  swapTrashFolderForLink(trash_, "info", elsewhere);

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures, (std::vector<CleanupFailure>{{item, unreadableRecord, false}}));
  EXPECT_EQ(entryNames(elsewhere), std::vector<std::string>{"report.txt.trashinfo"});
  EXPECT_EQ(contentsOf(trashFile("report.txt")), "report");
  EXPECT_EQ(entryNames(trash_ / "info.moved"), std::vector<std::string>{"report.txt.trashinfo"});
}

// Every item of a folder opened once is still judged on its own, a link
// by where it leads as well: links to protected folders among ordinary
// neighbours stay, links and targets alike.
TEST_F(TrashExecutorTest, LinksToProtectedFoldersAmongTheirNeighboursStay) {
  const std::string key = folder_.writeFile("home/.ssh/id_rsa", "private key").string();
  folder_.makeFolder("home/Downloads");
  const std::string first = write("a.txt");
  const std::string second = write("b.txt");
  std::filesystem::create_directory_symlink(home_ + "/.ssh", path("keys-link"));
  std::filesystem::create_directory_symlink(home_ + "/Downloads", path("downloads"));

  const CleanupOutcome outcome = executor_.trashItems({first, path("keys-link"), second, path("downloads")});
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {path("keys-link"), "Sensitive credential/keychain directory is permanently protected.", true},
                {path("downloads"), "User home or one of its core folders cannot be deleted.", true}}));
  EXPECT_EQ(outcome.succeededCount(), 2);
  EXPECT_TRUE(std::filesystem::is_symlink(path("keys-link")));
  EXPECT_TRUE(std::filesystem::is_symlink(path("downloads")));
  EXPECT_EQ(contentsOf(key), "private key");
}

struct CancelCase {
  std::string name;
  int items;
  int cancelBefore;  // the position at which the cancellation is noticed
};

class TrashCancellationTest : public TrashExecutorTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(TrashCancellationTest, StopsWithOneFailureAndLeavesTheRestAlone) {
  std::vector<std::string> items;
  for (int index = 0; index < GetParam().items; ++index) {
    items.push_back(write("file-" + std::to_string(1000 + index) + ".txt"));
  }
  vorn::CancellationSource source;
  const CleanupOutcome outcome = executor_.trashItems(items, source.token(), [&](int position, int, const std::string&) {
    if (position == GetParam().cancelBefore - 1) {
      source.cancel();
    }
  });
  const auto stop = static_cast<size_t>(GetParam().cancelBefore - 1);
  ASSERT_EQ(outcome.trashedItems.size(), stop);
  for (size_t index = 0; index < stop; ++index) {
    EXPECT_EQ(outcome.trashedItems[index].originalURL, items[index]);
  }
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0], (CleanupFailure{items[stop], "Cancelled before processing.", false}));
  for (size_t index = stop; index < items.size(); ++index) {
    EXPECT_TRUE(isPresent(items[index])) << items[index];
  }
  EXPECT_EQ(countEntries(trash_ / "info"), stop);
}

INSTANTIATE_TEST_SUITE_P(Runs, TrashCancellationTest,
                         ::testing::Values(CancelCase{"FourthOfTen", 10, 4}, CancelCase{"AfterTwoBatches", 150, 131}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// Where the move `to` in `toDirectory` leads: the folder open as
// `toDirectory` holds a name.
std::filesystem::path destinationOf(int toDirectory, const char* to) {
  if (to[0] == '/') {
    return to;
  }
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(toDirectory)) / to;
}

// Checks at every move that the item's info file is already complete.
class InfoCheckingRename : public NoReplaceRename {
 public:
  int move(int fromDirectory, const char* from, int toDirectory, const char* to) const override {
    const std::filesystem::path target = destinationOf(toDirectory, to);
    const auto info = target.parent_path().parent_path() / "info" / (target.filename().string() + ".trashinfo");
    const std::string text = contentsOf(info);
    if (text.rfind("[Trash Info]\nPath=", 0) != 0 || text.find("\nDeletionDate=") == std::string::npos ||
        text.back() != '\n') {
      ++incompleteInfoFiles;
    }
    ++moves;
    return NoReplaceRename::move(fromDirectory, from, toDirectory, to);
  }
  mutable int moves = 0;
  mutable int incompleteInfoFiles = 0;
};

TEST_F(TrashExecutorTest, ManyItemsKeepTheirOrderAndEachInfoFileComesFirst) {
  folder_.makeFolder("home/Downloads");
  std::vector<std::string> items;
  for (int index = 0; index < 150; ++index) {
    items.push_back(write("many/file-" + std::to_string(1000 + index)));
  }
  items[70] = home_ + "/Downloads";                 // refused
  items[130] = path("many/not-there");              // gone
  const InfoCheckingRename checking;
  NoReplaceRename::Override override(checking);
  const CleanupOutcome outcome = executor_.trashItems(items);

  ASSERT_EQ(outcome.succeededCount(), 148);
  std::vector<std::string> expected;
  for (size_t index = 0; index < items.size(); ++index) {
    if (index != 70 && index != 130) {
      expected.push_back(items[index]);
    }
  }
  std::vector<std::string> moved;
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    moved.push_back(receipt.originalURL);
    EXPECT_TRUE(isPresent(*receipt.resultingTrashURL));
  }
  EXPECT_EQ(moved, expected);
  ASSERT_EQ(outcome.failures.size(), 2u);
  EXPECT_EQ(outcome.failures[0].url, items[70]);
  EXPECT_TRUE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(outcome.failures[1].url, items[130]);
  EXPECT_EQ(checking.moves, 148);
  EXPECT_EQ(checking.incompleteInfoFiles, 0);
  EXPECT_EQ(countEntries(trash_ / "info"), 148u);
}

TEST_F(TrashExecutorTest, RestoreNeverTouchesAnOccupiedPlace) {
  const std::string item = write("draft.txt", "trashed");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  write("draft.txt", "new draft");

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.restoredBytes, 0);
  ASSERT_EQ(restored.failures.size(), 1u);
  EXPECT_EQ(restored.failures[0],
            (CleanupFailure{item, "An item already exists at the original location — skipped to avoid overwriting.",
                            false}));
  EXPECT_EQ(contentsOf(item), "new draft");
  EXPECT_EQ(contentsOf(trashFile("draft.txt")), "trashed");
  EXPECT_TRUE(isPresent(trashInfo("draft.txt")));
}

// Lets something appear at the destination of the first move just before
// the real move runs, as another program might between check and rename.
class OccupyingRename : public NoReplaceRename {
 public:
  int move(int fromDirectory, const char* from, int toDirectory, const char* to) const override {
    if (!occupied_) {
      occupied_ = true;
      const int occupant = ::openat(toDirectory, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      EXPECT_GE(occupant, 0);
      EXPECT_EQ(::write(occupant, "occupant", 8), 8);
      ::close(occupant);
    }
    return NoReplaceRename::move(fromDirectory, from, toDirectory, to);
  }

 private:
  mutable bool occupied_ = false;
};

TEST_F(TrashExecutorTest, MovesNeverReplaceWhatAppearsAtTheLastMoment) {
  const std::string item = write("report.txt", "original");
  CleanupOutcome outcome;
  {
    const OccupyingRename occupying;
    NoReplaceRename::Override override(occupying);
    outcome = executor_.trashItems({item});
  }
  // The name taken in the Trash stays as it is; the item goes beside it.
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].resultingTrashURL, trashFile("report.txt.2").string());
  EXPECT_EQ(contentsOf(trashFile("report.txt")), "occupant");
  EXPECT_EQ(contentsOf(trashFile("report.txt.2")), "original");
  EXPECT_FALSE(isPresent(trashInfo("report.txt")));
  EXPECT_TRUE(isPresent(trashInfo("report.txt.2")));

  const OccupyingRename occupying;
  NoReplaceRename::Override override(occupying);
  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  ASSERT_EQ(restored.failures.size(), 1u);
  EXPECT_EQ(restored.failures[0].reason,
            "An item already exists at the original location — skipped to avoid overwriting.");
  EXPECT_EQ(contentsOf(item), "occupant");
  EXPECT_EQ(contentsOf(trashFile("report.txt.2")), "original");
  EXPECT_TRUE(isPresent(trashInfo("report.txt.2")));
}

TEST_F(TrashExecutorTest, RestoreRebuildsAMissingParentChain) {
  const std::string item = write("deep/er/file.txt", "nested");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  std::filesystem::remove_all(path("deep"));
  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 1);
  EXPECT_EQ(contentsOf(item), "nested");
}

// A shared folder's owner can swap the folder an item came from for a link
// to a protected place: the restore is refused and the item stays in the
// Trash; an ordinary folder on the way is still followed back.
TEST_F(TrashExecutorTest, RestoreNeverFollowsASwappedFolderIntoAProtectedPlace) {
  const std::string item = write("drop/authorized_keys", "someone's key");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  folder_.makeFolder("home/.ssh");
  std::filesystem::remove_all(path("drop"));
  std::filesystem::create_directory_symlink(folder_ / "home/.ssh", path("drop"));

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  ASSERT_EQ(restored.failures.size(), 1u);
  EXPECT_TRUE(restored.failures[0].wasBlockedByGuard);
  EXPECT_FALSE(isPresent(folder_ / "home/.ssh/authorized_keys"));
  EXPECT_EQ(contentsOf(trashFile("authorized_keys")), "someone's key");
  EXPECT_TRUE(isPresent(trashInfo("authorized_keys")));
}

// Moving an item from a Trash into a Trash would lose where it came from,
// and an info file moved away would orphan its item: both stay in place.
TEST_F(TrashExecutorTest, ItemsAlreadyInATrashAreLeftInPlace) {
  write("report.txt", "report");
  write("notes.txt", "notes");
  ASSERT_EQ(executor_.trashItems({path("report.txt"), path("notes.txt")}).succeededCount(), 2);

  const std::string reason = "The item is already in the Trash; it was left in place.";
  const CleanupOutcome outcome =
      executor_.trashItems({trashFile("report.txt").string(), trashInfo("notes.txt").string()});
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{{trashFile("report.txt").string(), reason, false},
                                         {trashInfo("notes.txt").string(), reason, false}}));
  EXPECT_EQ(countEntries(trash_ / "files"), 2u);
  EXPECT_EQ(FreedesktopTrash::recordedOriginalPath(trashFile("report.txt").string()), path("report.txt"));
  EXPECT_EQ(FreedesktopTrash::recordedOriginalPath(trashFile("notes.txt").string()), path("notes.txt"));
}

TEST(FreedesktopTrashTest, TellsWhatLiesInsideATrash) {
  const std::string home = "/home/u/.local/share/Trash";
  // A volume Trash lies at the top of a mounted volume; those of this table
  // are not made yet, and are judged by their names.
  const FakeMountTable mounts({"/", "/media/disk"});
  MountTable::Override override(mounts);
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"/home/u/.local/share/Trash/files/a.txt", true},
      {"/home/u/.local/share/Trash/info/a.txt.trashinfo", true},
      {"/home/u/.local/share/Trash/files/dir/deeper.txt", true},
      {"/media/disk/.Trash-1000/files/a.txt", true},
      {"/media/disk/.Trash/1000/info/a.txt.trashinfo", true},
      {"/home/u/.local/share/Trash/files", false},  // the folder itself: the guard's concern
      {"/home/u/work/files/a.txt", false},
      {"/media/disk/.Trash-abc/files/a.txt", false},
      {"/media/disk/Trash/1000/files/a.txt", false},
      {"/media/disk/photos/.Trash-1000/files/a.txt", false},  // not at the volume's top
      {"/home/u/work/.Trash/1000/info/a.txt.trashinfo", false},
      {"/home/u/.local/share/Trash/expunged/a.txt", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(FreedesktopTrash::liesInsideATrash(testCase.path, home), testCase.inside) << testCase.path;
  }
}

// An item whose path is too long to open in one go is not "gone": the
// failure says why it could not be reached.
TEST_F(TrashExecutorTest, AnItemBeyondThePathLengthLimitIsNotReportedAsGone) {
  const std::string component(250, 'd');
  std::string deep = folder_.makeFolder("home/work").string();
  int folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  for (int level = 0; level < 18; ++level) {  // about 4,500 bytes
    ASSERT_EQ(::mkdirat(folder, component.c_str(), 0755), 0);
    const int inner = ::openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    ASSERT_GE(inner, 0);
    folder = inner;
    deep += "/" + component;
  }
  const int file = ::openat(folder, "item.bin", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(folder);

  const CleanupOutcome outcome = executor_.trashItems({deep + "/item.bin"});
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_NE(outcome.failures[0].reason, "Item no longer exists on disk.");
  EXPECT_EQ(outcome.failures[0].reason, std::generic_category().message(ENAMETOOLONG));
}

// An item whose folder can still be opened, but whose own path reaches the
// system's limit, could be moved to the Trash and never restored from it:
// it stays, with the reason restore would give.
TEST_F(TrashExecutorTest, AnItemRestoreCouldNotBringBackStaysWhereItIs) {
  const std::string component(200, 'd');
  std::string deep = folder_.makeFolder("home/work").string();
  int folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  while (deep.size() + 1 + component.size() < PATH_MAX - 100) {
    ASSERT_EQ(::mkdirat(folder, component.c_str(), 0755), 0);
    const int inner = ::openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    ASSERT_GE(inner, 0);
    folder = inner;
    deep += "/" + component;
  }
  const std::string name(PATH_MAX - deep.size(), 'f');  // the path is PATH_MAX bytes and more
  ASSERT_LE(name.size(), static_cast<size_t>(NAME_MAX));
  const int file = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ::close(file);

  const std::string item = deep + "/" + name;
  const CleanupOutcome outcome = executor_.trashItems({item});
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {item,
                 "The item's path is longer than the system allows: it could not be restored from the Trash, so "
                 "it was left in place.",
                 false}}));
  struct stat info {};
  EXPECT_EQ(::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW), 0);
  ::close(folder);
  EXPECT_EQ(countEntries(trash_ / "info"), 0u);
}

TEST_F(TrashExecutorTest, RestoreReportsReceiptsItCannotUse) {
  const std::string item = write("emptied.txt");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  std::filesystem::remove(trashFile("emptied.txt"));
  const std::vector<TrashedItemRecord> receipts{{path("unknown.txt"), std::nullopt, 10}, outcome.trashedItems[0]};
  const RestoreOutcome restored = executor_.restoreItems(receipts);
  EXPECT_EQ(restored.restoredCount(), 0);
  ASSERT_EQ(restored.failures.size(), 2u);
  EXPECT_EQ(restored.failures[0],
            (CleanupFailure{path("unknown.txt"), "Trash path was not recorded for this item.", false}));
  EXPECT_EQ(restored.failures[1],
            (CleanupFailure{item, "Item is no longer in Trash (Trash may have been emptied).", false}));
  EXPECT_FALSE(isPresent(item));
  EXPECT_FALSE(isPresent(path("unknown.txt")));
}

TEST_F(TrashExecutorTest, RestoreMovesOnlyTheItemItsReceiptNames) {
  const std::string first = write("one/a.txt", "first");
  const CleanupOutcome old = executor_.trashItems({first});
  ASSERT_EQ(old.succeededCount(), 1);
  // The Trash is emptied elsewhere and another item takes the same name.
  std::filesystem::remove(trashFile("a.txt"));
  std::filesystem::remove(trashInfo("a.txt"));
  const std::string second = write("two/a.txt", "second");
  const CleanupOutcome now = executor_.trashItems({second});
  ASSERT_EQ(now.succeededCount(), 1);
  ASSERT_EQ(now.trashedItems[0].resultingTrashURL, old.trashedItems[0].resultingTrashURL);
  const std::string secondInfo = contentsOf(trashInfo("a.txt"));

  const std::string refusal = "The item in the Trash is no longer the one that was moved there.";
  RestoreOutcome restored = executor_.restoreItems(old.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures, (std::vector<CleanupFailure>{{first, refusal, false}}));
  EXPECT_FALSE(isPresent(path("one/a.txt")));
  EXPECT_EQ(contentsOf(trashFile("a.txt")), "second");
  EXPECT_EQ(contentsOf(trashInfo("a.txt")), secondInfo);

  // Without its info file nothing shows whose item it is.
  std::filesystem::remove(trashInfo("a.txt"));
  {
    ScopedEnvironment turkish("LANGUAGE", "tr");
    restored = executor_.restoreItems(now.trashedItems);
  }
  EXPECT_EQ(restored.failures,
            (std::vector<CleanupFailure>{{second, "Çöp Sepetindeki öğe artık oraya taşınmış olan öğe değil.", false}}));
  EXPECT_FALSE(isPresent(second));
  EXPECT_EQ(contentsOf(trashFile("a.txt")), "second");
}

class CrossDeviceRename : public NoReplaceRename {
 public:
  int move(int, const char*, int, const char*) const override {
    errno = EXDEV;
    return -1;
  }
};

TEST_F(TrashExecutorTest, ACrossDeviceMoveFailsAndNeverCopies) {
  const std::string item = write("volume/big.bin", "payload");
  // The item's folder stands for a volume of its own; every rename crosses.
  const FakeMountTable mounts({"/", path("volume")});
  MountTable::Override mountOverride(mounts);
  const CrossDeviceRename crossing;
  NoReplaceRename::Override renameOverride(crossing);

  const CleanupOutcome outcome = executor_.trashItems({item});
  EXPECT_EQ(outcome.succeededCount(), 0);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0],
            (CleanupFailure{item, "No Trash can be used on this item's volume; nothing was moved.", false}));
  EXPECT_EQ(contentsOf(item), "payload");
  EXPECT_EQ(countEntries(trash_ / "files"), 0u);
  EXPECT_EQ(countEntries(trash_ / "info"), 0u);
  const auto volumeTrash = folder_ / ("home/work/volume/.Trash-" + std::to_string(::getuid()));
  EXPECT_EQ(countEntries(volumeTrash / "files"), 0u);
  EXPECT_EQ(countEntries(volumeTrash / "info"), 0u);
}

TEST_F(TrashExecutorTest, AnItemOnAnotherVolumeGoesToThatVolumesTrash) {
  const auto volume = folder_.makeFolder("home/work/usb");
  MountedTmpfs tmpfs(volume, "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  const std::string uid = std::to_string(::getuid());

  const std::string first = write("usb/photo-1.jpg", "one");
  CleanupOutcome outcome = executor_.trashItems({first});
  ASSERT_EQ(outcome.succeededCount(), 1) << outcome.failures.front().reason;
  EXPECT_EQ(outcome.trashedItems[0].resultingTrashURL, (volume / (".Trash-" + uid) / "files/photo-1.jpg").string());
  EXPECT_TRUE(isPresent(volume / (".Trash-" + uid) / "info/photo-1.jpg.trashinfo"));
  EXPECT_EQ(countEntries(trash_ / "files"), 0u);

  // A shared ".Trash" is used only when it is a real folder with the sticky bit.
  ASSERT_EQ(::mkdir((volume / ".Trash").c_str(), 01777), 0);
  ASSERT_EQ(::chmod((volume / ".Trash").c_str(), 01777), 0);
  const std::string second = write("usb/photo-2.jpg", "two");
  outcome = executor_.trashItems({second});
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].resultingTrashURL, (volume / ".Trash" / uid / "files/photo-2.jpg").string());

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 1);
  EXPECT_EQ(contentsOf(second), "two");
  EXPECT_FALSE(isPresent(volume / ".Trash" / uid / "info/photo-2.jpg.trashinfo"));
}

// The mount table names real paths: the fake one is given the resolved forms.
TEST_F(TrashExecutorTest, AFolderWithAVolumeMountedInsideStaysInPlace) {
  write("proj/deep/usb/on-volume.txt", "volume");
  const std::string neighbour = write("proj-notes.txt");
  const std::string project = std::filesystem::canonical(path("proj")).string();
  const FakeMountTable mounts({"/", project + "/deep/usb"});
  MountTable::Override override(mounts);

  const CleanupOutcome outcome = executor_.trashItems({path("proj"), neighbour});
  const std::string reason = "Another volume is mounted inside this item; it was left in place.";
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{path("proj"), reason, false}}));
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].originalURL, neighbour);
  EXPECT_EQ(contentsOf(path("proj/deep/usb/on-volume.txt")), "volume");
  EXPECT_FALSE(isPresent(trashFile("proj")));
  EXPECT_FALSE(isPresent(trashInfo("proj")));

  // Seen through a link, the folder is judged by where it really lies.
  std::filesystem::create_symlink(path("proj"), path("alias"));
  const CleanupOutcome throughLink = executor_.trashItems({path("alias/deep")});
  EXPECT_EQ(throughLink.failures, (std::vector<CleanupFailure>{{path("alias/deep"), reason, false}}));
  EXPECT_TRUE(isPresent(path("proj/deep/usb/on-volume.txt")));

  // What lies on that volume itself may still go.
  const CleanupOutcome onVolume = executor_.trashItems({path("proj/deep/usb/on-volume.txt")});
  EXPECT_EQ(onVolume.succeededCount(), 1);
  EXPECT_TRUE(onVolume.failures.empty());
}

TEST_F(TrashExecutorTest, AFolderHoldingAMountedTmpfsStaysInPlace) {
  const auto volume = folder_.makeFolder("home/work/proj/usb");
  MountedTmpfs tmpfs(volume, "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  write("proj/usb/on-volume.txt", "volume");
  write("proj/own.txt", "own");

  const CleanupOutcome outcome = executor_.trashItems({path("proj")});
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_EQ(outcome.reclaimedBytes, 0);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].url, path("proj"));
  EXPECT_FALSE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(contentsOf(path("proj/usb/on-volume.txt")), "volume");
  EXPECT_EQ(contentsOf(path("proj/own.txt")), "own");
  struct stat folderInfo {};
  struct stat volumeInfo {};
  ASSERT_EQ(::stat(path("proj").c_str(), &folderInfo), 0);
  ASSERT_EQ(::stat(volume.c_str(), &volumeInfo), 0);
  EXPECT_NE(folderInfo.st_dev, volumeInfo.st_dev);  // still mounted where it was
  EXPECT_EQ(countEntries(trash_ / "files"), 0u);
  EXPECT_EQ(countEntries(trash_ / "info"), 0u);
}

// Both items are checked before either moves; the first move carries the
// second item away inside its folder.
// A plain bind mount does not show the volumes mounted inside the folder it
// binds, yet moving a folder through it carries them along: the folder is
// judged by where the mount points lie in the file system.
TEST_F(TrashExecutorTest, AFolderReachedThroughABindMountThatHidesAVolumeStaysInPlace) {
  const auto volume = folder_.makeFolder("data/proj/usb");
  MountedTmpfs tmpfs(volume, "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  folder_.writeFile("data/proj/usb/precious.txt", "precious");
  MountedBind bind(folder_ / "data", folder_.makeFolder("home/work/bind"));
  ASSERT_TRUE(bind.mounted()) << bind.error();
  ASSERT_FALSE(isPresent(path("bind/proj/usb/precious.txt")));  // hidden behind the bind

  const CleanupOutcome outcome = executor_.trashItems({path("bind/proj")});
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {path("bind/proj"), "Another volume is mounted inside this item; it was left in place.", false}}));
  EXPECT_EQ(contentsOf(folder_ / "data/proj/usb/precious.txt"), "precious");
  EXPECT_TRUE(isPresent(path("bind/proj")));
}

// Every item asked for has an outcome of its own. An item inside a folder
// that stays (refused by the guard, or holding another volume) is judged on
// its own and moved when allowed; one inside a folder that went is reported
// as gone with that folder, never as missing and never left out.
struct NestedOutcomeCase {
  std::string name;
  std::vector<std::string> files;      // below the home folder
  std::vector<std::string> requested;  // relative to the home folder
  std::vector<std::string> mountedIn;  // folders another volume is mounted on
  std::vector<std::string> moved;      // the receipts, in order
  std::vector<std::string> stayed;     // the failures, in order
  std::vector<std::pair<std::string, std::string>> withFolder;  // item, the folder it went with
  std::vector<std::pair<int, int>> progress;

  friend void PrintTo(const NestedOutcomeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class TrashNestedOutcomeTest : public TrashExecutorTest, public ::testing::WithParamInterface<NestedOutcomeCase> {
 protected:
  std::string inHome(const std::string& relative) const { return home_ + "/" + relative; }
};

TEST_P(TrashNestedOutcomeTest, EveryItemAskedForHasItsOwnOutcome) {
  const NestedOutcomeCase& testCase = GetParam();
  for (const std::string& file : testCase.files) {
    folder_.writeFile("home/" + file, "data");
  }
  std::vector<std::string> mountPoints{"/"};
  for (const std::string& mounted : testCase.mountedIn) {
    mountPoints.push_back(std::filesystem::canonical(inHome(mounted)).string());
  }
  const FakeMountTable mounts(mountPoints);
  MountTable::Override override(mounts);
  std::vector<std::string> requested;
  for (const std::string& item : testCase.requested) {
    requested.push_back(inHome(item));
  }
  std::vector<std::pair<int, int>> progress;
  const CleanupOutcome outcome = executor_.trashItems(
      requested, {}, [&](int position, int total, const std::string&) { progress.emplace_back(position, total); });

  std::vector<std::string> moved;
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    moved.push_back(receipt.originalURL.substr(home_.size() + 1));
    EXPECT_TRUE(isPresent(*receipt.resultingTrashURL)) << receipt.originalURL;
  }
  std::vector<std::string> stayed;
  for (const CleanupFailure& failure : outcome.failures) {
    stayed.push_back(failure.url.substr(home_.size() + 1));
    EXPECT_TRUE(isPresent(failure.url) || failure.reason == "Item no longer exists on disk." ||
                failure.reason == "The item's real location cannot be determined.")
        << failure.url;
  }
  std::vector<std::pair<std::string, std::string>> withFolder;
  for (const RemovedWithFolder& item : outcome.removedWithFolder) {
    withFolder.emplace_back(item.url.substr(home_.size() + 1), item.folderURL.substr(home_.size() + 1));
    EXPECT_FALSE(isPresent(item.url)) << item.url;
  }
  EXPECT_EQ(moved, testCase.moved);
  EXPECT_EQ(stayed, testCase.stayed);
  EXPECT_EQ(withFolder, testCase.withFolder);
  EXPECT_EQ(progress, testCase.progress);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TrashNestedOutcomeTest,
    ::testing::Values(
        NestedOutcomeCase{"InsideARefusedCacheFolder", {".cache/x/y"}, {".cache/x/y", ".cache"}, {}, {".cache/x/y"},
                          {".cache"}, {}, {{1, 1}, {2, 2}}},
        NestedOutcomeCase{"BesideARefusedUserFolder", {"Documents/f.txt", "Documents/g.txt"},
                          {"Documents/f.txt", "Documents"}, {}, {"Documents/f.txt"}, {"Documents"}, {},
                          {{1, 1}, {2, 2}}},
        NestedOutcomeCase{"InsideAFolderHoldingAVolume", {"work/proj/usb/on-volume.txt", "work/proj/notes.txt"},
                          {"work/proj", "work/proj/notes.txt"}, {"work/proj/usb"}, {"work/proj/notes.txt"},
                          {"work/proj"}, {}, {{1, 1}, {2, 2}}},
        NestedOutcomeCase{"InsideAMovedFolder", {"work/p/a.txt", "work/p/sub/b.txt", "work/q.txt"},
                          {"work/p/sub/b.txt", "work/p", "work/q.txt", "work/p/a.txt", "work/p/"}, {},
                          {"work/p", "work/q.txt"}, {}, {{"work/p/sub/b.txt", "work/p"}, {"work/p/a.txt", "work/p"}},
                          {{1, 2}, {2, 2}}},
        NestedOutcomeCase{"NeverThereInsideAMovedFolder", {"work/p/a.txt"}, {"work/p", "work/p/ghost.txt"}, {},
                          {"work/p"}, {"work/p/ghost.txt"}, {}, {{1, 1}, {2, 2}}},
        // ".." after a file reaches nothing: no spelling of the folder.
        NestedOutcomeCase{"ThroughAFileNamesNothing", {"work/p/f"}, {"work/p", "work/p/f/../../p"}, {}, {"work/p"},
                          {"work/p/f/../../p"}, {}, {{1, 1}, {2, 2}}},
        NestedOutcomeCase{"InsideAFolderMovedInsideARefusedOne", {".cache/x/y/z"},
                          {".cache", ".cache/x/y/z", ".cache/x"}, {}, {".cache/x"}, {".cache"},
                          {{".cache/x/y/z", ".cache/x"}}, {{1, 1}, {2, 2}}}),
    [](const ::testing::TestParamInfo<NestedOutcomeCase>& info) { return info.param.name; });

// Items are compared by where they really lie: a file named through a link
// into a folder of the same batch, or a folder named through a link (a path
// longer than the real one) and a file inside it, are one item, moved once
// and counted once.
TEST_F(TrashExecutorTest, ItemsReachedThroughLinksCollapseIntoTheFolderThatHoldsThem) {
  const struct {
    const char* name;
    std::vector<std::string> items;
    std::string kept;
  } cases[] = {
      {"file through a link", {"dir", "link/f.bin"}, "dir"},
      {"folder through a longer link", {"a-rather-long-link-name-to-dir/sub", "dir/sub/s.bin"},
       "a-rather-long-link-name-to-dir/sub"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::filesystem::remove_all(folder_ / "home");
    write("dir/f.bin", std::string(100'000, 'f'));
    write("dir/g.bin", std::string(100'000, 'g'));
    write("dir/sub/s.bin", std::string(100'000, 's'));
    std::filesystem::create_symlink("dir", path("link"));
    std::filesystem::create_symlink("dir", path("a-rather-long-link-name-to-dir"));
    std::vector<std::string> items;
    for (const std::string& item : testCase.items) {
      items.push_back(path(item));
    }

    const CleanupOutcome outcome = executor_.trashItems(items);
    ASSERT_EQ(outcome.succeededCount(), 1);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.trashedItems[0].originalURL, path(testCase.kept));
    EXPECT_EQ(outcome.reclaimedBytes, outcome.trashedItems[0].reclaimedBytes);
    EXPECT_LT(outcome.reclaimedBytes, 400'000);  // no file counted twice
    EXPECT_EQ(countEntries(trash_ / "files"), 1u);
    EXPECT_EQ(countEntries(trash_ / "info"), 1u);
  }
}

// ".." after a link is taken from where the link leads, as the kernel takes
// it: the item moved is the one the path really names, never its textual
// namesake beside the link.
TEST_F(TrashExecutorTest, DotDotAfterALinkNamesWhatTheKernelReaches) {
  const std::string meant = write("d/victim", "the kernel's item");
  const std::string namesake = write("victim", "never named");
  folder_.makeFolder("home/work/d/sub");
  std::filesystem::create_directory_symlink(path("d/sub"), path("l"));

  const CleanupOutcome outcome = executor_.trashItems({path("l/../victim")});
  ASSERT_EQ(outcome.succeededCount(), 1) << outcome.failures.front().reason;
  EXPECT_EQ(outcome.trashedItems[0].originalURL, std::filesystem::canonical(path("d")).string() + "/victim");
  EXPECT_EQ(contentsOf(trashFile("victim")), "the kernel's item");
  EXPECT_FALSE(isPresent(meant));
  EXPECT_EQ(contentsOf(namesake), "never named");

  // A ".." whose folder cannot be reached names nothing that can be moved.
  const CleanupOutcome missing = executor_.trashItems({path("nowhere/../victim")});
  EXPECT_EQ(missing.succeededCount(), 0);
  ASSERT_EQ(missing.failures.size(), 1u);
  EXPECT_TRUE(missing.failures[0].wasBlockedByGuard);
  EXPECT_EQ(contentsOf(namesake), "never named");
}

// When the home Trash cannot be used, an item on the home's own volume stays
// where it is: no Trash is made at the top of that volume instead.
TEST_F(TrashExecutorTest, AnItemOnTheHomesVolumeGoesToTheHomeTrashOrStays) {
  const std::string item = write("volume/report.txt", "report");
  std::filesystem::create_directories(trash_);
  std::filesystem::create_directory_symlink(folder_.makeFolder("elsewhere"), trash_ / "files");
  const FakeMountTable mounts({"/", std::filesystem::canonical(path("volume")).string()});
  MountTable::Override override(mounts);

  const CleanupOutcome outcome = executor_.trashItems({item});
  EXPECT_EQ(outcome.succeededCount(), 0);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_FALSE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(contentsOf(item), "report");
  EXPECT_FALSE(isPresent(path("volume/.Trash-" + std::to_string(::getuid()))));
  EXPECT_FALSE(isPresent(path("volume/.Trash")));
  EXPECT_EQ(countEntries(folder_ / "elsewhere"), 0u);
}

// An item is restored only into the very folder it was moved from. A folder
// on the way swapped for a link leads nowhere, wherever the link points, and
// no folder is made through such a link.
TEST_F(TrashExecutorTest, RestoreGoesBackOnlyIntoTheFolderTheItemLeft) {
  const std::string item = write("shared/dir/.bash_login", "echo hello");
  const std::string deep = write("shared/a/b/c/notes.txt", "notes");
  const CleanupOutcome outcome = executor_.trashItems({item, deep});
  ASSERT_EQ(outcome.succeededCount(), 2);

  const auto elsewhere = folder_.makeFolder("elsewhere");
  std::filesystem::remove_all(path("shared/dir"));
  std::filesystem::create_directory_symlink(elsewhere, path("shared/dir"));
  std::filesystem::remove_all(path("shared/a"));
  std::filesystem::create_directory_symlink(elsewhere, path("shared/a"));

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  const std::string reason =
      "The original folder is no longer the folder the item was moved from; it was left in the Trash.";
  EXPECT_EQ(restored.failures, (std::vector<CleanupFailure>{{item, reason, true}, {deep, reason, true}}));
  EXPECT_EQ(countEntries(elsewhere), 0u) << "nothing restored or created through the links";
  EXPECT_EQ(contentsOf(trashFile(".bash_login")), "echo hello");
  EXPECT_TRUE(isPresent(trashInfo("notes.txt")));
}

// The receipts are the user's file: a receipt may name a Trash entry that
// was never moved by this executor. Its destination is judged by the guard,
// and an item outside every Trash is never taken.
TEST_F(TrashExecutorTest, RestoreJudgesEveryDestinationAndTakesOnlyFromATrash) {
  const auto plant = [&](const std::filesystem::path& trashRoot, const std::string& name,
                         const std::string& original) {
    folder_.writeFile(std::filesystem::relative(trashRoot / "files" / name, folder_.path()).string(), "planted");
    folder_.writeFile(std::filesystem::relative(trashRoot / "info" / (name + ".trashinfo"), folder_.path()).string(),
                      "[Trash Info]\nPath=" + FreedesktopTrash::percentEncodedPath(original) +
                          "\nDeletionDate=2026-01-01T00:00:00\n");
    return TrashedItemRecord{original, (trashRoot / "files" / name).string(), 7};
  };
  folder_.makeFolder("home/.ssh");
  const std::string keys = home_ + "/.ssh/authorized_keys2";
  const std::string outside = path("outside.txt");
  const std::vector<TrashedItemRecord> receipts{plant(trash_, "authorized_keys2", keys),
                                                plant(folder_ / "home/work/fake", "outside.txt", outside)};

  const RestoreOutcome restored = executor_.restoreItems(receipts);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures,
            (std::vector<CleanupFailure>{
                {keys, "Sensitive credential/keychain directory is permanently protected.", true},
                {outside, "The receipt names no item inside a Trash; nothing was moved.", false}}));
  EXPECT_FALSE(isPresent(keys));
  EXPECT_FALSE(isPresent(outside));
  EXPECT_EQ(contentsOf(path("fake/files/outside.txt")), "planted");
}

// An entry added to the list while a run goes on counts up to each item's
// move: here after the item was judged, while its batch was still being
// prepared.
TEST_F(TrashExecutorTest, AnEntryAddedDuringTheRunKeepsAnItemNotMovedYet) {
  const std::string first = write("a1.txt");
  const std::string second = write("b2.txt");
  const std::string third = write("c3.txt");
  const std::string listFile = (folder_ / "ignore-list.json").string();
  const IgnoreListStore list{std::filesystem::path(listFile)};
  ASSERT_TRUE(list.add(path("unrelated")).saved());
  SafeTrashExecutor executor = executor_;
  executor.ignoreListFile = listFile;

  const CleanupOutcome outcome =
      executor.trashItems({first, second, third}, {}, [&](int position, int, const std::string&) {
        if (position == 3) {
          ASSERT_TRUE(list.add(second).saved());
        }
      });
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {second, "This item is on the ignore list; it was left in place.", false}}));
  EXPECT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(contentsOf(second), "data");
  EXPECT_FALSE(isPresent(first));
  EXPECT_FALSE(isPresent(third));
  EXPECT_EQ(countEntries(trash_ / "info"), 2u);
}

// Adds an entry to the ignore list at the first move, as the user might
// while a batch is being moved.
class ListingRename : public NoReplaceRename {
 public:
  ListingRename(const IgnoreListStore& list, std::string entry) : list_(list), entry_(std::move(entry)) {}
  int move(int fromDirectory, const char* from, int toDirectory, const char* to) const override {
    if (!added_) {
      added_ = true;
      EXPECT_TRUE(list_.add(entry_).saved());
    }
    return NoReplaceRename::move(fromDirectory, from, toDirectory, to);
  }

 private:
  const IgnoreListStore& list_;
  std::string entry_;
  mutable bool added_ = false;
};

// The list is looked at again right before each move: an entry added while
// a batch is being moved, after every item of it was judged, keeps the
// items not moved yet, and leaves no info file of theirs behind.
TEST_F(TrashExecutorTest, AnEntryAddedWhileTheBatchIsMovedKeepsTheItemsNotMovedYet) {
  const std::string first = write("a1.txt");
  const std::string second = write("b2.txt");
  const std::string third = write("kept/c3.txt");
  const std::string listFile = (folder_ / "ignore-list.json").string();
  const IgnoreListStore list{std::filesystem::path(listFile)};
  ASSERT_TRUE(list.add(path("unrelated")).saved());
  SafeTrashExecutor executor = executor_;
  executor.ignoreListFile = listFile;
  const ListingRename listing(list, path("kept"));
  NoReplaceRename::Override override(listing);

  const CleanupOutcome outcome = executor.trashItems({first, second, third});
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {third, "This item is on the ignore list; it was left in place.", false}}));
  EXPECT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(contentsOf(third), "data");
  EXPECT_EQ(entryNames(trash_ / "info"), (std::vector<std::string>{"a1.txt.trashinfo", "b2.txt.trashinfo"}));
}

// A folder is opened once per run, by the first of its items: swapped for a
// link to a protected folder while the run goes on, it is never entered
// through the link; its items not judged yet are taken from the folder
// opened, wherever it lies now, and their receipts name that place (those
// already judged stay: they no longer lie where they were judged).
TEST_F(TrashExecutorTest, AFolderSwappedForALinkBetweenItsItemsIsNeverEnteredThroughTheLink) {
  const std::string key = folder_.writeFile("home/.ssh/b2.txt", "private key").string();
  const std::string first = write("shared/a1.txt", "first");
  const std::string second = write("shared/b2.txt", "decoy");
  const FolderSwappingMountTable swapping(path("shared"), home_ + "/.ssh");
  bool armed = false;
  // The swap comes with the first look at the mount table after the
  // first item has been judged.
  const CleanupOutcome outcome =
      executor_.trashItems({first, second}, {}, [&](int position, int, const std::string&) {
        if (position == 2 && !armed) {
          armed = true;
          ASSERT_TRUE(swapping.mountPoints() != nullptr);
        }
      });
  ASSERT_TRUE(swapping.swapped());
  EXPECT_EQ(contentsOf(key), "private key");
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{{first,
                                          "Its folder was moved or renamed during the cleanup (the item now lies at " +
                                              path("shared.moved/a1.txt") + "); it was left in place.",
                                          false}}));
  ASSERT_EQ(outcome.succeededCount(), 1);
  // The receipt leads where the item lay, as its info file does.
  EXPECT_EQ(outcome.trashedItems[0].originalURL, path("shared.moved/b2.txt"));
  EXPECT_EQ(contentsOf(trashFile("b2.txt")), "decoy");
  EXPECT_EQ(FreedesktopTrash::recordedOriginalPath(trashFile("b2.txt").string()), path("shared.moved/b2.txt"));
  EXPECT_EQ(contentsOf(swapping.movedFolder() / "a1.txt"), "first");
}

// The ignore list holds on the road itself, not only where the workspace
// screens what it offers: an ignored item, or one reached through a link to
// an ignored folder, stays.
TEST_F(TrashExecutorTest, IgnoredItemsAreRefusedHere) {
  const std::string ignored = write("keep/important.txt", "keep me");
  write("keep/second.txt");
  const std::string other = write("other.txt");
  std::filesystem::create_directory_symlink(path("keep"), path("alias"));
  const std::string listFile = (folder_ / "ignore-list.json").string();
  ASSERT_TRUE(IgnoreListStore(std::filesystem::path(listFile)).add(path("keep")).saved());
  SafeTrashExecutor executor = executor_;
  executor.ignoreListFile = listFile;

  const CleanupOutcome outcome = executor.trashItems({ignored, path("alias/second.txt"), other});
  const std::string reason = "This item is on the ignore list; it was left in place.";
  // Items are taken shortest path first.
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{path("alias/second.txt"), reason, false},
                                                           {ignored, reason, false}}));
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].originalURL, other);
  EXPECT_EQ(contentsOf(ignored), "keep me");
}

// One damaged entry (a label with a byte that is not UTF-8, written by hand
// or by another program) costs that entry, not the list: the item another
// entry names stays where it is.
TEST_F(TrashExecutorTest, AnotherEntrysDamageLeavesTheListInForce) {
  const std::string kept = write("keep/important.txt", "keep me");
  const std::string other = write("other.txt");
  const std::filesystem::path listFile = folder_ / "ignore-list.json";
  ASSERT_FALSE(vorn::writeFileAtomically(
      listFile, "[{\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"x\", \"label\": \"caf\xE9\", \"path\": \"" +
                    path("elsewhere") + "\"},\n {\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"k\", \"label\": "
                    "\"keep\", \"path\": \"" + path("keep") + "\"}]"));
  SafeTrashExecutor executor = executor_;
  executor.ignoreListFile = listFile.string();

  const CleanupOutcome outcome = executor.trashItems({kept, other});
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {kept, "This item is on the ignore list; it was left in place.", false}}));
  EXPECT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(contentsOf(kept), "keep me");
}

// An entry protects what it names however the file spells it (by hand, or
// by another program), on this road as on every other that tests the list.
struct TrashIgnoreSpellingCase {
  std::string name;
  std::string entry;  // as written in the file, below the work folder
  std::string item;   // the file asked for, below the work folder

  friend void PrintTo(const TrashIgnoreSpellingCase& test, std::ostream* stream) { *stream << test.name; }
};

class TrashIgnoreSpellingTest : public TrashExecutorTest,
                                public ::testing::WithParamInterface<TrashIgnoreSpellingCase> {};

TEST_P(TrashIgnoreSpellingTest, AnEntryProtectsWhatItNames) {
  const std::string kept = write("project/keep/notes.txt", "keep me");
  std::filesystem::create_directory_symlink(path("project"), path("door"));
  std::filesystem::create_directory_symlink(path("project/keep"), path("keeplink"));
  const std::filesystem::path listFile = folder_ / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {path(GetParam().entry)});
  SafeTrashExecutor executor = executor_;
  executor.ignoreListFile = listFile.string();

  const std::string item = path(GetParam().item);
  const CleanupOutcome outcome = executor.trashItems({item});
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {item, "This item is on the ignore list; it was left in place.", false}}));
  EXPECT_EQ(contentsOf(kept), "keep me");
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, TrashIgnoreSpellingTest,
    ::testing::Values(TrashIgnoreSpellingCase{"TrailingSlash", "project/keep/", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"DoubledSlash", "project//keep", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"DotComponent", "./project/keep", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"DotDotComponent", "project/missing/../keep", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"ThroughALinkedFolder", "door/keep", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"ALinkToTheKeptFolder", "keeplink", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"DotDotAfterALink", "keeplink/../keep", "project/keep/notes.txt"},
                      TrashIgnoreSpellingCase{"AskedThroughALinkedFolder", "project/keep", "door/keep/notes.txt"}),
    [](const ::testing::TestParamInfo<TrashIgnoreSpellingCase>& info) { return info.param.name; });

// Moving one name of a file with several frees nothing: its bytes count
// only with its last name outside a Trash, whichever run moves it.
TEST_F(TrashExecutorTest, AHardLinkedFileCountsOnlyWithItsLastName) {
  const std::string first = write("first.bin", std::string(20'000, 'x'));
  ASSERT_EQ(::link(first.c_str(), path("second.bin").c_str()), 0);
  ASSERT_EQ(::link(first.c_str(), path("third.bin").c_str()), 0);

  CleanupOutcome outcome = executor_.trashItems({first});
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.reclaimedBytes, 0);

  outcome = executor_.trashItems({path("second.bin"), path("third.bin")});
  ASSERT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(outcome.trashedItems[0].reclaimedBytes, 0);
  EXPECT_GE(outcome.trashedItems[1].reclaimedBytes, 20'000) << "the first name already lies in the Trash";
  EXPECT_EQ(outcome.reclaimedBytes, outcome.trashedItems[1].reclaimedBytes);

  const std::string pair = write("pair.bin", std::string(20'000, 'y'));
  ASSERT_EQ(::link(pair.c_str(), path("pair-2.bin").c_str()), 0);
  outcome = executor_.trashItems({pair, path("pair-2.bin")});
  ASSERT_EQ(outcome.succeededCount(), 2);
  EXPECT_EQ(outcome.trashedItems[0].reclaimedBytes, 0);
  EXPECT_GE(outcome.trashedItems[1].reclaimedBytes, 20'000);
  EXPECT_EQ(outcome.reclaimedBytes, outcome.trashedItems[1].reclaimedBytes);
}

// The two names of one file trashed in two runs: the second run moves the
// last name outside a Trash and counts the file, named itself or inside a
// folder; a name that stays outside keeps it from counting.
TEST_F(TrashExecutorTest, AHardLinkedFileCountsWithTheRunThatMovesItsLastNameOutsideATrash) {
  const auto allocated = [](const std::string& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return static_cast<int64_t>(info.st_blocks) * 512;
  };
  const std::string one = write("one.bin", std::string(50'000, 'a'));
  ASSERT_EQ(::link(one.c_str(), path("two.bin").c_str()), 0);
  const int64_t bytes = allocated(one);
  ASSERT_GT(bytes, 0);
  EXPECT_EQ(executor_.trashItems({one}).reclaimedBytes, 0);
  EXPECT_EQ(executor_.trashItems({path("two.bin")}).reclaimedBytes, bytes);

  const std::string linked = write("dir/linked.bin", std::string(50'000, 'b'));
  ASSERT_EQ(::link(linked.c_str(), path("outside.bin").c_str()), 0);
  ASSERT_EQ(::link(linked.c_str(), path("last.bin").c_str()), 0);
  const int64_t linkedBytes = allocated(linked);
  EXPECT_EQ(executor_.trashItems({path("outside.bin")}).reclaimedBytes, 0);
  const int64_t dirBlocks = sorvik::testing::folderBlocksOf(path("dir"));
  EXPECT_EQ(executor_.trashItems({path("dir")}).reclaimedBytes, dirBlocks) << "a name of it is still outside";
  EXPECT_EQ(executor_.trashItems({path("last.bin")}).reclaimedBytes, linkedBytes);
}

// A volume Trash may record paths from the volume's top (as other Trash
// tools write them); they are taken from there, and never out of it.
TEST(FreedesktopTrashTest, RelativePathsOfAVolumeTrashAreTakenFromItsTop) {
  TemporaryFolder folder;
  const auto info = [&](const std::string& trashRoot, const std::string& name, const std::string& path) {
    folder.writeFile(trashRoot + "/files/" + name, "x");
    folder.writeFile(trashRoot + "/info/" + name + ".trashinfo",
                     "[Trash Info]\nPath=" + path + "\nDeletionDate=2026-01-01T00:00:00\n");
    return FreedesktopTrash::recordedOriginalPath((folder / trashRoot / "files" / name).string());
  };
  const std::string top = folder.path().string() + "/disk";
  EXPECT_EQ(info("disk/.Trash-1000", "a.jpg", "photos/a%20b.jpg"), top + "/photos/a b.jpg");
  EXPECT_EQ(info("disk/.Trash/1000", "b.jpg", "b.jpg"), top + "/b.jpg");
  EXPECT_EQ(info("disk/.Trash-1000", "c.jpg", "/media/disk/c.jpg"), "/media/disk/c.jpg");
  EXPECT_EQ(info("disk/.Trash-1000", "d.jpg", "photos/../../etc/passwd"), std::nullopt);
  EXPECT_EQ(info("home/.local/share/Trash", "e.jpg", "relative/e.jpg"), std::nullopt);
}

// Shortening an over-long name never cuts it down to nothing (a hidden
// ".2"), also when none of it is UTF-8 text.
TEST_F(TrashExecutorTest, AnOverLongNameOfContinuationBytesKeepsAVisibleName) {
  const std::string name(255, '\x80');
  const std::string item = write(name, "odd bytes");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1) << outcome.failures.front().reason;
  const std::string trashName = std::filesystem::path(*outcome.trashedItems[0].resultingTrashURL).filename();
  EXPECT_GT(trashName.size(), 200u);
  EXPECT_EQ(name.rfind(trashName, 0), 0u);
  EXPECT_EQ(executor_.restoreItems(outcome.trashedItems).restoredCount(), 1);
  EXPECT_EQ(contentsOf(item), "odd bytes");
}

// Which of the requested items are moved, and in which order their receipts
// come: an item inside (or equal to) another requested item is left to it.
struct CollapseCase {
  std::string name;
  std::vector<std::string> files;      // made below the work folder
  std::vector<std::string> requested;  // relative to the work folder
  std::vector<std::string> moved;      // the receipts, in order
};

class TrashCollapseTest : public TrashExecutorTest, public ::testing::WithParamInterface<CollapseCase> {};

TEST_P(TrashCollapseTest, MovesOnlyTheOutermostItemsInTheirOrder) {
  for (const std::string& file : GetParam().files) {
    write(file);
  }
  std::vector<std::string> requested;
  for (const std::string& item : GetParam().requested) {
    requested.push_back(path(item));
  }
  int reportedTotal = 0;
  const CleanupOutcome outcome =
      executor_.trashItems(requested, {}, [&](int, int total, const std::string&) { reportedTotal = total; });

  EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().url << ": " << outcome.failures.front().reason;
  std::vector<std::string> moved;
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    moved.push_back(receipt.originalURL);
  }
  std::vector<std::string> expected;
  for (const std::string& item : GetParam().moved) {
    expected.push_back(path(item));
  }
  EXPECT_EQ(moved, expected);
  EXPECT_EQ(reportedTotal, static_cast<int>(expected.size()));
  EXPECT_EQ(countEntries(trash_ / "info"), expected.size());
  EXPECT_EQ(countEntries(trash_ / "files"), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TrashCollapseTest,
    ::testing::Values(
        CollapseCase{"AFolderTakesWhatLiesInsideIt", {"a/b/c", "a/b/d/e"}, {"a/b/c", "a/b", "a/b/d/e"}, {"a/b"}},
        CollapseCase{"ANameThatOnlyBeginsTheSameIsAnotherItem", {"a/b/c", "a/bc", "a/b-c"},
                     {"a/bc", "a/b/c", "a/b", "a/b-c"}, {"a/b", "a/bc", "a/b-c"}},
        CollapseCase{"RepeatsAndOtherSpellingsAreOneItem", {"a/b/c/d"}, {"a/b", "a/./b", "a/b/", "a/b/c/../../b"},
                     {"a/b"}},
        CollapseCase{"AnOuterFolderNamedLastStillWins", {"a/b/c/d", "a/x"}, {"a/b/c/d", "a/b/c", "a/x", "a"}, {"a"}},
        CollapseCase{"ShorterFirstOtherwiseAsRequested", {"f2", "f1", "f3", "long/f"},
                     {"long/f", "f2", "f1", "f3"}, {"f2", "f1", "f3", "long/f"}}),
    [](const ::testing::TestParamInfo<CollapseCase>& info) { return info.param.name; });

// Lowers one limit of this process until destroyed. A write beyond the
// largest file size fails with EFBIG instead of raising SIGXFSZ.
class ResourceLimit {
 public:
  ResourceLimit(int resource, rlim_t value) : resource_(resource) {
    ::getrlimit(resource_, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous_;
    lowered.rlim_cur = value;
    ::setrlimit(resource_, &lowered);
  }
  ResourceLimit(const ResourceLimit&) = delete;
  ResourceLimit& operator=(const ResourceLimit&) = delete;
  ~ResourceLimit() {
    ::setrlimit(resource_, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  int resource_;
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(TrashExecutorTest, AnInfoFileThatCannotBeWrittenKeepsOnlyItsItemInPlace) {
  // The info file of the item with the long name outgrows the limit; every
  // other info file fits. Under a limit of 64 open files a batch holds 16
  // items: that item sits in the middle of the seventeenth, and no batch
  // may run out of descriptors.
  std::vector<std::string> items;
  for (int index = 0; index < 300; ++index) {
    items.push_back(write("batch/file-" + std::to_string(index), "contents " + std::to_string(index)));
  }
  const size_t failing = 270;
  ::unlink(items[failing].c_str());
  items[failing] = write("batch/" + std::string(200, 'l'), "kept");
  const vorn::Date now = std::chrono::system_clock::now();
  const size_t shortInfo = FreedesktopTrash::trashInfoText(items[0], now).size();
  const size_t longInfo = FreedesktopTrash::trashInfoText(items[failing], now).size();
  ASSERT_LT(shortInfo + 20, longInfo);
  CleanupOutcome outcome;
  {
    const ResourceLimit fileSize(RLIMIT_FSIZE, (shortInfo + longInfo) / 2);
    const ResourceLimit openFiles(RLIMIT_NOFILE, 64);
    outcome = executor_.trashItems(items);
  }

  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].url, items[failing]);
  EXPECT_FALSE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(outcome.failures[0].reason, std::generic_category().message(EFBIG));
  EXPECT_EQ(contentsOf(items[failing]), "kept");
  ASSERT_EQ(outcome.trashedItems.size(), 299u);
  for (const TrashedItemRecord& receipt : outcome.trashedItems) {
    EXPECT_NE(receipt.originalURL, items[failing]);
    EXPECT_FALSE(isPresent(receipt.originalURL));
    const std::string name = std::filesystem::path(*receipt.resultingTrashURL).filename().string();
    EXPECT_EQ(contentsOf(*receipt.resultingTrashURL), "contents " + name.substr(5));
    EXPECT_EQ(FreedesktopTrash::recordedOriginalPath(*receipt.resultingTrashURL), receipt.originalURL);
  }
  // No info file is left behind for the item that stayed.
  EXPECT_EQ(countEntries(trash_ / "info"), 299u);
  EXPECT_EQ(countEntries(trash_ / "files"), 299u);
}

// Only the home Trash and this user's Trash folders at the top of a mounted
// volume are Trashes: a receipt naming an item in a folder merely named like
// one (a decoy anyone can make) moves nothing out of it.
TEST_F(TrashExecutorTest, RestoreTakesOnlyFromTheTrashesOfMountedVolumes) {
  const std::string uid = std::to_string(::getuid());
  const std::string otherUid = std::to_string(::getuid() + 1);
  const std::string work = std::filesystem::canonical(folder_.makeFolder("home/work")).string();
  const std::string volume = work + "/volume";
  const std::string plainVolume = work + "/plain-volume";
  for (const std::string& shared : {volume + "/.Trash", work + "/decoy/.Trash"}) {
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  }
  std::filesystem::create_directories(plainVolume + "/.Trash");
  ASSERT_EQ(::chmod((plainVolume + "/.Trash").c_str(), 0777), 0);  // no sticky bit: anyone may empty it
  const FakeMountTable mounts({"/", volume, plainVolume});
  MountTable::Override override(mounts);

  const struct {
    const char* name;
    std::string trashRoot;
    bool isTrash;
  } cases[] = {
      {"volume-own", volume + "/.Trash-" + uid, true},
      {"volume-shared", volume + "/.Trash/" + uid, true},
      {"decoy-own", work + "/decoy/.Trash-" + uid, false},
      {"decoy-shared", work + "/decoy/.Trash/" + uid, false},
      {"another-users", volume + "/.Trash-" + otherUid, false},
      {"shared-without-sticky-bit", plainVolume + "/.Trash/" + uid, false},
      {"own-name-another-owner", plainVolume + "/.Trash-" + uid, false},
      {"home-trash-another-owner", trash_.string(), false},
  };
  std::vector<TrashedItemRecord> receipts;
  for (const auto& testCase : cases) {
    receipts.push_back(plant(testCase.trashRoot, testCase.name, work + "/" + testCase.name + ".txt"));
  }
  // A Trash folder is its user's own: one that another user owns (made for
  // this one, or taken over) is none of this user's Trashes.
  for (const std::string& root : {plainVolume + "/.Trash-" + uid, trash_.string()}) {
    ASSERT_EQ(::chown(root.c_str(), ::getuid() + 1, ::getgid()), 0) << root;
  }
  const RestoreOutcome restored = executor_.restoreItems(receipts);

  std::vector<CleanupFailure> expectedFailures;
  std::vector<TrashedItemRecord> expectedRestored;
  for (size_t index = 0; index < std::size(cases); ++index) {
    SCOPED_TRACE(cases[index].name);
    const std::string original = receipts[index].originalURL;
    if (cases[index].isTrash) {
      expectedRestored.push_back(receipts[index]);
      EXPECT_EQ(contentsOf(original), "planted");
    } else {
      expectedFailures.push_back({original, "The receipt names no item inside a Trash; nothing was moved.", false});
      EXPECT_FALSE(isPresent(original));
      EXPECT_EQ(contentsOf(*receipts[index].resultingTrashURL), "planted");
    }
  }
  EXPECT_EQ(restored.restoredItems, expectedRestored);
  EXPECT_EQ(restored.failures, expectedFailures);
}

// A restore that cannot reach its original place is judged before anything
// is made: a path beyond the system's length limit, or a name longer than
// any file system holds, gets its own reason and leaves no folder behind.
TEST_F(TrashExecutorTest, ARestoreBeyondTheLengthLimitsMakesNothingAndSaysWhy) {
  std::string deep = path("deep");
  for (int level = 0; level < 18; ++level) {  // about 4,500 bytes
    deep += "/" + std::string(250, 'd');
  }
  const std::vector<TrashedItemRecord> receipts{
      plant(trash_, "deep.txt", deep + "/deep.txt"),
      plant(trash_, "named.txt", path("named/") + std::string(300, 'n') + "/named.txt"),
  };
  const RestoreOutcome restored = executor_.restoreItems(receipts);

  const std::string reason =
      "The original location cannot be reached: its path is longer than the system allows. The item was left in "
      "the Trash and no folder was made.";
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures, (std::vector<CleanupFailure>{{receipts[0].originalURL, reason, false},
                                                            {receipts[1].originalURL, reason, false}}));
  EXPECT_FALSE(isPresent(path("deep")));
  EXPECT_FALSE(isPresent(path("named")));
  for (const std::string name : {"deep.txt", "named.txt"}) {
    EXPECT_EQ(contentsOf(trashFile(name)), "planted") << name;
    EXPECT_TRUE(isPresent(trashInfo(name))) << name;
  }
  ScopedEnvironment turkish("LANGUAGE", "tr");
  EXPECT_EQ(executor_.restoreItems({receipts[0]}).failures.at(0).reason,
            "Orijinal konuma ulaşılamıyor: yolu sistemin izin verdiğinden uzun. Öğe Çöp Sepetinde bırakıldı, hiçbir "
            "klasör oluşturulmadı.");
}

// One rule for a file with several names, whether it is named itself or lies
// in a folder: its bytes count in a run only when every one of its names
// leaves in that run, and they count with the move that takes the last one.
TEST_F(TrashExecutorTest, AHardLinkedFileCountsWhereItsLastNameGoesAlsoInsideAFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> secondNames;  // of dir/linked.bin
    std::vector<std::string> items;
    std::vector<bool> countsLinked;  // per receipt: whether it carries the linked file's bytes
  };
  const Case cases[] = {
      {"folder holding one name, the other stays", {"outside/linked.bin"}, {"dir"}, {false}},
      {"folder holding every name", {"dir/sub/again.bin"}, {"dir"}, {true}},
      {"folder and the other name in one run", {"outside/linked.bin"}, {"dir", "outside/linked.bin"}, {false, true}},
      {"the other name alone", {"outside/linked.bin"}, {"outside/linked.bin"}, {false}},
      {"one of three names stays", {"dir/sub/again.bin", "outside/linked.bin"}, {"dir"}, {false}},
  };
  const auto allocated = [](const std::string& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return static_cast<int64_t>(info.st_blocks) * 512;
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::filesystem::remove_all(folder_ / "home");
    const std::string own = write("dir/own.bin", std::string(100'000, 'o'));
    const std::string linked = write("dir/linked.bin", std::string(300'000, 'l'));
    for (const std::string& second : testCase.secondNames) {
      std::filesystem::create_directories(std::filesystem::path(path(second)).parent_path());
      ASSERT_EQ(::link(linked.c_str(), path(second).c_str()), 0);
    }
    const int64_t ownBytes = allocated(own);
    const int64_t linkedBytes = allocated(linked);
    const int64_t dirBlocks = sorvik::testing::folderBlocksOf(path("dir"));
    ASSERT_GT(ownBytes, 0);
    ASSERT_GT(linkedBytes, ownBytes);
    std::vector<std::string> items;
    for (const std::string& item : testCase.items) {
      items.push_back(path(item));
    }

    const CleanupOutcome outcome = executor_.trashItems(items);
    ASSERT_EQ(outcome.trashedItems.size(), testCase.items.size());
    int64_t total = 0;
    for (size_t index = 0; index < outcome.trashedItems.size(); ++index) {
      const TrashedItemRecord& receipt = outcome.trashedItems[index];
      EXPECT_EQ(receipt.originalURL, items[index]);
      const int64_t expected = (receipt.originalURL == path("dir") ? ownBytes + dirBlocks : 0) +
                               (testCase.countsLinked[index] ? linkedBytes : 0);
      EXPECT_EQ(receipt.reclaimedBytes, expected) << receipt.originalURL;
      total += expected;
    }
    EXPECT_EQ(outcome.reclaimedBytes, total);
  }
}

// A damaged Trash is named in the failure together with what is wrong with
// it, never reported as a bare "Permission denied"; the item stays.
TEST_F(TrashExecutorTest, ADamagedTrashIsNamedWithWhatIsWrongWithIt) {
  const std::string trash = trash_.string();
  const auto damaged = [&](const std::string& folder, const std::string& what) {
    return "The Trash folder \"" + folder + "\" is damaged: " + what + ". Nothing was moved.";
  };
  const struct {
    const char* name;
    std::function<void()> damage;
    std::string reason;
  } cases[] = {
      {"files is a link",
       [&] {
         std::filesystem::create_directories(trash_ / "info");
         std::filesystem::create_directory_symlink(folder_.makeFolder("elsewhere"), trash_ / "files");
       },
       damaged(trash, "its \"files\" is a symbolic link, not a folder")},
      {"info is a file",
       [&] {
         std::filesystem::create_directories(trash_ / "files");
         std::ofstream(trash_ / "info") << "not a folder";
       },
       damaged(trash, "its \"info\" is a file, not a folder")},
      {"info belongs to another user",  // the tests run as root
       [&] {
         std::filesystem::create_directories(trash_ / "files");
         std::filesystem::create_directories(trash_ / "info");
         ASSERT_EQ(::chown((trash_ / "info").c_str(), ::getuid() + 1, ::getgid()), 0) << std::strerror(errno);
       },
       damaged(trash, "its \"info\" belongs to another user (owner " + std::to_string(::getuid() + 1) +
                          ", expected " + std::to_string(::getuid()) + ")")},
      {"the Trash belongs to another user",  // made by a run under sudo
       [&] {
         std::filesystem::create_directories(trash_);
         ASSERT_EQ(::chown(trash_.c_str(), ::getuid() + 1, ::getgid()), 0) << std::strerror(errno);
       },
       damaged(trash, "it belongs to another user (owner " + std::to_string(::getuid() + 1) + ", expected " +
                          std::to_string(::getuid()) + ")")},
      {"the Trash is a link to nothing",
       [&] {
         std::filesystem::create_directories(trash_.parent_path());
         std::filesystem::create_directory_symlink(folder_ / "gone/Trash", trash_);
       },
       damaged(trash, "it is a symbolic link to \"" + (folder_ / "gone/Trash").string() + "\", which does not exist")},
      {"the Trash is a file",
       [&] {
         std::filesystem::create_directories(trash_.parent_path());
         std::ofstream(trash_) << "not a folder";
       },
       damaged(trash, "it is a file, not a folder")},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::filesystem::remove_all(folder_ / "home");
    const std::string item = write("report.txt", "report");
    testCase.damage();
    const CleanupOutcome outcome = executor_.trashItems({item});
    EXPECT_EQ(outcome.succeededCount(), 0);
    EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{item, testCase.reason, false}}));
    EXPECT_EQ(contentsOf(item), "report");
  }

  // The last case's Trash, a file, is still there.
  ScopedEnvironment turkish("LANGUAGE", "tr");
  const std::string item = write("rapor.txt", "rapor");
  EXPECT_EQ(executor_.trashItems({item}).failures.at(0).reason,
            "\"" + trash + "\" Çöp klasörü hasarlı: klasörün kendisi bir klasör değil, dosya. Hiçbir şey taşınmadı.");
}

// A Trash whose own folders this user cannot add to is named with what
// keeps the move out, never left to fail as a bare "Permission denied". The
// run acts as an unprivileged user (the tests run as root), on a Trash whose
// folders its real user owns.
TEST_F(TrashExecutorTest, ATrashThatCannotBeWrittenIsNamedWithWhatIsWrongWithIt) {
  const std::string trash = trash_.string();
  const struct {
    const char* name;
    std::vector<std::pair<std::string, mode_t>> folders;  // below the Trash, in order, with their modes
    std::string reason;
  } cases[] = {
      {"files", {{"", 0755}, {"files", 0555}, {"info", 0755}},
       "The Trash folder \"" + trash + "\" is damaged: its \"files\" cannot be written to (permissions 0555). "
       "Nothing was moved."},
      {"info", {{"", 0755}, {"files", 0777}, {"info", 0500}},
       "The Trash folder \"" + trash + "\" is damaged: its \"info\" cannot be written to (permissions 0500). "
       "Nothing was moved."},
      {"the Trash itself, its folders missing", {{"", 0555}},
       "The Trash folder \"" + trash + "\" is damaged: it cannot be written to (permissions 0555). "
       "Nothing was moved."},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::filesystem::remove_all(folder_ / "home");
    const std::string item = write("report.txt", "report");
    for (const auto& [folder, mode] : testCase.folders) {
      std::filesystem::create_directories(trash_ / folder);
      ASSERT_EQ(::chmod((trash_ / folder).c_str(), mode), 0);
    }
    CleanupOutcome outcome;
    {
      const sorvik::testing::ActingAsNobody nobody(folder_.path());
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      outcome = SafeTrashExecutor(home_, trash).trashItems({item});
    }
    EXPECT_EQ(outcome.succeededCount(), 0);
    EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{item, testCase.reason, false}}));
    EXPECT_EQ(contentsOf(item), "report");
  }

  // The last case's Trash is still there.
  ScopedEnvironment turkish("LANGUAGE", "tr");
  const std::string item = write("rapor.txt", "rapor");
  const sorvik::testing::ActingAsNobody nobody(folder_.path());
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  EXPECT_EQ(SafeTrashExecutor(home_, trash).trashItems({item}).failures.at(0).reason,
            "\"" + trash +
                "\" Çöp klasörü hasarlı: klasörün kendisi yazılamıyor (izinler 0555). Hiçbir şey taşınmadı.");
}

// A missing Trash that this user cannot make is named with the folder that
// keeps it from being made: the folder the home Trash would be made in, or
// the top folder of the item's volume. The run acts as an unprivileged user
// (the tests run as root) on folders its real user owns.
TEST_F(TrashExecutorTest, ATrashThatCannotBeMadeIsNamedWithTheFolderThatKeepsItOut) {
  const std::string trash = trash_.string();
  const auto unmade = [&](const std::string& folder, const std::string& permissions) {
    return "The Trash folder \"" + trash + "\" is missing and cannot be made: \"" + folder +
           "\", the folder it would be made in, cannot be written to (permissions " + permissions +
           "). Nothing was moved.";
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, mode_t>> folders;  // below the home, in order, with their modes
    std::string reason;
  } cases[] = {
      {"the data folder cannot be written", {{".local", 0755}, {".local/share", 0555}},
       unmade(home_ + "/.local/share", "0555")},
      {"a folder above it cannot be written, the data folder missing", {{".local", 0555}},
       unmade(home_ + "/.local", "0555")},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::filesystem::remove_all(folder_ / "home");
    const std::string item = write("report.txt", "report");
    for (const auto& [folder, mode] : testCase.folders) {
      std::filesystem::create_directories(folder_ / "home" / folder);
      ASSERT_EQ(::chmod((folder_ / "home" / folder).c_str(), mode), 0);
    }
    CleanupOutcome outcome;
    {
      const sorvik::testing::ActingAsNobody nobody(folder_.path());
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      outcome = SafeTrashExecutor(home_, trash).trashItems({item});
    }
    EXPECT_EQ(outcome.succeededCount(), 0);
    EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{item, testCase.reason, false}}));
    EXPECT_EQ(contentsOf(item), "report");
    EXPECT_FALSE(isPresent(trash_));
  }

  // The last case's folders are still there.
  ScopedEnvironment turkish("LANGUAGE", "tr");
  const std::string item = write("rapor.txt", "rapor");
  const sorvik::testing::ActingAsNobody nobody(folder_.path());
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  EXPECT_EQ(SafeTrashExecutor(home_, trash).trashItems({item}).failures.at(0).reason,
            "\"" + trash + "\" Çöp klasörü yok ve oluşturulamıyor: oluşturulacağı \"" + home_ +
                "/.local\" klasörü yazılamıyor (izinler 0555). Hiçbir şey taşınmadı.");
}

TEST_F(TrashExecutorTest, AVolumeWhoseTopCannotBeWrittenIsNamedAsTheReasonNoTrashCanBeMade) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const std::filesystem::path volume = folder_.makeFolder("home/work/usb");
  const MountedTmpfs tmpfs(volume, "1m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string item = write("usb/photo.jpg", "photo");
  ASSERT_EQ(::chmod(volume.c_str(), 0755), 0);  // a tmpfs begins open to all
  const std::string trash = (volume / (".Trash-" + std::to_string(::getuid()))).string();

  CleanupOutcome outcome;
  {
    const sorvik::testing::ActingAsNobody nobody(folder_.path());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    outcome = executor_.trashItems({item});
  }
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {item,
                 "The Trash folder \"" + trash + "\" is missing and cannot be made: \"" + volume.string() +
                     "\", the top folder of its volume, cannot be written to (permissions 0755). Nothing was moved.",
                 false}}));
  EXPECT_EQ(contentsOf(item), "photo");
  EXPECT_FALSE(isPresent(trash));

  ScopedEnvironment turkish("LANGUAGE", "tr");
  const sorvik::testing::ActingAsNobody nobody(folder_.path());
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  EXPECT_EQ(executor_.trashItems({item}).failures.at(0).reason,
            "\"" + trash + "\" Çöp klasörü yok ve oluşturulamıyor: biriminin en üst klasörü \"" + volume.string() +
                "\" yazılamıyor (izinler 0755). Hiçbir şey taşınmadı.");
}

// The Trash of another volume is named the same way when it is damaged.
TEST_F(TrashExecutorTest, ADamagedVolumeTrashIsNamedWithWhatIsWrongWithIt) {
  const auto volume = folder_.makeFolder("home/work/usb");
  MountedTmpfs tmpfs(volume, "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  const std::string trash =
      (std::filesystem::canonical(volume) / (".Trash-" + std::to_string(::getuid()))).string();
  std::filesystem::create_directory_symlink(volume / "elsewhere", trash);
  const std::string item = write("usb/photo.jpg", "photo");

  const CleanupOutcome outcome = executor_.trashItems({item});
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {item,
                 "The Trash folder \"" + trash + "\" is damaged: it is a symbolic link, not a folder. Nothing was moved.",
                 false}}));
  EXPECT_EQ(contentsOf(item), "photo");
}

TEST(CleanupRecordsTest, CountsAndEquality) {
  const CleanupOutcome empty;
  EXPECT_EQ(empty.succeededCount(), 0);
  EXPECT_EQ(empty.blockedCount(), 0);
  EXPECT_EQ(empty.reclaimedBytes, 0);

  const CleanupOutcome mixed{{{"/a", "/t/a", 1}, {"/b", "/t/b", 2}, {"/c", std::nullopt, 3}},
                             6,
                             {{"/d", "refused", true}, {"/e", "gone", false}}};
  EXPECT_EQ(mixed.succeededCount(), 3);
  EXPECT_EQ(mixed.blockedCount(), 1);

  const TrashedItemRecord withTrash{"/a", "/t/a", 1};
  const TrashedItemRecord withoutTrash{"/a", std::nullopt, 1};
  EXPECT_NE(withTrash, withoutTrash);
  EXPECT_NE(std::hash<TrashedItemRecord>{}(withTrash), std::hash<TrashedItemRecord>{}(withoutTrash));
  EXPECT_NE((TrashedItemRecord{"/a", "/t/a", 1}), (TrashedItemRecord{"/a/", "/t/a", 1}));
}

// The Trash road by the same second paths: the user's key and credential
// folder, an ignored file and a file in a folder the list names by its bind
// mount, each named through a bind mount, all stay where they are.
TEST(TrashExecutorPlacesTest, ProtectedAndIgnoredPlacesReachedThroughABindMountStay) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs tmpfs(folder / "volume", "2m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path volume = folder / "volume";
  const std::string home = (volume / "home").string();
  folder.writeFile("volume/home/.ssh/id_rsa", "key");
  folder.writeFile("volume/data/keep/secret.txt", "secret");
  folder.writeFile("volume/data/named/kept.txt", "kept");
  folder.writeFile("volume/data/other.txt", "other");
  const MountedBind boundKeys(home + "/.ssh", folder.makeFolder("volume/bound-keys"));
  const MountedBind boundHome(home, folder.makeFolder("volume/bound-home"));
  const MountedBind boundData(volume / "data", folder.makeFolder("volume/bound-data"));
  const MountedBind boundNamed(volume / "data/named", folder.makeFolder("volume/bound-named"));
  for (const MountedBind* bind : {&boundKeys, &boundHome, &boundData, &boundNamed}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "data/keep").string(), (volume / "bound-named").string()});
  SafeTrashExecutor executor(home, (volume / "home/.local/share/Trash").string());
  executor.ignoreListFile = listFile.string();

  const std::string ignored = "This item is on the ignore list; it was left in place.";
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";
  const std::vector<std::string> items{
      (volume / "bound-keys/id_rsa").string(),   (volume / "bound-home/.ssh").string(),
      (volume / "bound-data/keep/secret.txt").string(), (volume / "data/named/kept.txt").string(),
      (volume / "data/other.txt").string(),
  };
  const CleanupOutcome outcome = executor.trashItems(items);
  EXPECT_THAT(outcome.failures, ::testing::UnorderedElementsAre(CleanupFailure{items[0], credentials, true},
                                                                CleanupFailure{items[1], credentials, true},
                                                                CleanupFailure{items[2], ignored, false},
                                                                CleanupFailure{items[3], ignored, false}));
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].originalURL, items[4]);
  EXPECT_EQ(contentsOf(volume / "home/.ssh/id_rsa"), "key");
  EXPECT_EQ(contentsOf(volume / "data/keep/secret.txt"), "secret");
  EXPECT_EQ(contentsOf(volume / "data/named/kept.txt"), "kept");
}

// A folder's places are learnt once per run, and again once it lies
// elsewhere: moved during the run into a folder that the ignore list names
// by another path (a bind mount of it), it keeps its items not judged yet.
TEST(TrashExecutorPlacesTest, AFolderMovedDuringTheRunIsJudgedByThePlacesItHasNow) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs tmpfs(folder / "volume", "2m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path volume = folder / "volume";
  const std::string first = folder.writeFile("volume/work/batch/a1.txt", "first").string();
  const std::string second = folder.writeFile("volume/work/batch/b2.txt", "second").string();
  folder.makeFolder("volume/kept");
  const MountedBind bound(volume / "kept", folder.makeFolder("volume/bound-kept"));
  ASSERT_TRUE(bound.mounted()) << bound.error();
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "bound-kept").string()});
  SafeTrashExecutor executor((volume / "home").string(), (volume / "home/.local/share/Trash").string());
  executor.ignoreListFile = listFile.string();

  const CleanupOutcome outcome =
      executor.trashItems({first, second}, {}, [&](int position, int, const std::string&) {
        if (position == 2) {
          std::filesystem::rename(volume / "work/batch", volume / "kept/batch");
        }
      });
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{{first,
                                          "Its folder was moved or renamed during the cleanup (the item now lies at " +
                                              (volume / "kept/batch/a1.txt").string() + "); it was left in place.",
                                          false},
                                         {second, "This item is on the ignore list; it was left in place.", false}}));
  EXPECT_EQ(contentsOf(volume / "kept/batch/a1.txt"), "first");
  EXPECT_EQ(contentsOf(volume / "kept/batch/b2.txt"), "second");
}

// The Trash road by the same kind of bind: a folder from inside the user's
// credential folder or an ignored folder, bound elsewhere, keeps what it
// holds.
TEST(TrashExecutorPlacesTest, AFolderFromInsideAProtectedOrIgnoredPlaceBoundElsewhereStays) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs tmpfs(folder / "volume", "2m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path volume = folder / "volume";
  // The home lies on another volume: the bound folder's items would go to a
  // Trash at the top of their own mount.
  const std::string home = (folder / "home").string();
  folder.writeFile("home/.ssh/keys/id_ed25519", "key");
  folder.writeFile("volume/data/keep/sub/secret.txt", "secret");
  folder.writeFile("volume/data/keep/sub/inner/deep.txt", "deep");
  const MountedBind boundKeys(home + "/.ssh/keys", folder.makeFolder("volume/bound-keys"));
  const MountedBind boundKept(volume / "data/keep/sub", folder.makeFolder("volume/bound-kept"));
  for (const MountedBind* bind : {&boundKeys, &boundKept}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "data/keep").string()});
  SafeTrashExecutor executor(home, (folder / "home/.local/share/Trash").string());
  executor.ignoreListFile = listFile.string();

  const std::string ignored = "This item is on the ignore list; it was left in place.";
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";
  const std::vector<std::string> items{
      (volume / "bound-keys/id_ed25519").string(),
      (volume / "bound-kept/secret.txt").string(),
      (volume / "bound-kept/inner").string(),
  };
  const CleanupOutcome outcome = executor.trashItems(items);
  EXPECT_THAT(outcome.failures, ::testing::UnorderedElementsAre(CleanupFailure{items[0], credentials, true},
                                                                CleanupFailure{items[1], ignored, false},
                                                                CleanupFailure{items[2], ignored, false}));
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_EQ(contentsOf(folder / "home/.ssh/keys/id_ed25519"), "key");
  EXPECT_EQ(contentsOf(volume / "data/keep/sub/secret.txt"), "secret");
  EXPECT_EQ(contentsOf(volume / "data/keep/sub/inner/deep.txt"), "deep");
}

// The Trash road on an overlay: an upper layer inside the user's credential
// folder or inside an ignored folder keeps what it holds, and no Trash is
// made inside either; an ordinary upper layer's item goes to the Trash at
// the top of the overlay, which lies in that layer.
TEST(TrashExecutorPlacesTest, AnOverlayOverACredentialOrIgnoredFolderKeepsWhatItHolds) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  using sorvik::testing::MountedOverlay;
  const TemporaryFolder folder;
  const MountedTmpfs tmpfs(folder / "volume", "2m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path volume = folder / "volume";
  const std::string home = (volume / "home").string();
  folder.writeFile("volume/home/.ssh/keys/id_1", "key");
  folder.writeFile("volume/data/keep/secret.txt", "secret");
  folder.writeFile("volume/data/plain/other.txt", "other");
  for (const char* name : {"volume/lower", "volume/work-keys", "volume/work-keep", "volume/work-plain"}) {
    folder.makeFolder(name);
  }
  const MountedOverlay keys({.lowers = {volume / "lower"}, .upper = home + "/.ssh/keys", .work = volume / "work-keys"},
                            volume / "merged-keys");
  const MountedOverlay kept({.lowers = {volume / "lower"}, .upper = volume / "data/keep", .work = volume / "work-keep"},
                            volume / "merged-keep");
  const MountedOverlay plain(
      {.lowers = {volume / "lower"}, .upper = volume / "data/plain", .work = volume / "work-plain"},
      volume / "merged-plain");
  for (const MountedOverlay* overlay : {&keys, &kept, &plain}) {
    ASSERT_TRUE(overlay->mounted()) << overlay->error();
  }
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "data/keep").string()});
  SafeTrashExecutor executor(home, (volume / "home/.local/share/Trash").string());
  executor.ignoreListFile = listFile.string();

  const std::string ignored = "This item is on the ignore list; it was left in place.";
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";
  const std::vector<std::string> items{
      (volume / "merged-keys/id_1").string(),
      (volume / "merged-keep/secret.txt").string(),
      (volume / "merged-plain/other.txt").string(),
  };
  const CleanupOutcome outcome = executor.trashItems(items);
  EXPECT_THAT(outcome.failures, ::testing::UnorderedElementsAre(CleanupFailure{items[0], credentials, true},
                                                                CleanupFailure{items[1], ignored, false}));
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(outcome.trashedItems[0].resultingTrashURL,
            (volume / ("merged-plain/.Trash-" + std::to_string(::getuid())) / "files/other.txt").string());
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys/id_1"), "key");
  EXPECT_EQ(contentsOf(volume / "data/keep/secret.txt"), "secret");
  EXPECT_EQ(countEntries(volume / "home/.ssh/keys"), 1u);
  EXPECT_EQ(countEntries(volume / "data/keep"), 1u);
}

// The Trash road through a link into another process's view of the file
// system, where a credential folder is bound: the key stays, refused as an
// item whose place cannot be located, and no Trash is made there.
TEST(TrashExecutorPlacesTest, NothingGoesToATrashThroughAnotherMountNamespace) {
  const TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  folder.writeFile("home/.ssh/ka/id_1", "key");
  folder.makeFolder("home/spot/b");
  folder.makeFolder("home/Downloads");
  const sorvik::testing::ForeignMountView keys(folder / "home/.ssh/ka", folder / "home/spot/b");
  ASSERT_TRUE(keys.ready()) << keys.error();
  std::filesystem::create_symlink(keys.root().string() + home + "/spot", folder / "home/Downloads/a");
  SafeTrashExecutor executor(home, (folder / "home/.local/share/Trash").string());

  const std::string unknown = "The item's real location cannot be determined.";
  const std::vector<std::string> items{home + "/Downloads/a/b/id_1", home + "/Downloads/a/b"};
  const CleanupOutcome outcome = executor.trashItems(items);
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_THAT(outcome.failures, ::testing::UnorderedElementsAre(CleanupFailure{items[0], unknown, true},
                                                                CleanupFailure{items[1], unknown, true}));
  EXPECT_EQ(contentsOf(folder / "home/.ssh/ka/id_1"), "key");
  EXPECT_EQ(countEntries(folder / "home/.ssh/ka"), 1u);
}

// An overlay whose upper layer lies in .ssh while the mount table names it
// by a link since pointed at a look-alike, or by where it lay before it was
// moved there: nothing on it goes to a Trash, and no Trash is made on it,
// which would land in .ssh.
TEST(TrashExecutorPlacesTest, AnOverlayWhoseLayersAreNamedStaleMakesNoTrashAndMovesNothing) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  using sorvik::testing::MountedStaleOverlay;
  const TemporaryFolder folder;
  const MountedTmpfs tmpfs(folder / "volume", "4m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path volume = folder / "volume";
  const MountedStaleOverlay relinked(MountedStaleOverlay::Stale::relinked, volume / "home/.ssh/keys-a",
                                     {{"id_a", "key"}, {"notes/plain.txt", "plain"}}, volume / "merged-a");
  const MountedStaleOverlay moved(MountedStaleOverlay::Stale::moved, volume / "home/.ssh/keys-b",
                                  {{"id_b", "key"}, {"plain.txt", "plain"}}, volume / "merged-b");
  for (const MountedStaleOverlay* overlay : {&relinked, &moved}) {
    ASSERT_TRUE(overlay->mounted()) << overlay->error();
  }
  SafeTrashExecutor executor((volume / "home").string(), (volume / "home/.local/share/Trash").string());
  const std::string unplaced =
      "The item lies on an overlay whose layers cannot be located, so its real location is unknown.";
  const std::vector<std::string> items{(volume / "merged-a/notes/plain.txt").string(),
                                       (volume / "merged-a/id_a").string(), (volume / "merged-b/plain.txt").string()};
  const CleanupOutcome outcome = executor.trashItems(items);
  EXPECT_EQ(outcome.succeededCount(), 0);
  EXPECT_THAT(outcome.failures, ::testing::UnorderedElementsAre(CleanupFailure{items[0], unplaced, true},
                                                                CleanupFailure{items[1], unplaced, true},
                                                                CleanupFailure{items[2], unplaced, true}));
  EXPECT_EQ(countEntries(volume / "home/.ssh/keys-a"), 2u);  // id_a and notes, no Trash
  EXPECT_EQ(countEntries(volume / "home/.ssh/keys-b"), 2u);
  EXPECT_EQ(countEntries(volume / "home/look-alike-keys-a/keys-a"), 2u);
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys-a/notes/plain.txt"), "plain");
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys-b/plain.txt"), "plain");
}

// A receipt whose item lies in the Trash of a volume that is not mounted
// now: the item may well be there still, so the reason names the volume
// rather than an emptied Trash.
TEST_F(TrashExecutorTest, RestoreFromAVolumeThatIsNotMountedSaysSo) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const std::filesystem::path volume = folder_.makeFolder("home/work/disk");
  std::optional<MountedTmpfs> tmpfs(std::in_place, volume, "1m");
  ASSERT_TRUE(tmpfs->mounted()) << tmpfs->error();
  const std::string item = folder_.writeFile("home/work/disk/photo.jpg", "photo").string();
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  ASSERT_TRUE(FreedesktopTrash::isInVolumeTrash(*outcome.trashedItems[0].resultingTrashURL));
  tmpfs.reset();

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures,
            (std::vector<CleanupFailure>{{item,
                                          "The volume that holds this item's Trash is not mounted (" +
                                              volume.string() + "); mount it again, then restore.",
                                          false}}));
}

// A volume mounted since over the folder the item left: the item cannot go
// back there (it would land on the other volume), so restore makes nothing,
// not even the missing folders, and says why.
TEST_F(TrashExecutorTest, RestoreIntoAFolderAnotherVolumeNowCoversMakesNothing) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const std::string item = write("project/sub/notes.txt", "notes");
  const CleanupOutcome outcome = executor_.trashItems({item});
  ASSERT_EQ(outcome.succeededCount(), 1);
  std::filesystem::remove_all(path("project/sub"));
  const MountedTmpfs tmpfs(path("project"), "1m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();

  const RestoreOutcome restored = executor_.restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 0);
  EXPECT_EQ(restored.failures,
            (std::vector<CleanupFailure>{{item,
                                          "The original folder now lies on another volume (one is mounted over "
                                          "it); nothing was made, and the item was left in the Trash.",
                                          false}}));
  EXPECT_EQ(countEntries(path("project")), 0u);
  EXPECT_EQ(contentsOf(trashFile("notes.txt")), "notes");
}

}  // namespace
}  // namespace sorvik
