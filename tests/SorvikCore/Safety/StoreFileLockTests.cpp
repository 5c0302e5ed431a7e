#include "SorvikCore/Safety/StoreFileLock.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "support/ActingAsNobody.h"
#include "support/ConcurrentWriters.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::isPresent;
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

}  // namespace
}  // namespace sorvik
