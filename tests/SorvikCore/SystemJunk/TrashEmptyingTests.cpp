#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Platform/InodeFlags.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"

#include "SorvikCore/SystemJunk/JunkFixtures.h"
#include "SorvikCore/support/CleanupPrinting.h"
#include "SorvikCore/support/PathSwappingSystemCalls.h"
#include "SorvikCore/support/UnreadablePlacePrinting.h"
#include "support/AccessControlList.h"
#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;
using sorvik::testing::isPresent;
using sorvik::testing::MountedBind;
using sorvik::testing::inPrivateMountNamespace;
using sorvik::testing::PathSwappingSystemCalls;

std::vector<std::string> removedPaths(const CleanupOutcome& outcome) {
  std::vector<std::string> paths;
  for (const TrashedItemRecord& record : outcome.trashedItems) {
    paths.push_back(record.originalURL);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A Linux home whose freedesktop Trash holds items with their info files.
class FreedesktopTrashEmptyingTest : public ::testing::Test {
 protected:
  std::string trashed(const std::string& name) const {
    home_.text(".local/share/Trash/info/" + name + ".trashinfo",
               "[Trash Info]\nPath=/home/u/" + name + "\nDeletionDate=2026-01-02T03:04:05\n");
    return home_.path(".local/share/Trash/files/" + name);
  }
  std::string info(const std::string& name) const {
    return home_.path(".local/share/Trash/info/" + name + ".trashinfo");
  }
  // The blocks of an item's info file, which emptying frees with it.
  int64_t infoBytes(const std::string& name) const { return sorvik::testing::allocatedBytesOf(info(name)); }
  SystemJunkScanner scanner(std::vector<std::string> volumeTrashRoots = {}) const {
    LinuxHomeFolders folders = LinuxHomeFolders::defaults(home_.home());
    folders.volumeTrashRoots = std::move(volumeTrashRoots);
    SystemJunkScanner scanner(JunkLocationProfile::linuxHome(home_.home(), folders), 2);
    scanner.ignoreListFile = ignoreListFile();
    return scanner;
  }
  std::string ignoreListFile() const { return home_.path("ignore-list.json"); }
  void ignore(const std::string& path) const { ASSERT_TRUE(IgnoreListStore(ignoreListFile()).add(path).saved()); }

  JunkHome home_;
};

// The home's .local a link into another process's view of the file system,
// where the Trash's items folder is the credential folder bound: emptying
// the Trash removes nothing of it.
TEST_F(FreedesktopTrashEmptyingTest, NothingIsEmptiedThroughAnotherMountNamespace) {
  home_.text(".ssh/ka/id_1", "key");
  home_.folder("spot/share/Trash/files");
  home_.folder("spot/share/Trash/info");
  const sorvik::testing::ForeignMountView keys(home_.path(".ssh/ka"), home_.path("spot/share/Trash/files"));
  ASSERT_TRUE(keys.ready()) << keys.error();
  home_.link(".local", keys.root().string() + home_.path("spot"));

  const CleanupOutcome outcome = scanner().emptyUserTrash();
  EXPECT_TRUE(outcome.trashedItems.empty());
  EXPECT_EQ(outcome.reclaimedBytes, 0);
  EXPECT_EQ(outcome.unreadablePlaces,
            (std::vector<UnreadablePlace>{
                {home_.path(".local/share/Trash/files"), "The item's real location cannot be determined."}}));
  EXPECT_EQ(sorvik::testing::contentsOf(home_.path(".ssh/ka/id_1")), "key");
}

// A quit stops an emptying before its next item: what went before is
// reported (and recorded by the caller), the rest stays with its info file.
TEST_F(FreedesktopTrashEmptyingTest, ACancelledEmptyingStopsBeforeItsNextItem) {
  std::vector<std::string> items;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    items.push_back(trashed(name));
    home_.file(std::string(".local/share/Trash/files/") + name, 100);
  }
  vorn::CancellationSource quit;
  quit.cancel();

  const CleanupOutcome outcome = scanner().emptyUserTrash(quit.token());

  EXPECT_TRUE(outcome.trashedItems.empty());
  EXPECT_TRUE(outcome.failures.empty());
  for (const std::string& item : items) {
    EXPECT_TRUE(isPresent(item)) << item;
  }
  EXPECT_TRUE(isPresent(info("a.txt")));
}

TEST_F(FreedesktopTrashEmptyingTest, RemovesEachItemWithItsInfoFileAndLeavesGuardedItems) {
  const std::string folder = trashed("project");
  home_.file(".local/share/Trash/files/project/src/big.bin", 2'000'000);
  home_.file(".local/share/Trash/files/project/src/deeper/small.txt", 10);
  const std::string empty = trashed("empty.txt");
  home_.file(".local/share/Trash/files/empty.txt", 0);
  const std::string store = home_.file(".local/share/Trash/files/.DS_Store", 10);
  const std::string target = home_.file("Documents/kept.txt", 10);
  const std::string link = trashed("shortcut");
  home_.link(".local/share/Trash/files/shortcut", target);
  // A link that resolves to a system folder: the guard refuses it.
  const std::string guarded = trashed("etc-link");
  home_.link(".local/share/Trash/files/etc-link", "/etc");
  home_.text(".local/share/Trash/info/orphan.trashinfo", "[Trash Info]\n");
  const std::string sizes =
      home_.text(".local/share/Trash/directorysizes", "2000010 1767322000 project\n7 1767322000 etc%2Dlink\n");
  const int64_t emptyInfoBytes = infoBytes("empty.txt");
  ASSERT_GT(emptyInfoBytes, 0);

  const CleanupOutcome outcome = scanner().emptyUserTrash();

  EXPECT_EQ(removedPaths(outcome), (std::vector<std::string>{store, empty, folder, link}));
  for (const std::string& path : {folder, empty, store, link}) {
    EXPECT_FALSE(isPresent(path)) << path;
  }
  for (const char* name : {"project", "empty.txt", "shortcut"}) {
    EXPECT_FALSE(isPresent(info(name))) << name;
  }
  EXPECT_TRUE(isPresent(target));  // a link goes as a link
  const auto emptyRecord = std::find_if(outcome.trashedItems.begin(), outcome.trashedItems.end(),
                                        [&](const TrashedItemRecord& record) { return record.originalURL == empty; });
  ASSERT_NE(emptyRecord, outcome.trashedItems.end());
  // An empty file takes no blocks; the record the Trash kept of it does.
  EXPECT_EQ(emptyRecord->reclaimedBytes, emptyInfoBytes);
  EXPECT_EQ(emptyRecord->infoFileBytes, emptyInfoBytes);
  EXPECT_FALSE(emptyRecord->resultingTrashURL.has_value());
  EXPECT_GE(outcome.reclaimedBytes, 2'000'000);

  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].url, guarded);
  EXPECT_TRUE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_TRUE(isPresent(guarded));
  EXPECT_TRUE(isPresent(info("etc-link")));
  EXPECT_TRUE(isPresent(home_.path(".local/share/Trash/info/orphan.trashinfo")));
  // The size cache forgets the folders that are gone.
  EXPECT_EQ(sorvik::testing::contentsOf(sizes), "7 1767322000 etc%2Dlink\n");
}

