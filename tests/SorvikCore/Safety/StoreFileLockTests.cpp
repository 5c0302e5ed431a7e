#include "SorvikCore/Safety/StoreFileLock.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "SorvikCore/support/KilledStoreWriter.h"
#include "support/ActingAsNobody.h"
#include "support/ConcurrentWriters.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace sorvik {
namespace {

using sorvik::testing::ActingAsNobody;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::isPresent;
using sorvik::testing::killedAt;
using sorvik::testing::namesIn;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::nobodyUser;
using sorvik::testing::OpenToNobody;
using sorvik::testing::RemovingProcess;

class StoreFileLockTest : public ::testing::Test {
 protected:
  // Whether another process could take the lock now: an flock belongs to
  // the open file, so one opened here stands in for another process's. The
  // lock is the lock file beside the store, and the store file itself
  // where there is one (what earlier versions lock).
  bool lockIsFree() const { return lockFileIsFree() && storeFileIsFree(); }
  bool lockFileIsFree() const { return canLock(lockFile_, O_RDWR | O_CREAT | O_CLOEXEC); }
  bool storeFileIsFree() const {
    struct stat entry {};
    return ::lstat(file_.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode) ||
           canLock(file_, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }

  TemporaryFolder folder_;
  std::filesystem::path file_ = folder_ / "Velmora/Sorvik/store.json";
  std::filesystem::path lockFile_ = folder_ / "Velmora/Sorvik/store.json.lock";

 private:
  static bool canLock(const std::filesystem::path& path, int flags) {
    const vorn::UniqueDescriptor descriptor(::open(path.c_str(), flags, 0600));
    return descriptor.get() >= 0 && ::flock(descriptor.get(), LOCK_EX | LOCK_NB) == 0;
  }
};

// The lock file is the lock whatever holds the store's name, made on the
// first change and kept; a store file there is locked as well. A lock
// makes no store file.
TEST_F(StoreFileLockTest, IsHeldOnTheLockFileAndTheStoreFileUntilDestroyed) {
  {
    const StoreFileLock lock(file_);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(lock.resolvedFile(), std::filesystem::canonical(file_.parent_path()) / "store.json");
    EXPECT_FALSE(lockFileIsFree());
  }
  EXPECT_TRUE(lockIsFree());
  EXPECT_FALSE(isPresent(file_));
  struct stat info {};
  ASSERT_EQ(::lstat(lockFile_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, 0);

  vorn::writeFileAtomically(file_, "[]");
  {
    const StoreFileLock lock(file_);
    EXPECT_FALSE(lockFileIsFree());
    EXPECT_FALSE(storeFileIsFree());
  }
  EXPECT_TRUE(lockIsFree());
  EXPECT_EQ(contentsOf(file_), "[]");

  std::filesystem::remove(file_);
  std::filesystem::create_directories(file_);  // something that is no file holds the store's name
  {
    const StoreFileLock lock(file_);
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lockFileIsFree());
  }
  EXPECT_TRUE(lockIsFree());
}

// Every name of the store reaches the same file, so each takes the one lock.
TEST_F(StoreFileLockTest, EveryNameOfTheStoreTakesTheSameLock) {
  std::filesystem::create_directories(file_.parent_path());
  vorn::writeFileAtomically(file_, "[]");
  std::filesystem::create_directory_symlink(file_.parent_path(), folder_ / "alias");
  std::filesystem::create_symlink(file_, folder_ / "alias.json");
  const std::filesystem::path real = std::filesystem::canonical(file_);
  for (const std::filesystem::path& name : {folder_ / "alias/store.json", folder_ / "alias.json",
                                            folder_ / "Velmora/./Sorvik/../Sorvik/store.json"}) {
    const StoreFileLock lock(name);
    EXPECT_TRUE(lock.held()) << name;
    EXPECT_EQ(lock.resolvedFile(), real) << name;
    EXPECT_FALSE(lockIsFree()) << name;
  }
  EXPECT_TRUE(lockIsFree());
}

// An empty store file holds nothing to keep: it reads as missing (earlier
// versions made one to carry their lock), and a change writes over it
// without keeping a damaged copy aside.
TEST_F(StoreFileLockTest, AnEmptyStoreFileCountsAsMissing) {
  std::filesystem::create_directories(file_.parent_path());
  vorn::writeFileAtomically(file_, "");
  EXPECT_FALSE(IgnoreListStore(file_).load().unreadable);
  const auto added = IgnoreListStore(file_).add("/data/x");
  EXPECT_TRUE(added.saved());
  EXPECT_FALSE(added.damagedFileMovedTo);

  vorn::writeFileAtomically(file_, "");
  const auto recorded = CleanupHistoryStore(file_).recordSmartScan(80);
  EXPECT_TRUE(recorded.saved());
  EXPECT_FALSE(recorded.damagedFileMovedTo);
  // Nothing but the store and its lock file lies in its folder.
  EXPECT_EQ(namesIn(file_.parent_path()), (std::set<std::string>{"store.json", "store.json.lock"}));
}

TEST_F(StoreFileLockTest, AThreadHoldingTheLockCanStillChangeTheStore) {
  const StoreFileLock outer(file_);
  {
    const StoreFileLock nested(file_);
    EXPECT_TRUE(nested.held());
    EXPECT_TRUE(IgnoreListStore(file_).add("/data/x").saved());
  }
  EXPECT_FALSE(lockIsFree());  // the nested holders leave the outer one's lock in place
  EXPECT_EQ(IgnoreListStore(file_).loadEntries().size(), 1u);
}

struct ReleaseCase {
  std::string name;
  std::function<void(const std::filesystem::path& file)> change;
};

class StoreFileLockReleaseTest : public StoreFileLockTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(StoreFileLockReleaseTest, EveryChangeLeavesTheLockFree) {
  std::filesystem::create_directories(file_.parent_path());
  GetParam().change(file_);
  EXPECT_TRUE(lockIsFree());
  // Nothing of the finished change is taken for a lock this thread still holds.
  const StoreFileLock next(file_);
  EXPECT_FALSE(lockIsFree());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StoreFileLockReleaseTest,
    ::testing::Values(
        ReleaseCase{"Add", [](const auto& file) { IgnoreListStore(file).add("/a"); }},
        ReleaseCase{"AddListed",
                    [](const auto& file) {
                      IgnoreListStore(file).add("/a");
                      IgnoreListStore(file).add("/a");
                    }},
        ReleaseCase{"AddRefused", [](const auto& file) { IgnoreListStore(file).add("/data/caf\xE9"); }},
        ReleaseCase{"Remove", [](const auto& file) { IgnoreListStore(file).remove("/a"); }},
        ReleaseCase{"ClearAll", [](const auto& file) { IgnoreListStore(file).clearAll(); }},
        ReleaseCase{"DamagedFileKeptAside",
                    [](const auto& file) {
                      vorn::writeFileAtomically(file, "[{");
                      IgnoreListStore(file).add("/a");
                    }},
        ReleaseCase{"WriteFailed",
                    [](const auto& file) {
                      std::filesystem::create_directories(file);  // a folder where the file should be
                      CleanupHistoryStore(file).recordCleanup("trash", 1, 1, "");
                    }},
        ReleaseCase{"RecordCleanup", [](const auto& file) { CleanupHistoryStore(file).recordCleanup("trash", 1, 1, ""); }},
        ReleaseCase{"RecordSmartScan", [](const auto& file) { CleanupHistoryStore(file).recordSmartScan(50); }}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

struct StandInCase {
  std::string name;
  std::function<void(const std::filesystem::path& lockFile, const std::filesystem::path& elsewhere)> make;
  std::errc error;
};

class StoreFileLockStandInTest : public StoreFileLockTest, public ::testing::WithParamInterface<StandInCase> {};

// The lock file's name is never opened through a link nor waited on, nor
// is what lies there replaced: anything but a file there refuses every
// change, whatever holds the store's name, and is left alone.
TEST_P(StoreFileLockStandInTest, AnythingButAFileAtTheLockFilesNameRefusesTheChangeAndIsLeftAlone) {
  std::filesystem::create_directories(file_.parent_path());
  const std::filesystem::path elsewhere = folder_ / "elsewhere";
  GetParam().make(lockFile_, elsewhere);
  const std::string before = contentsOf(elsewhere);
  const std::filesystem::file_type kind = std::filesystem::symlink_status(lockFile_).type();

  for (const bool storeThere : {false, true}) {
    SCOPED_TRACE(storeThere ? "a store file" : "no store file");
    if (storeThere) {
      vorn::writeFileAtomically(file_, "[]");
    }
    {
      const StoreFileLock lock(file_);
      EXPECT_EQ(lock.error(), GetParam().error);
    }
    EXPECT_EQ(IgnoreListStore(file_).add("/data/x").writeError, GetParam().error);
    EXPECT_EQ(contentsOf(elsewhere), before);  // a link is not followed, nor its target created
    EXPECT_EQ(std::filesystem::symlink_status(lockFile_).type(), kind);
  }
  EXPECT_EQ(contentsOf(file_), "[]");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreFileLockStandInTest,
    ::testing::Values(StandInCase{"DanglingLink",
                                  [](const auto& lockFile, const auto& elsewhere) {
                                    std::filesystem::create_symlink(elsewhere, lockFile);
                                  },
                                  std::errc::too_many_symbolic_link_levels},
                      StandInCase{"LinkToAFile",
                                  [](const auto& lockFile, const auto& elsewhere) {
                                    vorn::writeFileAtomically(elsewhere, "someone else's");
                                    std::filesystem::create_symlink(elsewhere, lockFile);
                                  },
                                  std::errc::too_many_symbolic_link_levels},
                      StandInCase{"Folder",
                                  [](const auto& lockFile, const auto&) { std::filesystem::create_directory(lockFile); },
                                  std::errc::is_a_directory},
                      StandInCase{"Fifo",
                                  [](const auto& lockFile, const auto&) { ::mkfifo(lockFile.c_str(), 0600); },
                                  std::errc::operation_not_supported}),
    [](const ::testing::TestParamInfo<StandInCase>& info) { return info.param.name; });

// Which writers may enter the store's folder but not read it (as on a
// network folder, they cannot lock the folder itself).
enum class UnreadableFolder { forNone, forAll, forHalf };

// The roads by which writers in several processes reach one store at once:
// half of them by the store's own name, half by `otherName`, while another
// process perhaps keeps removing "<store>.lock", and some writers perhaps
// cannot read the store's folder.
struct RoadCase {
  std::string name;
  bool lockFileRemoved;
  std::function<std::filesystem::path(const std::filesystem::path& file, const std::filesystem::path& outside)>
      otherName;
  UnreadableFolder unreadableFolder = UnreadableFolder::forNone;

  friend void PrintTo(const RoadCase& test, std::ostream* stream) { *stream << test.name; }
};

const auto byItsOwnName = [](const std::filesystem::path& file, const std::filesystem::path&) { return file; };

const std::vector<RoadCase> roadCases{
    {"LockFileRemovedMeanwhile", true, [](const auto& file, const auto&) { return file; }},
    {"ThroughALinkToTheFile", false,
     [](const auto& file, const auto& outside) {
       std::filesystem::create_symlink(file, outside / "alias.json");
       return outside / "alias.json";
     }},
    {"ThroughALinkToTheFolder", false,
     [](const auto& file, const auto& outside) {
       std::filesystem::create_directory_symlink(file.parent_path(), outside / "alias");
       return outside / "alias" / file.filename();
     }},
    {"ThroughALinkWhileTheLockFileIsRemoved", true,
     [](const auto& file, const auto& outside) {
       std::filesystem::create_symlink(file, outside / "alias.json");
       return outside / "alias.json";
     }},
    // Writers that cannot lock the folder hold a lock nobody can take away
    // by removing a file beside the store...
    {"FolderUnreadableWhileTheLockFileIsRemoved", true, byItsOwnName, UnreadableFolder::forAll},
    // ...and the same lock as the writers that could lock the folder.
    {"FolderUnreadableForHalfTheWriters", false, byItsOwnName, UnreadableFolder::forHalf},
    {"FolderUnreadableForHalfWhileTheLockFileIsRemoved", true, byItsOwnName, UnreadableFolder::forHalf},
};

class StoreLockRoadTest : public StoreFileLockTest, public ::testing::WithParamInterface<RoadCase> {
 protected:
  static constexpr int writers = 8;
  static constexpr int changesEach = 25;

  void SetUp() override {
    if (GetParam().unreadableFolder == UnreadableFolder::forHalf && ::geteuid() != 0) {
      GTEST_SKIP() << "only root can run writers that read the folder beside writers that cannot";
    }
  }

  // Runs `change` `changesEach` times in each writer process, with the name
  // that writer reaches the store by.
  void runWriters(const std::function<bool(const std::filesystem::path& name, int writer, int index)>& change) {
    const std::filesystem::path other = GetParam().otherName(file_, folder_.path());
    const UnreadableFolder unreadable = GetParam().unreadableFolder;
    const bool root = ::geteuid() == 0;
    // The folder may be entered and written but not read: by nobody but
    // root, or, for a user who is not root, by nobody at all.
    std::optional<OpenToNobody> open;
    if (unreadable != UnreadableFolder::forNone) {
      open.emplace(file_.parent_path());
      ASSERT_EQ(::chmod(file_.parent_path().c_str(), 0333), 0);
    }
    const auto cannotReadTheFolder = [&](int writer) {
      return root && (unreadable == UnreadableFolder::forAll ||
                      (unreadable == UnreadableFolder::forHalf && writer % 2 == 1));
    };
    std::optional<RemovingProcess> remover;
    if (GetParam().lockFileRemoved) {
      remover.emplace(lockFile_);
    }
    const int failed = sorvik::testing::runInConcurrentProcesses(writers, [&](int writer) {
      if (cannotReadTheFolder(writer) && (::setegid(nobodyUser) != 0 || ::seteuid(nobodyUser) != 0)) {
        return false;
      }
      const std::filesystem::path& name = writer % 2 == 0 ? file_ : other;
      for (int index = 0; index < changesEach; ++index) {
        if (!change(name, writer, index)) {
          return false;
        }
      }
      return true;
    });
    EXPECT_EQ(failed, 0);
  }
};

TEST_P(StoreLockRoadTest, EveryAddToTheIgnoreListIsKept) {
  // On a tmpfs where one can be mounted: the same locks and renames, without
  // waiting on the disk for every write's fsync.
  const MountedTmpfs tmpfs(file_.parent_path());
  const auto pathOf = [](int writer, int index) {
    return "/data/writer-" + std::to_string(writer) + "/" + std::to_string(index);
  };
  ASSERT_TRUE(IgnoreListStore(file_).add("/data/first").saved());  // a link to the file needs the file
  runWriters([&](const std::filesystem::path& name, int writer, int index) {
    return IgnoreListStore(name).add(pathOf(writer, index)).saved();
  });

  std::set<std::string> expected{"/data/first"};
  for (int writer = 0; writer < writers; ++writer) {
    for (int index = 0; index < changesEach; ++index) {
      expected.insert(pathOf(writer, index));
    }
  }
  const std::set<std::string> kept = IgnoreListStore(file_).loadPathSet();
  EXPECT_EQ(kept.size(), expected.size());
  EXPECT_EQ(kept, expected);
}

TEST_P(StoreLockRoadTest, EveryRecordCountsInTheHistory) {
  const MountedTmpfs tmpfs(file_.parent_path());
  ASSERT_TRUE(CleanupHistoryStore(file_).recordCleanup("trash", 1, 1, "first").saved());
  runWriters([](const std::filesystem::path& name, int, int) {
    return CleanupHistoryStore(name).recordCleanup("trash", 1, 10, "one").saved();
  });

  const CleanupLifetimeStats stats = CleanupHistoryStore(file_).load();
  EXPECT_EQ(stats.totalItemsCleaned, 1 + writers * changesEach);
  EXPECT_EQ(stats.totalReclaimedBytes, 1 + 10 * writers * changesEach);
  EXPECT_EQ(stats.entries.size(), CleanupLifetimeStats::maximumEntries);
}

INSTANTIATE_TEST_SUITE_P(Roads, StoreLockRoadTest, ::testing::ValuesIn(roadCases),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return info.param.name; });

// One of the stores, changed by a key of its own at each change, and the
// keys of the changes its file holds.
struct KeyedStore {
  std::string name;
  std::function<bool(const std::filesystem::path& file, const std::string& key)> change;  // true when saved
  std::function<std::set<std::string>(const std::filesystem::path& file)> kept;

