#include "SorvikCore/Safety/StoreFileLock.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <functional>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::isPresent;

class StoreFileLockTest : public ::testing::Test {
 protected:
  // Whether another process could take the lock now: an flock belongs to
  // the descriptor, so a descriptor of its own stands in for one.
  bool lockIsFree() const {
    const vorn::UniqueDescriptor descriptor(::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    return descriptor.get() >= 0 && ::flock(descriptor.get(), LOCK_EX | LOCK_NB) == 0;
  }

  TemporaryFolder folder_;
  std::filesystem::path file_ = folder_ / "Velmora/Sorvik/store.json";
  std::filesystem::path lockFile_ = folder_ / "Velmora/Sorvik/store.json.lock";
};

TEST_F(StoreFileLockTest, IsAPrivateFileBesideTheStoreHeldUntilDestroyed) {
  EXPECT_EQ(StoreFileLock::lockFileFor(file_), lockFile_);
  {
    const StoreFileLock lock(file_);
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lockIsFree());
  }
  EXPECT_TRUE(lockIsFree());
  struct stat info {};
  ASSERT_EQ(::lstat(lockFile_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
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

TEST_P(StoreFileLockStandInTest, AnythingButAFileAtTheLocksNameRefusesTheChange) {
  std::filesystem::create_directories(file_.parent_path());
  const std::filesystem::path elsewhere = folder_ / "elsewhere";
  GetParam().make(lockFile_, elsewhere);
  const std::string before = contentsOf(elsewhere);

  const auto update = IgnoreListStore(file_).add("/data/x");
  EXPECT_EQ(update.writeError, GetParam().error);
  EXPECT_FALSE(isPresent(file_));
  EXPECT_EQ(contentsOf(elsewhere), before);  // a link is not followed, nor its target created
  EXPECT_FALSE(CleanupHistoryStore(file_).recordSmartScan(10).saved());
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

}  // namespace
}  // namespace sorvik