// The Trash's size cache, shared through an ACL with one other user while
// its group reads nothing (`ls` shows 0640), is rewritten with that ACL.
TEST_F(FreedesktopTrashEmptyingTest, TheSizeCacheKeepsItsAclWhenItForgetsAFolder) {
  namespace acl = sorvik::testing;
  trashed("project");
  home_.file(".local/share/Trash/files/project/notes.txt", 10);
  const std::string sizes = home_.text(".local/share/Trash/directorysizes", "10 1767322000 project\n");
  ASSERT_EQ(::chmod(sizes.c_str(), 0640), 0);
  if (const std::error_code error = acl::setAcl(sizes, acl::namedReaderAcl(4321))) {
    ASSERT_EQ(error, std::errc::operation_not_supported) << error.message();
    GTEST_SKIP() << "the file system of " << sizes << " keeps no ACLs";
  }

  scanner().emptyUserTrash();

  EXPECT_EQ(sorvik::testing::contentsOf(sizes), "");
  struct stat written {};
  ASSERT_EQ(::stat(sizes.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, 0640u);
  EXPECT_EQ(acl::accessAclOf(sizes), acl::namedReaderAcl(4321));
}

TEST_F(FreedesktopTrashEmptyingTest, ALockedItemIsAFailureAndTheRestIsRemoved) {
  const std::string locked = trashed("locked.bin");
  home_.file(".local/share/Trash/files/locked.bin", 100);
  const std::string loose = trashed("loose.bin");
  home_.file(".local/share/Trash/files/loose.bin", 100);
  const int descriptor = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  if (InodeFlags::setImmutable(descriptor) != 0) {
    ::close(descriptor);
    GTEST_SKIP() << "the immutable flag cannot be set here";
  }
  const CleanupOutcome outcome = scanner().emptyUserTrash();
  InodeFlags::clearImmutable(descriptor);
  ::close(descriptor);

  EXPECT_EQ(removedPaths(outcome), std::vector<std::string>{loose});
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].url, locked);
  EXPECT_FALSE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(outcome.failures[0].reason, "Operation not permitted");
  EXPECT_TRUE(isPresent(locked));
  EXPECT_TRUE(isPresent(info("locked.bin")));
  EXPECT_EQ(outcome.reclaimedBytes, outcome.trashedItems[0].reclaimedBytes);
}