  friend void PrintTo(const KeyedStore& store, std::ostream* stream) { *stream << store.name; }
};

const KeyedStore keyedIgnoreList{
    "IgnoreList",
    [](const auto& file, const std::string& key) { return IgnoreListStore(file).add("/data/" + key).saved(); },
    [](const auto& file) {
      std::set<std::string> keys;
      for (const std::string& path : IgnoreListStore(file).loadPathSet()) {
        keys.insert(path.substr(std::string("/data/").size()));
      }
      return keys;
    }};

// Each record a move to the Trash, remembered by its place in the Trash.
const KeyedStore keyedHistory{
    "History",
    [](const auto& file, const std::string& key) {
      return CleanupHistoryStore(file)
          .recordTrashMove("trash", {TrashedItemRecord{"/data/" + key, "/trash/files/" + key, 1}}, key)
          .saved();
    },
    [](const auto& file) {
      std::set<std::string> keys;
      for (const CountedTrashItem& item : CleanupHistoryStore(file).load().countedTrashItems) {
        keys.insert(item.trashPath.substr(std::string("/trash/files/").size()));
      }
      return keys;
    }};

// What another program does to the store's files in the moment between a
// writer's lock and its write, and undoes once another writer has come to
// the store meanwhile.
struct Disturbance {
  std::string name;
  bool startsWithAStore;  // else a link that leads to no file holds the store's name
  std::function<bool(int write)> disturbs;  // which writes (counted from 0 over all writers)
  // Given the file the writer locked and the store's kind; returns the undo.
  std::function<std::function<void()>(const std::filesystem::path& store, const KeyedStore& kind,
                                      std::set<std::string>& removed)>
      disturb;
  // Whether a second writer may come inside meanwhile (then the write
  // that comes second must notice and start again).
  bool secondWriterMayEnter;