// "Empty Trash" empties what its confirmation names, the home Trash; the
// user's Trash on another volume is a junk item of its own and stays.
TEST_F(FreedesktopTrashEmptyingTest, OnlyTheHomeTrashIsEmptied) {
  const std::string home = trashed("notes.txt");
  home_.file(".local/share/Trash/files/notes.txt", 300);
  const std::string volumeItem = home_.file("volume/.Trash-1000/files/old.iso", 5'000);
  const std::string volumeInfo = home_.text("volume/.Trash-1000/info/old.iso.trashinfo", "[Trash Info]\n");
  const CleanupOutcome outcome = scanner({home_.path("volume/.Trash-1000")}).emptyUserTrash();
  EXPECT_EQ(removedPaths(outcome), std::vector<std::string>{home});
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_TRUE(isPresent(volumeItem));
  EXPECT_TRUE(isPresent(volumeInfo));
}

// The Trash of another volume is cleaned item by item, as junk: only the
// chosen entries go, for good, each with its info file; an entry of the
// home Trash or anything outside a volume's Trash is refused and stays, and
// an entry gone meanwhile says so.
TEST_F(FreedesktopTrashEmptyingTest, ChosenItemsOfAVolumesTrashAreDeletedForGoodAndNothingElse) {
  const std::string home = trashed("notes.txt");
  home_.file(".local/share/Trash/files/notes.txt", 300);
  const std::string chosen = home_.file("volume/.Trash-1000/files/old.iso", 5'000);
  const std::string chosenInfo = home_.text("volume/.Trash-1000/info/old.iso.trashinfo", "[Trash Info]\n");
  const std::string folder = home_.file("volume/.Trash-1000/files/album/a.jpg", 4'096);
  const std::string other = home_.file("volume/.Trash-1000/files/kept.txt", 100);
  const std::string otherInfo = home_.text("volume/.Trash-1000/info/kept.txt.trashinfo", "[Trash Info]\n");
  const std::string outside = home_.file("volume/data/report.txt", 100);
  const std::string gone = home_.path("volume/.Trash-1000/files/gone.txt");

  const CleanupOutcome outcome = scanner({home_.path("volume/.Trash-1000")})
                                     .removeVolumeTrashItems({chosen, home_.path("volume/.Trash-1000/files/album"),
                                                              home, outside, gone});

  EXPECT_EQ(removedPaths(outcome),
            (std::vector<std::string>{home_.path("volume/.Trash-1000/files/album"), chosen}));
  EXPECT_GT(outcome.reclaimedBytes, 0);
  EXPECT_FALSE(isPresent(chosen));
  EXPECT_FALSE(isPresent(chosenInfo));
  EXPECT_FALSE(isPresent(folder));
  for (const std::string& path : {other, otherInfo, outside, home}) {
    EXPECT_TRUE(isPresent(path)) << path;
  }
  std::map<std::string, std::string> reasons;
  for (const CleanupFailure& failure : outcome.failures) {
    reasons[failure.url] = failure.reason;
  }
  EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                         {home, "The item is not in the Trash of another volume; it was left in place."},
                         {outside, "The item is not in the Trash of another volume; it was left in place."},
                         {gone, "Item is no longer in Trash (Trash may have been emptied)."}}));
}

// A Trash that is a bind of a folder from inside the user's credential
// folder (the home Trash's "files", or the top of a volume): emptying it
// judges each entry where it really lies, and the keys stay.
TEST_F(FreedesktopTrashEmptyingTest, EntriesOfATrashBoundFromInsideACredentialFolderStay) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const std::string key = home_.text(".ssh/keys/id_ed25519", "key");
  const std::string volumeKey = home_.text(".ssh/volume-keys/.Trash-1000/files/id_rsa", "key");
  home_.text(".ssh/volume-keys/.Trash-1000/info/id_rsa.trashinfo", "[Trash Info]\n");
  home_.folder(".local/share/Trash/info");
  const MountedBind homeTrash(home_.path(".ssh/keys"), home_.folder(".local/share/Trash/files"));
  const MountedBind volume(home_.path(".ssh/volume-keys"), home_.folder("volume"));
  for (const MountedBind* bind : {&homeTrash, &volume}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";

  const std::string homeEntry = home_.path(".local/share/Trash/files/id_ed25519");
  const CleanupOutcome emptied = scanner().emptyUserTrash();
  EXPECT_TRUE(emptied.trashedItems.empty());
  EXPECT_EQ(emptied.failures, (std::vector<CleanupFailure>{{homeEntry, credentials, true}}));

  const std::string volumeEntry = home_.path("volume/.Trash-1000/files/id_rsa");
  const CleanupOutcome removed =
      scanner({home_.path("volume/.Trash-1000")}).removeVolumeTrashItems({volumeEntry});
  EXPECT_TRUE(removed.trashedItems.empty());
  EXPECT_EQ(removed.failures, (std::vector<CleanupFailure>{{volumeEntry, credentials, true}}));

  EXPECT_TRUE(isPresent(key));
  EXPECT_TRUE(isPresent(volumeKey));
  EXPECT_TRUE(isPresent(home_.path(".ssh/volume-keys/.Trash-1000/info/id_rsa.trashinfo")));
}

// A volume's Trash on an overlay whose upper layer lies inside the user's
// credential folder: emptying it judges each entry by the layer that holds
// it, and the key stays with its info file.
TEST_F(FreedesktopTrashEmptyingTest, EntriesOfATrashOnAnOverlayOverACredentialFolderStay) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const sorvik::testing::MountedTmpfs layers(home_.path(".ssh/layers"), "1m");
  ASSERT_TRUE(layers.mounted()) << layers.error();
  const std::string key = home_.text(".ssh/layers/upper/.Trash-1000/files/id_rsa", "key");
  home_.text(".ssh/layers/upper/.Trash-1000/info/id_rsa.trashinfo", "[Trash Info]\n");
  const sorvik::testing::MountedOverlay overlay({.lowers = {home_.folder(".ssh/layers/lower")},
                                                 .upper = home_.path(".ssh/layers/upper"),
                                                 .work = home_.folder(".ssh/layers/work")},
                                                home_.folder("volume"));
  ASSERT_TRUE(overlay.mounted()) << overlay.error();

  const std::string entry = home_.path("volume/.Trash-1000/files/id_rsa");
  const CleanupOutcome removed = scanner({home_.path("volume/.Trash-1000")}).removeVolumeTrashItems({entry});
  EXPECT_TRUE(removed.trashedItems.empty());
  EXPECT_EQ(removed.failures,
            (std::vector<CleanupFailure>{
                {entry, "Sensitive credential/keychain directory is permanently protected.", true}}));
  EXPECT_TRUE(isPresent(key));
  EXPECT_TRUE(isPresent(home_.path(".ssh/layers/upper/.Trash-1000/info/id_rsa.trashinfo")));
}

// The same, where the mount table names the overlay's upper layer by a link
// since pointed at a look-alike, or by where it lay before it was moved
// into .ssh: the layers cannot be proved, so the entry stays.
TEST_F(FreedesktopTrashEmptyingTest, EntriesOfATrashOnAnOverlayWhoseLayersAreNamedStaleStay) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  using sorvik::testing::MountedStaleOverlay;
  for (const auto& [stale, tag] : {std::pair{MountedStaleOverlay::Stale::relinked, std::string("keys-a")},
                                   std::pair{MountedStaleOverlay::Stale::moved, std::string("keys-b")}}) {
    SCOPED_TRACE(tag);
    const MountedStaleOverlay overlay(
        stale, home_.path(".ssh/" + tag),
        {{".Trash-1000/files/id_rsa", "key"}, {".Trash-1000/info/id_rsa.trashinfo", "[Trash Info]\n"}},
        home_.folder("volume-" + tag));
    ASSERT_TRUE(overlay.mounted()) << overlay.error();
    const std::string entry = home_.path("volume-" + tag + "/.Trash-1000/files/id_rsa");
    const CleanupOutcome removed =
        scanner({home_.path("volume-" + tag + "/.Trash-1000")}).removeVolumeTrashItems({entry});
    EXPECT_TRUE(removed.trashedItems.empty());
    EXPECT_EQ(removed.failures,
              (std::vector<CleanupFailure>{
                  {entry, "The item lies on an overlay whose layers cannot be located, so its real location is unknown.",
                   true}}));
    EXPECT_TRUE(isPresent(home_.path(".ssh/" + tag + "/.Trash-1000/files/id_rsa")));
    EXPECT_TRUE(isPresent(home_.path(".ssh/" + tag + "/.Trash-1000/info/id_rsa.trashinfo")));
  }
}