  friend void PrintTo(const Disturbance& test, std::ostream* stream) { *stream << test.name; }
};

const std::vector<Disturbance> disturbances{
    // Renamed away and back, never over anything: for that moment the
    // store's name holds no file.
    {"RenamedAwayAndBack", true, [](int) { return true; },
     [](const std::filesystem::path& store, const KeyedStore&, std::set<std::string>&) -> std::function<void()> {
       static std::atomic<int> moves{0};
       const std::filesystem::path away = store.string() + ".away-" + std::to_string(moves++);
       if (::renameat2(AT_FDCWD, store.c_str(), AT_FDCWD, away.c_str(), RENAME_NOREPLACE) != 0) {
         ADD_FAILURE() << "could not rename the store away: " << std::strerror(errno);
         return {};
       }
       return [store, away] {
         EXPECT_EQ(::renameat2(AT_FDCWD, away.c_str(), AT_FDCWD, store.c_str(), RENAME_NOREPLACE), 0)
             << "the store could not be put back: " << std::strerror(errno);
       };
     },
     false},
    // Removed once, in the middle of the run: what it held is gone; every
    // change saved after it must be in the store made anew.
    {"RemovedOnce", true, [](int write) { return write == 40; },
     [](const std::filesystem::path& store, const KeyedStore& kind, std::set<std::string>& removed) {
       removed = kind.kept(store);
       EXPECT_EQ(::unlink(store.c_str()), 0);
       return std::function<void()>{};
     },
     false},
    // The lock file deleted while the store's name holds no file: the next
    // writer makes a new one and comes in.
    {"LockFileDeletedWhileNoFileHoldsTheName", false, [](int write) { return write == 0; },
     [](const std::filesystem::path& store, const KeyedStore&, std::set<std::string>&) {
       EXPECT_EQ(::unlink(StoreFileLock::lockFileFor(store).c_str()), 0);
       return std::function<void()>{};
     },
     true},
};

class StoreInterleavingTest : public StoreFileLockTest,
                              public ::testing::WithParamInterface<std::tuple<KeyedStore, Disturbance>> {};

// Eight writers make 25 changes each while the store's files are disturbed
// exactly between a writer's lock and its write: the moments of the locks
// put the disturbance there, and keep it until another writer has come to
// the store (waiting for the lock, or inside), or none can come any more.
// The last writer starts only once the first disturbance is made, so that
// one writer always comes. Afterwards the file the store's name leads to
// holds every change reported saved.
TEST_P(StoreInterleavingTest, EveryChangeReportedSavedIsInTheStore) {
  const auto& [kind, disturbance] = GetParam();
  const MountedTmpfs tmpfs(file_.parent_path());
  constexpr int writers = 8;
  constexpr int changesEach = 25;
  if (disturbance.startsWithAStore) {
    ASSERT_TRUE(kind.change(file_, "first"));
  } else {
    std::filesystem::create_directories(file_.parent_path());
    std::filesystem::create_symlink(folder_ / "nowhere", file_);
  }

  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;   // writers waiting for a lock now
  int arrivals = 0;  // waits and writes begun
  int finished = 0;
  int writes = 0;
  bool disturbing = false;
  bool disturbedOnce = false;
  bool secondWriterEntered = false;
  std::set<std::string> removed;

  StoreFileLock::Moments moments;
  moments.waitBegins = [&] {
    const std::lock_guard lock(mutex);
    ++waiting;
    ++arrivals;
    changed.notify_all();
  };
  moments.waitEnds = [&] {
    const std::lock_guard lock(mutex);
    --waiting;
    changed.notify_all();
  };
  moments.writeBegins = [&](const std::filesystem::path& store) {
    std::unique_lock lock(mutex);
    ++arrivals;
    changed.notify_all();
    if (disturbing) {
      secondWriterEntered = true;
      return;
    }
    if (!disturbance.disturbs(writes++)) {
      return;
    }
    disturbing = true;
    lock.unlock();
    const std::function<void()> undo = disturbance.disturb(store, kind, removed);
    lock.lock();
    disturbedOnce = true;
    const int before = arrivals;
    changed.notify_all();
    changed.wait(lock, [&] { return arrivals > before || waiting + finished == writers - 1; });
    lock.unlock();
    if (undo) {
      undo();
    }
    lock.lock();
    disturbing = false;
  };
  StoreFileLock::reportMoments(&moments);

  std::vector<std::vector<std::string>> saved(writers);
  std::atomic<int> notSaved{0};
  sorvik::testing::runInConcurrentThreads(writers, [&](int writer) {
    if (writer == writers - 1) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return disturbedOnce || finished == writers - 1; });
    }
    for (int index = 0; index < changesEach; ++index) {
      const std::string key = "w" + std::to_string(writer) + "-" + std::to_string(index);
      if (kind.change(file_, key)) {
        saved[static_cast<size_t>(writer)].push_back(key);
      } else {
        ++notSaved;
      }
    }
    const std::lock_guard lock(mutex);
    ++finished;
    changed.notify_all();
    return true;
  });
  StoreFileLock::reportMoments(nullptr);

  const std::set<std::string> kept = kind.kept(file_);
  std::vector<std::string> lost;
  const auto expect = [&](const std::string& key) {
    if (!removed.contains(key) && !kept.contains(key)) {
      lost.push_back(key);
    }
  };
  if (disturbance.startsWithAStore) {
    expect("first");
  }
  for (const auto& keys : saved) {
    std::for_each(keys.begin(), keys.end(), expect);
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " changes reported saved are not in the store, the first "
                            << lost.front();
  EXPECT_EQ(notSaved, 0);
  EXPECT_TRUE(disturbedOnce);
  if (!disturbance.secondWriterMayEnter) {
    EXPECT_FALSE(secondWriterEntered) << "a second writer came inside while the store was disturbed";
  }
}

INSTANTIATE_TEST_SUITE_P(Disturbances, StoreInterleavingTest,
                         ::testing::Combine(::testing::Values(keyedIgnoreList, keyedHistory),
                                            ::testing::ValuesIn(disturbances)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// Where a writer is killed, and what the store is then: a writer killed at
// any step of its write leaves nothing that keeps the next change from
// being made, and nothing of its own beside the store once that is made.
struct CrashCase {
  std::string name;
  bool storeBefore;  // the store holds "first" before the killed change
  StoreFileLock::WriteStep step;
  // Another program puts its own copy of the store (which adds "outside")
  // in the store's place between the killed writer's read and its write.
  bool anotherProgramsCopy;
  std::set<std::string> kept;  // what the store holds after the next change ("next")

  friend void PrintTo(const CrashCase& test, std::ostream* stream) { *stream << test.name; }
};

const std::vector<CrashCase> crashCases{
    {"NewStoreBeforeItsFirstWrite", false, StoreFileLock::WriteStep::swapBegins, false, {"next"}},
    {"BeforeTheSwap", true, StoreFileLock::WriteStep::swapBegins, false, {"first", "next"}},
    // The new file holds the store's place: its change is in the store,
    // though it was never said to be saved.
    {"InsideTheSwap", true, StoreFileLock::WriteStep::swapped, false, {"first", "killed", "next"}},
    // The swap took the other program's file out of the store's place: it
    // goes back, and the killed change (made on an older read) goes.
    {"InsideTheSwapOfAnotherProgramsCopy", true, StoreFileLock::WriteStep::swapped, true,
     {"first", "outside", "next"}},
};

class StoreCrashTest : public StoreFileLockTest,
                       public ::testing::WithParamInterface<std::tuple<KeyedStore, CrashCase>> {};

TEST_P(StoreCrashTest, TheNextChangeRepairsWhatAKilledWriterLeft) {
  const auto& [kind, crash] = GetParam();
  std::filesystem::create_directories(file_.parent_path());
  if (crash.storeBefore) {
    ASSERT_TRUE(kind.change(file_, "first"));
  }
  const std::filesystem::path copy = folder_ / "elsewhere" / file_.filename();
  if (crash.anotherProgramsCopy) {
    ASSERT_TRUE(kind.change(copy, "first"));
    ASSERT_TRUE(kind.change(copy, "outside"));
  }
  ASSERT_TRUE(killedAt(crash.step, [&] { kind.change(file_, "killed"); },
                       [&](const std::filesystem::path& store) {
                         if (crash.anotherProgramsCopy) {
                           ASSERT_EQ(::rename(copy.c_str(), store.c_str()), 0);
                         }
                       }));
  // What it left: a file beside the store and its lock.
  std::set<std::string> left = namesIn(file_.parent_path());
  left.erase("store.json");
  left.erase("store.json.lock");
  EXPECT_EQ(left.size(), 1u);

  EXPECT_TRUE(kind.change(file_, "next"));
  EXPECT_EQ(kind.kept(file_), crash.kept);
  EXPECT_EQ(namesIn(file_.parent_path()),
            (std::set<std::string>{"store.json", "store.json.lock"}));
}

INSTANTIATE_TEST_SUITE_P(Steps, StoreCrashTest,
                         ::testing::Combine(::testing::Values(keyedIgnoreList, keyedHistory),
                                            ::testing::ValuesIn(crashCases)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// A writer at work holds its new file: a change that comes inside meanwhile
// (the lock file removed under it, say) leaves that file alone, and removes
// it once no one holds it, its writer gone.
TEST_F(StoreFileLockTest, ALiveWritersNewFileIsNotTakenForALeftover) {
  std::filesystem::create_directories(file_.parent_path());
  ASSERT_TRUE(IgnoreListStore(file_).add("/data/first").saved());
  struct stat store {};
  ASSERT_EQ(::stat(file_.c_str(), &store), 0);
  const std::filesystem::path unnamed = file_.parent_path() / "store.json.tmp-abcdefghij";
  vorn::UniqueDescriptor writer(::open(unnamed.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_GE(writer.get(), 0);
  ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
  struct stat made {};
  ASSERT_EQ(::fstat(writer.get(), &made), 0);
  // Named as a writer names it right before its swap.
  const std::filesystem::path named = unnamed.string() + "-" + std::to_string(made.st_ino) + "-" +
                                      std::to_string(store.st_ino);
  ASSERT_EQ(::rename(unnamed.c_str(), named.c_str()), 0);

  ASSERT_TRUE(IgnoreListStore(file_).add("/data/second").saved());
  EXPECT_TRUE(isPresent(named));
  writer.reset();
  ASSERT_TRUE(IgnoreListStore(file_).add("/data/third").saved());
  EXPECT_FALSE(isPresent(named));
  EXPECT_EQ(IgnoreListStore(file_).loadPathSet(), (std::set<std::string>{"/data/first", "/data/second", "/data/third"}));
}

// A run as root (a `sudo` that kept the user's home) with a umask of 077
// leaves nothing of the store the user cannot change afterwards: its lock
// file and its file are the user's, the lock file 0644. The user is the
// unprivileged one of ActingAsNobody, whose folder holds the stores.
TEST_F(StoreFileLockTest, ARunAsRootLeavesTheStoresTheirUsers) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  const std::filesystem::path stores = folder_.makeFolder("home/data");
  ASSERT_EQ(::chown(stores.parent_path().c_str(), nobodyUser, nobodyUser), 0);
  ASSERT_EQ(::chown(stores.c_str(), nobodyUser, nobodyUser), 0);
  const std::filesystem::path list = stores / "Velmora/Sorvik/ignore-list.json";
  const std::filesystem::path history = stores / "Velmora/Sorvik/cleanup-history.json";
  const mode_t umask = ::umask(077);
  const bool listSaved = IgnoreListStore(list).add("/data/by-root").saved();
  const bool historySaved = CleanupHistoryStore(history).recordSmartScan(50).saved();
  ::umask(umask);
  ASSERT_TRUE(listSaved);
  ASSERT_TRUE(historySaved);
  for (const std::filesystem::path& path :
       {stores / "Velmora", stores / "Velmora/Sorvik", list, StoreFileLock::lockFileFor(list), history,
        StoreFileLock::lockFileFor(history)}) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_uid, nobodyUser) << path;
    EXPECT_EQ(info.st_gid, nobodyUser) << path;
    if (path.extension() == ".lock") {
      EXPECT_EQ(info.st_mode & 07777, 0644u) << path;
    }
  }
  const ActingAsNobody nobody(stores);
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  EXPECT_TRUE(IgnoreListStore(list).add("/data/by-the-user").saved());
  EXPECT_TRUE(CleanupHistoryStore(history).recordSmartScan(70).saved());
}

// A lock file the user cannot open for writing, where a run as another user
// left it: in a folder of the user's own it is the application's alone, made
// anew, and the change is made; in a folder of another's it is left as it
// is, locked as it can be (for reading), or the change is refused.
struct ForeignLockCase {
  std::string name;
  bool usersFolder;  // else root's, open to all (0777)
  mode_t lockMode;   // of root's lock file
  bool saved;
  bool madeAnew;  // the lock file is the user's afterwards

  friend void PrintTo(const ForeignLockCase& test, std::ostream* stream) { *stream << test.name; }
};

class StoreForeignLockTest : public StoreFileLockTest, public ::testing::WithParamInterface<ForeignLockCase> {};

TEST_P(StoreForeignLockTest, ALockFileRootLeftInTheUsersFolderIsMadeAnew) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  const ForeignLockCase& test = GetParam();
  const std::filesystem::path stores = folder_.makeFolder("stores");
  if (test.usersFolder) {
    ASSERT_EQ(::chown(stores.c_str(), nobodyUser, nobodyUser), 0);
  } else {
    ASSERT_EQ(::chmod(stores.c_str(), 0777), 0);
  }
  const std::filesystem::path list = stores / "ignore-list.json";
  ASSERT_FALSE(vorn::writeFileAtomically(list, "[]"));
  ASSERT_EQ(::chown(list.c_str(), nobodyUser, nobodyUser), 0);
  const std::filesystem::path lock = StoreFileLock::lockFileFor(list);
  const int made = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, test.lockMode);
  ASSERT_GE(made, 0);
  ::fchmod(made, test.lockMode);
  ::close(made);

  StoreUpdate<IgnoreListStore::Entries> update;
  {
    const ActingAsNobody nobody(stores);
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    update = IgnoreListStore(list).add("/data/x");
  }
  EXPECT_EQ(update.saved(), test.saved) << update.reason();
  if (!test.saved) {
    EXPECT_EQ(update.writeError, std::errc::permission_denied);
  }
  struct stat info {};
  ASSERT_EQ(::lstat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid == nobodyUser, test.madeAnew);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreForeignLockTest,
                         ::testing::Values(ForeignLockCase{"PrivateInTheUsersFolder", true, 0600, true, true},
                                           ForeignLockCase{"ReadOnlyInTheUsersFolder", true, 0644, true, true},
                                           ForeignLockCase{"ReadOnlyInAnothersFolder", false, 0644, true, false},
                                           ForeignLockCase{"PrivateInAnothersFolder", false, 0600, false, false}),
                         [](const auto& info) { return info.param.name; });

// Where the lock file cannot be made, the change is refused with the reason
// it could not: the folder cannot be written, or its volume is read-only.
TEST_F(StoreFileLockTest, ALockFileThatCannotBeMadeSaysWhy) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  const std::filesystem::path shut = folder_.makeFolder("shut");  // root's, 0755: entered, not written
  ASSERT_EQ(::chmod(shut.c_str(), 0755), 0);
  const std::filesystem::path list = shut / "ignore-list.json";
  ASSERT_FALSE(vorn::writeFileAtomically(list, "[]"));
  ASSERT_EQ(::chmod(list.c_str(), 0644), 0);
  StoreUpdate<IgnoreListStore::Entries> update;
  {
    const ActingAsNobody nobody(shut);
    ASSERT_TRUE(nobody.holds()) << nobody.error();
    update = IgnoreListStore(list).add("/data/x");
  }
  EXPECT_EQ(update.writeError, std::errc::permission_denied) << update.writeError.message();
  EXPECT_FALSE(isPresent(StoreFileLock::lockFileFor(list)));
}

TEST_F(StoreFileLockTest, ALockFileOnAReadOnlyVolumeSaysWhy) {
  if (!sorvik::testing::inPrivateMountNamespace()) {
    return;
  }
  const std::filesystem::path volume = folder_.makeFolder("volume");
  const MountedTmpfs tmpfs(volume);
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path history = volume / "cleanup-history.json";
  ASSERT_FALSE(vorn::writeFileAtomically(history, R"({"entries": [], "totalItemsCleaned": 1, "totalReclaimedBytes": 1})"));
  ASSERT_EQ(::mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  const auto update = CleanupHistoryStore(history).recordSmartScan(50);
  EXPECT_EQ(update.writeError, std::errc::read_only_file_system) << update.writeError.message();
  EXPECT_EQ(CleanupHistoryStore(history).load().totalItemsCleaned, 1);
}

}  // namespace
}  // namespace sorvik