// A file of several names frees its blocks once, with the item that takes
// its last name, and nothing while a name of it stays outside the Trash;
// every record says what its own removal freed, its info file's blocks
// with it.
TEST_F(FreedesktopTrashEmptyingTest, AFileOfSeveralNamesCountsOnceAndOnlyWhenItsLastNameGoes) {
  const auto blocks = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<int64_t>(info.st_blocks) * 512;
  };
  const std::string twin = trashed("twin");
  home_.file(".local/share/Trash/files/twin", 100'000);
  const std::string otherTwin = trashed("other twin");
  ASSERT_EQ(::link(twin.c_str(), otherTwin.c_str()), 0);
  const std::string folder = trashed("folder");
  const std::string inside = home_.file(".local/share/Trash/files/folder/inside", 60'000);
  const std::string insideTwin = trashed("inside twin");
  ASSERT_EQ(::link(inside.c_str(), insideTwin.c_str()), 0);
  const std::string shared = trashed("shared");
  home_.file(".local/share/Trash/files/shared", 50'000);
  ASSERT_EQ(::link(shared.c_str(), home_.path("Documents-shared").c_str()), 0);
  const std::string plain = trashed("plain");
  home_.file(".local/share/Trash/files/plain", 10'000);
  const int64_t twinBytes = blocks(twin);
  const int64_t insideBytes = blocks(inside);
  const int64_t plainBytes = blocks(plain);
  const int64_t folderBytes = sorvik::testing::folderBlocksOf(folder);  // freed with the folder
  ASSERT_GT(twinBytes, 0);
  std::map<std::string, int64_t> records;
  for (const char* name : {"twin", "other twin", "folder", "inside twin", "shared", "plain"}) {
    records[trashed(name)] = infoBytes(name);
  }
  int64_t allRecords = 0;
  for (const auto& [item, bytes] : records) {
    allRecords += bytes;
  }

  const CleanupOutcome outcome = scanner().emptyUserTrash();

  ASSERT_EQ(removedPaths(outcome), (std::vector<std::string>{folder, insideTwin, otherTwin, plain, shared, twin}));
  EXPECT_TRUE(isPresent(home_.path("Documents-shared")));
  std::map<std::string, int64_t> freed;
  for (const TrashedItemRecord& record : outcome.trashedItems) {
    EXPECT_EQ(record.infoFileBytes, records[record.originalURL]) << record.originalURL;
    freed[record.originalURL] = record.reclaimedBytes - record.infoFileBytes;
  }
  EXPECT_EQ(freed[shared], 0);
  EXPECT_EQ(freed[plain], plainBytes);
  EXPECT_EQ(freed[twin] + freed[otherTwin], twinBytes);
  EXPECT_TRUE(freed[twin] == 0 || freed[otherTwin] == 0);
  EXPECT_EQ(freed[folder] + freed[insideTwin], insideBytes + folderBytes);
  EXPECT_EQ(outcome.reclaimedBytes, twinBytes + insideBytes + folderBytes + plainBytes + allRecords);
}

// The two roads that delete Trash items for good: emptying the home Trash,
// and deleting chosen items of another volume's Trash. The Trash is at
// `root` below the home.
struct TrashRoadCase {
  std::string name;
  std::string root;
  bool volume;

  friend void PrintTo(const TrashRoadCase& test, std::ostream* stream) { *stream << test.name; }
};

class TrashRoadTest : public FreedesktopTrashEmptyingTest, public ::testing::WithParamInterface<TrashRoadCase> {
 protected:
  std::string item(const std::string& name) const { return home_.path(GetParam().root + "/files/" + name); }
  std::string infoOf(const std::string& name) const {
    return home_.path(GetParam().root + "/info/" + name + ".trashinfo");
  }
  // An item of the case's Trash with its info file.
  std::string put(const std::string& name, size_t size = 100) const {
    home_.text(GetParam().root + "/info/" + name + ".trashinfo",
               "[Trash Info]\nPath=/home/u/" + name + "\nDeletionDate=2026-01-02T03:04:05\n");
    return home_.file(GetParam().root + "/files/" + name, size);
  }
  // Empties the home Trash, or deletes `names` of the volume's Trash.
  CleanupOutcome run(const std::vector<std::string>& names) const {
    if (!GetParam().volume) {
      return scanner().emptyUserTrash();
    }
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(item(name));
    }
    return scanner({home_.path(GetParam().root)}).removeVolumeTrashItems(paths);
  }
};

// An item of the Trash on the ignore list, or an entry inside one, is the
// user's to keep: it stays with its info file, as the Trash's figure leaves
// it out; the rest goes. A list that cannot be read keeps everything.
TEST_P(TrashRoadTest, TheIgnoreListKeepsWhatItNames) {
  const std::string kept = put("kept.iso", 3'000);
  const std::string keptInside = put("album/kept.jpg");
  const std::string album = item("album");
  const std::string loose = put("loose.bin", 2'000);
  ignore(kept);
  ignore(keptInside);

  const CleanupOutcome outcome = run({"kept.iso", "album", "loose.bin"});

  const std::string reason = "This item is on the ignore list; it was left in place.";
  std::vector<CleanupFailure> failures = outcome.failures;
  std::sort(failures.begin(), failures.end(),
            [](const CleanupFailure& left, const CleanupFailure& right) { return left.url < right.url; });
  EXPECT_EQ(failures, (std::vector<CleanupFailure>{{album, reason, false}, {kept, reason, false}}))
      << ::testing::PrintToString(outcome.failures);
  EXPECT_EQ(removedPaths(outcome), std::vector<std::string>{loose});
  EXPECT_FALSE(isPresent(loose));
  EXPECT_FALSE(isPresent(infoOf("loose.bin")));
  for (const std::string& path : {kept, infoOf("kept.iso"), keptInside}) {
    EXPECT_TRUE(isPresent(path)) << path;
  }

  const std::string other = put("other.bin");
  home_.text("ignore-list.json", "[{\"addedAt\": ");
  const CleanupOutcome unreadable = run({"other.bin"});
  EXPECT_TRUE(unreadable.trashedItems.empty());
  ASSERT_FALSE(unreadable.failures.empty());
  EXPECT_EQ(unreadable.failures.front().reason,
            "The Ignore List cannot be read (" + ignoreListFile() +
                "); nothing is deleted for good until it is mended or made again. The item was left in place.");
  EXPECT_TRUE(isPresent(other));
  EXPECT_TRUE(isPresent(infoOf("other.bin")));
}

// The Trash's "files" folder swapped for a link to ~/Documents while the
// run goes on: every removal goes through the folder listed, opened once,
// so nothing in ~/Documents is touched (ignored or not), and the Trash's
// own items go with their info files, not their info files alone.
TEST_P(TrashRoadTest, AFolderSwappedForALinkDuringTheRunCannotRedirectTheRemoval) {
  const std::string project = put("project/notes.txt");
  const std::string plain = put("plain.txt");
  const std::string documentsProject = home_.text("Documents/project/report.txt", "report");
  const std::string documentsPlain = home_.text("Documents/plain.txt", "plain");
  ignore(home_.path("Documents/project"));
  const PathSwappingSystemCalls swapping("plain.txt", home_.path(GetParam().root + "/files"), home_.path("Documents"));
  const CleanupOutcome outcome = [&] {
    DirectorySystemCalls::Override override(swapping);
    return run({"project", "plain.txt"});
  }();

  ASSERT_TRUE(swapping.swapped());
  EXPECT_EQ(sorvik::testing::contentsOf(documentsProject), "report");
  EXPECT_EQ(sorvik::testing::contentsOf(documentsPlain), "plain");
  EXPECT_TRUE(outcome.failures.empty()) << ::testing::PrintToString(outcome.failures);
  EXPECT_EQ(removedPaths(outcome), (std::vector<std::string>{plain, item("project")}));
  // The items went from the folder really listed, with their info files.
  EXPECT_TRUE(std::filesystem::is_empty(swapping.moved()));
  EXPECT_FALSE(isPresent(infoOf("project")));
  EXPECT_FALSE(isPresent(infoOf("plain.txt")));
}

// A record whose item is gone (a move killed between writing it and
// renaming its item in left it) goes with the road's run once it is an hour
// old, also when no item is left in the Trash; one written lately may be a
// move under way and stays, as does one the ignore list names.
TEST_P(TrashRoadTest, RecordsLeftWithoutTheirItemGoOnceTheyAreOld) {
  const auto orphan = [&](const std::string& name, std::chrono::hours age) {
    const std::string record = home_.text(GetParam().root + "/info/" + name + ".trashinfo",
                                          "[Trash Info]\nPath=/home/u/" + name + "\nDeletionDate=2026-01-02T03:04:05\n");
    std::filesystem::last_write_time(record, std::filesystem::file_time_type::clock::now() - age);
    return record;
  };
  put("chosen.bin");
  const std::string killed = orphan("killed.bin", std::chrono::hours(2));
  const std::string moving = orphan("moving.bin", std::chrono::hours(0));
  const std::string ignored = orphan("ignored.bin", std::chrono::hours(2));
  ignore(ignored);

  run({"chosen.bin"});
  EXPECT_FALSE(isPresent(killed));
  EXPECT_TRUE(isPresent(moving));
  EXPECT_TRUE(isPresent(ignored));

  // Nothing but records left: the next run takes the old ones all the same.
  const std::string later = orphan("later.bin", std::chrono::hours(3));
  run({"chosen.bin"});
  EXPECT_FALSE(isPresent(later));
  EXPECT_TRUE(isPresent(moving));
}

// A Trash this user cannot read is not an empty Trash. Its items folder
// closed to the user, or open to listing but not to a look at what it
// lists: nothing goes, nothing is counted, and the outcome names the folder
// and why, which makes the run no success; an item asked for by name fails
// with that reason rather than as one no longer there. The run acts as an
// unprivileged user (the tests run as root).
TEST_P(TrashRoadTest, AnUnreadableTrashIsNoEmptyTrash) {
  struct Case {
    const char* name;
    mode_t mode;
    std::string reason;
  };
  const Case cases[] = {
      {"closed", 0000, std::generic_category().message(EACCES)},
      {"listed but not looked into", 0444, "Part of what it holds could not be read (1 entry)"},
  };
  const std::string kept = put("kept.bin", 20'000);
  const std::string files = home_.path(GetParam().root + "/files");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(::chmod(files.c_str(), test.mode), 0);
    CleanupOutcome outcome;
    {
      const sorvik::testing::ActingAsNobody nobody(home_.home());
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      outcome = run({"kept.bin"});
    }
    ASSERT_EQ(::chmod(files.c_str(), 0755), 0);

    EXPECT_TRUE(outcome.trashedItems.empty());
    EXPECT_EQ(outcome.reclaimedBytes, 0);
    EXPECT_EQ(outcome.unreadablePlaces, (std::vector<UnreadablePlace>{{files, test.reason}}));
    if (GetParam().volume) {
      EXPECT_EQ(outcome.failures,
                (std::vector<CleanupFailure>{
                    {kept, "The Trash that holds it cannot be read (" + test.reason + "); it was left in place.",
                     false}}));
    } else {
      EXPECT_TRUE(outcome.failures.empty()) << ::testing::PrintToString(outcome.failures);
      const TrashEmptyingSummary summary = TrashEmptyingSummary::of(outcome);
      EXPECT_FALSE(summary.succeeded);
      EXPECT_EQ(summary.summary.english, "Could not empty the Trash: " + files + " cannot be read (" + test.reason + ").");
    }
    EXPECT_TRUE(isPresent(kept));
    EXPECT_TRUE(isPresent(infoOf("kept.bin")));
  }
}

// A Trash read in part reports what it read and says what it could not:
// with its records' folder closed to the user, the items go all the same,
// and the folder whose records stay is named.
TEST_P(TrashRoadTest, ATrashReadInPartRemovesWhatItReadAndNamesTheRest) {
  const std::string item = put("old.bin", 20'000);
  const std::string files = home_.path(GetParam().root + "/files");
  const std::string info = home_.path(GetParam().root + "/info");
  for (const std::string& path : {files, item}) {
    ASSERT_EQ(::chown(path.c_str(), sorvik::testing::nobodyUser, sorvik::testing::nobodyUser), 0) << path;
  }
  ASSERT_EQ(::chmod(info.c_str(), 0000), 0);
  CleanupOutcome outcome;
  {
    const sorvik::testing::ActingAsNobody nobody(home_.home());
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    outcome = run({"old.bin"});
  }
  ASSERT_EQ(::chmod(info.c_str(), 0755), 0);

  EXPECT_EQ(removedPaths(outcome), std::vector<std::string>{item});
  EXPECT_TRUE(outcome.failures.empty()) << ::testing::PrintToString(outcome.failures);
  EXPECT_FALSE(isPresent(item));
  const std::string denied = std::generic_category().message(EACCES);
  EXPECT_EQ(outcome.unreadablePlaces, (std::vector<UnreadablePlace>{{info, denied}}));
  const TrashEmptyingSummary summary = TrashEmptyingSummary::of(outcome);
  EXPECT_FALSE(summary.succeeded);
  EXPECT_TRUE(summary.summary.english.ends_with(" Part of the Trash could not be read, and what it holds is still "
                                                "there: " + info + " (" + denied + ")."))
      << summary.summary.english;
}

INSTANTIATE_TEST_SUITE_P(Roads, TrashRoadTest,
                         ::testing::Values(TrashRoadCase{"EmptyingTheHomeTrash", ".local/share/Trash", false},
                                           TrashRoadCase{"DeletingItemsOfAVolumesTrash", "volume/.Trash-1000", true}),
                         [](const ::testing::TestParamInfo<TrashRoadCase>& info) { return info.param.name; });


// The Trash's figure and what emptying it frees are the blocks its items
// take, with their info files: a sparse file of no blocks, alone or in a
// folder, adds nothing to either, however long it is (the folder's own
// blocks do).
TEST_F(FreedesktopTrashEmptyingTest, ASparseFileInTheTrashCountsOnlyTheBlocksItTakes) {
  const std::string sparse = trashed("disk.img");
  if (sorvik::testing::makeSparseFile(sparse, int64_t{1} << 30) != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  const std::string folder = trashed("vm");
  sorvik::testing::makeSparseFile(folder + "/disk.img", int64_t{1} << 30);
  const std::string plain = trashed("plain");
  home_.file(".local/share/Trash/files/plain", 10'000);
  const int64_t plainBytes = sorvik::testing::allocatedBytesOf(plain);
  const int64_t record = infoBytes("plain");
  ASSERT_EQ(infoBytes("disk.img"), record);
  ASSERT_EQ(infoBytes("vm"), record);
  const int64_t folderBytes = sorvik::testing::folderBlocksOf(folder);

  const SystemJunkScanReport report = scanner().scan({});
  std::map<std::string, int64_t> offered;
  for (const SystemJunkItem& item : report.items) {
    if (item.category == SystemJunkCategory::trashBins) {
      offered[item.url] = item.sizeBytes;
    }
  }
  EXPECT_EQ(offered, (std::map<std::string, int64_t>{
                         {sparse, record}, {plain, plainBytes + record}, {folder, folderBytes + record}}));

  const CleanupOutcome outcome = scanner().emptyUserTrash();
  ASSERT_EQ(removedPaths(outcome), (std::vector<std::string>{sparse, plain, folder}));
  std::map<std::string, int64_t> freed;
  for (const TrashedItemRecord& record : outcome.trashedItems) {
    freed[record.originalURL] = record.reclaimedBytes;
  }
  EXPECT_EQ(freed, (std::map<std::string, int64_t>{
                       {sparse, record}, {plain, plainBytes + record}, {folder, folderBytes + record}}));
  EXPECT_EQ(outcome.reclaimedBytes, plainBytes + folderBytes + 3 * record);
}

TEST_F(FreedesktopTrashEmptyingTest, AnEmptyOrMissingTrashGivesAnEmptyOutcome) {
  CleanupOutcome outcome = scanner().emptyUserTrash();
  EXPECT_TRUE(outcome.trashedItems.empty());
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.reclaimedBytes, 0);
  home_.folder(".local/share/Trash/files");
  outcome = scanner().emptyUserTrash();
  EXPECT_TRUE(outcome.trashedItems.empty());
  EXPECT_TRUE(outcome.failures.empty());
}

TEST(MacOSTrashEmptyingTest, EveryEntryOfDotTrashGoesHiddenOnesIncluded) {
  JunkHome home;
  const std::string store = home.file(".Trash/.DS_Store", 10);
  const std::string folder = home.folder(".Trash/old folder");
  home.file(".Trash/old folder/a.txt", 3'000);
  const SystemJunkScanner scanner(JunkLocationProfile::macOSHome(home.home()), 2);
  const CleanupOutcome outcome = scanner.emptyUserTrash();
  EXPECT_EQ(removedPaths(outcome), (std::vector<std::string>{store, folder}));
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_TRUE(isPresent(home.path(".Trash")));
}

TEST(TrashEmptyingSummaryTest, SaysWhatHappened) {
  const auto removed = [](int count) {
    CleanupOutcome outcome;
    for (int index = 0; index < count; ++index) {
      outcome.trashedItems.push_back({"/t/" + std::to_string(index), std::nullopt, 1'500});
      outcome.reclaimedBytes += 1'500;
    }
    return outcome;
  };
  struct Case {
    const char* label;
    CleanupOutcome outcome;
    bool succeeded;
    const char* english;
    const char* turkish;
    const char* detail;
  };
  CleanupOutcome someFailed = removed(3);
  someFailed.failures.push_back({"/t/x", "Operation not permitted", false});
  CleanupOutcome allFailed;
  allFailed.failures.push_back({"/t/a", "Protected folder.", true});
  allFailed.failures.push_back({"/t/b", "Operation not permitted", false});
  CleanupOutcome unreadable;
  unreadable.unreadablePlaces.push_back({"/h/Trash/files", "Permission denied"});
  CleanupOutcome twoUnreadable = unreadable;
  twoUnreadable.unreadablePlaces.push_back({"/v/.Trash-1000/files", "Permission denied"});
  CleanupOutcome removedBesideUnread = removed(3);
  removedBesideUnread.unreadablePlaces.push_back({"/h/Trash/info", "Permission denied"});
  CleanupOutcome failedBesideUnread = allFailed;
  failedBesideUnread.unreadablePlaces.push_back({"/h/Trash/files", "Part of what it holds could not be read (2 entries)"});
  const Case cases[] = {
      {"empty", CleanupOutcome{}, true, "Trash is already empty.", "Çöp Sepeti zaten boş.", ""},
      {"some failed", someFailed, false,
       "Emptied 3 item(s) from Trash — freed 4.5 KB. 1 item(s) could not be removed; first reason: Operation not "
       "permitted",
       "Çöp Sepetinden 3 öğe silindi — 4,5 KB alan açıldı. 1 öğe silinemedi; ilk neden: Operation not permitted",
       "Operation not permitted"},
      {"every item failed", allFailed, false,
       "Could not empty the Trash: 2 item(s) failed. First reason: Protected folder.",
       "Çöp Sepeti boşaltılamadı: 2 öğe silinemedi. İlk neden: Protected folder.",
       "Protected folder.\nOperation not permitted"},
      // A Trash that could not be read is no empty one, nor a success.
      {"unreadable", unreadable, false, "Could not empty the Trash: /h/Trash/files cannot be read (Permission denied).",
       "Çöp Sepeti boşaltılamadı: /h/Trash/files okunamıyor (Permission denied).",
       "/h/Trash/files: Permission denied"},
      {"two unreadable", twoUnreadable, false,
       "Could not empty the Trash: /h/Trash/files cannot be read (Permission denied) and 1 more place(s).",
       "Çöp Sepeti boşaltılamadı: /h/Trash/files okunamıyor (Permission denied) ve 1 yer daha.",
       "/h/Trash/files: Permission denied\n/v/.Trash-1000/files: Permission denied"},
      {"removed beside a place not read", removedBesideUnread, false,
       "Emptied 3 item(s) from Trash — freed 4.5 KB. Part of the Trash could not be read, and what it holds is still "
       "there: /h/Trash/info (Permission denied).",
       "Çöp Sepetinden 3 öğe silindi — 4,5 KB alan açıldı. Çöp Sepetinin bir kısmı okunamadı ve içindekiler yerinde "
       "duruyor: /h/Trash/info (Permission denied).",
       "/h/Trash/info: Permission denied"},
      {"failed beside a place not read", failedBesideUnread, false,
       "Could not empty the Trash: 2 item(s) failed. First reason: Protected folder. Part of the Trash could not be "
       "read, and what it holds is still there: /h/Trash/files (Part of what it holds could not be read (2 entries)).",
       "Çöp Sepeti boşaltılamadı: 2 öğe silinemedi. İlk neden: Protected folder. Çöp Sepetinin bir kısmı okunamadı ve "
       "içindekiler yerinde duruyor: /h/Trash/files (Part of what it holds could not be read (2 entries)).",
       "Protected folder.\nOperation not permitted\n/h/Trash/files: Part of what it holds could not be read (2 "
       "entries)"},
  };
  for (const Case& test : cases) {
    const TrashEmptyingSummary summary = TrashEmptyingSummary::of(test.outcome);
    EXPECT_EQ(summary.succeeded, test.succeeded) << test.label;
    EXPECT_EQ(summary.summary.english, test.english) << test.label;
    EXPECT_EQ(summary.detailOutput, test.detail) << test.label;
    EXPECT_EQ(summary.summary.turkish, test.turkish) << test.label;
  }
}

}  // namespace
}  // namespace sorvik
