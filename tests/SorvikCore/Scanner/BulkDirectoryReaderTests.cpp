#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace sorvik {
namespace {

using sorvik::testing::MountedTmpfs;
using sorvik::testing::TemporaryFolder;

std::set<std::string> names(const std::vector<RawBulkEntry>& entries) {
  std::set<std::string> result;
  for (const auto& entry : entries) {
    result.insert(entry.name);
  }
  return result;
}

std::vector<RawBulkEntry> listRaw(const std::string& path, int64_t& skipped,
                                  std::optional<dev_t> expected = std::nullopt, int64_t bufferSize = 262'144) {
  BulkReadBuffer buffer(bufferSize);
  return BulkDirectoryReader::readRawEntries(path, buffer, expected, skipped);
}

struct stat lstatOf(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// A system-call table that behaves like the real one except where a test
// asks it to fail.
class FakeSystemCalls : public DirectorySystemCalls {
 public:
  int openDirectory(int parent, const char* path) const override {
    {
      std::lock_guard lock(mutex_);
      opened.push_back({parent == AT_FDCWD, path});
      if (refuseOpen.contains(path)) {
        errno = refuseOpen.at(path);
        return -1;
      }
    }
    return DirectorySystemCalls::openDirectory(parent, path);
  }
  ssize_t readEntries(int directory, void* buffer, size_t size) const override {
    if (failReadAfterCalls >= 0) {
      std::lock_guard lock(mutex_);
      if (readCalls++ >= failReadAfterCalls) {
        errno = failReadErrno;
        return -1;
      }
    }
    if (!syntheticNames.empty()) {
      return syntheticRecords(buffer, size);
    }
    return DirectorySystemCalls::readEntries(directory, buffer, size);
  }
  int statEntry(int directory, const char* name, struct statx& result) const override {
    if (failStatFor.contains(name)) {
      errno = ENOENT;
      return -1;
    }
    const int status = DirectorySystemCalls::statEntry(directory, name, result);
    if (status == 0 && reportMountRoot.contains(name)) {
      result.stx_attributes |= STATX_ATTR_MOUNT_ROOT;
      result.stx_attributes_mask |= STATX_ATTR_MOUNT_ROOT;
    }
    return status;
  }

  // Records in getdents64 layout for `syntheticNames`, once.
  ssize_t syntheticRecords(void* buffer, size_t size) const {
    std::lock_guard lock(mutex_);
    if (syntheticDelivered) {
      return 0;
    }
    syntheticDelivered = true;
    auto* bytes = static_cast<char*>(buffer);
    size_t offset = 0;
    for (const std::string& name : syntheticNames) {
      const auto length = static_cast<uint16_t>((19 + name.size() + 1 + 7) & ~size_t{7});
      if (offset + length > size) {
        break;
      }
      std::memset(bytes + offset, 0, length);
      std::memcpy(bytes + offset + 16, &length, 2);
      std::memcpy(bytes + offset + 19, name.c_str(), name.size() + 1);
      offset += length;
    }
    return static_cast<ssize_t>(offset);
  }

  struct OpenCall {
    bool byAbsolutePath;
    std::string path;
  };
  mutable std::mutex mutex_;
  mutable std::vector<OpenCall> opened;
  std::map<std::string, int> refuseOpen;
  std::set<std::string> failStatFor;
  std::set<std::string> reportMountRoot;
  std::vector<std::string> syntheticNames;
  mutable bool syntheticDelivered = false;
  int failReadAfterCalls = -1;
  int failReadErrno = EINVAL;
  mutable int readCalls = 0;
};

TEST(BulkDirectoryReaderTest, ListsEntriesWithKindsSizesAndRawNames) {
  TemporaryFolder folder;
  folder.writeFile("file.txt", std::string(5000, 'x'));
  folder.makeFolder("sub");
  const std::string oddName = "caf\xE9-\xFF";
  folder.writeFile(oddName, "bytes");
  std::filesystem::create_directory_symlink(folder / "sub", folder / "link");

  int64_t skipped = 0;
  const auto entries = listRaw(folder.path(), skipped);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(names(entries), (std::set<std::string>{"file.txt", "sub", oddName, "link"}));
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.path, (folder / entry.name).string());
    const struct stat info = lstatOf(entry.path);
    EXPECT_EQ(entry.inode, info.st_ino);
    EXPECT_EQ(entry.deviceID, info.st_dev);
    EXPECT_FALSE(entry.isMountPointOrFirmlink);
    if (entry.name == "file.txt") {
      EXPECT_TRUE(entry.isRegularFile);
      EXPECT_EQ(entry.logicalSize, 5000);
      EXPECT_EQ(entry.allocatedSize, info.st_blocks * 512);
      ASSERT_TRUE(entry.modificationTimeInterval);
      EXPECT_NEAR(*entry.modificationTimeInterval, info.st_mtim.tv_sec + info.st_mtim.tv_nsec / 1e9, 1e-6);
    }
    if (entry.name == "link") {
      EXPECT_TRUE(entry.isSymbolicLink);
      EXPECT_FALSE(entry.isDirectory);
    }
    if (entry.name == "sub") {
      EXPECT_TRUE(entry.isDirectory);
    }
  }
}

TEST(BulkDirectoryReaderTest, RootEntriesHaveOneSlash) {
  int64_t skipped = 0;
  const auto entries = listRaw("/", skipped);
  ASSERT_FALSE(entries.empty());
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.path, "/" + entry.name);
  }
}

TEST(BulkDirectoryReaderTest, RefusedFolderGivesEmptyListAndOneSkip) {
  TemporaryFolder folder;
  folder.writeFile("secret/a", "a");
  FakeSystemCalls fake;
  fake.refuseOpen[(folder / "secret").string()] = EACCES;
  DirectorySystemCalls::Override override(fake);
  int64_t skipped = 5;
  EXPECT_TRUE(listRaw(folder / "secret", skipped).empty());
  EXPECT_EQ(skipped, 6);
  EXPECT_TRUE(BulkDirectoryReader::readEntries(folder / "missing", std::nullopt, skipped).empty());
  EXPECT_EQ(skipped, 7);
}

TEST(BulkDirectoryReaderTest, UnusualOpenErrorUsesFallbackListing) {
  TemporaryFolder folder;
  folder.writeFile("odd/a", "a");
  folder.writeFile("odd/b", "b");
  FakeSystemCalls fake;
  fake.refuseOpen[(folder / "odd").string()] = EIO;
  DirectorySystemCalls::Override override(fake);
  int64_t skipped = 0;
  EXPECT_EQ(names(listRaw(folder / "odd", skipped)), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(skipped, 0);
}

TEST(BulkDirectoryReaderTest, EinvalAfterPartialListingGivesFallbackOnlyWithoutDuplicates) {
  TemporaryFolder folder;
  std::set<std::string> expected;
  for (int index = 0; index < 200; ++index) {
    const std::string name = "entry-" + std::to_string(index);
    folder.writeFile(name, "x");
    expected.insert(name);
  }
  FakeSystemCalls fake;
  fake.failReadAfterCalls = 1;  // the second getdents64 call fails
  DirectorySystemCalls::Override override(fake);
  int64_t skipped = 0;
  const auto entries = listRaw(folder.path(), skipped, std::nullopt, 1024);
  EXPECT_EQ(entries.size(), 200u);
  EXPECT_EQ(names(entries), expected);
  EXPECT_EQ(skipped, 0);
}

TEST(BulkDirectoryReaderTest, OpenFolderFallsBackFromItsStartAndStaysOpen) {
  TemporaryFolder folder;
  std::set<std::string> expected;
  for (int index = 0; index < 200; ++index) {
    const std::string name = "entry-" + std::to_string(index);
    folder.writeFile(name, "x");
    expected.insert(name);
  }
  const int directory = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  FakeSystemCalls fake;
  fake.failReadAfterCalls = 1;  // the second getdents64 call fails with EINVAL
  DirectorySystemCalls::Override override(fake);
  BulkReadBuffer buffer(1024);
  int64_t skipped = 0;
  const auto entries =
      BulkDirectoryReader::readRawEntriesOfOpenDirectory(directory, folder.path(), buffer, std::nullopt, skipped);
  EXPECT_EQ(entries.size(), 200u);
  EXPECT_EQ(names(entries), expected);
  EXPECT_EQ(entries.front().path, (folder / entries.front().name).string());
  EXPECT_EQ(skipped, 0);
  struct stat info {};
  EXPECT_EQ(::fstat(directory, &info), 0);  // the caller's descriptor is still open
  ::close(directory);
}

TEST(BulkDirectoryReaderTest, OtherReadErrorKeepsPartialListingAndCountsOnce) {
  TemporaryFolder folder;
  for (int index = 0; index < 200; ++index) {
    folder.writeFile("entry-" + std::to_string(index), "x");
  }
  FakeSystemCalls fake;
  fake.failReadAfterCalls = 1;
  fake.failReadErrno = EIO;
  DirectorySystemCalls::Override override(fake);
  int64_t skipped = 0;
  const auto entries = listRaw(folder.path(), skipped, std::nullopt, 1024);
  EXPECT_GT(entries.size(), 0u);
  EXPECT_LT(entries.size(), 200u);
  EXPECT_EQ(skipped, 1);
}

TEST(BulkDirectoryReaderTest, DotsEmptyNamesAndFailedEntriesNeverAppear) {
  TemporaryFolder folder;
  folder.writeFile("real", "x");
  FakeSystemCalls fake;
  fake.syntheticNames = {".", "..", "", "real", "ghost"};
  fake.failStatFor = {"ghost"};
  DirectorySystemCalls::Override override(fake);
  int64_t skipped = 0;
  EXPECT_EQ(names(listRaw(folder.path(), skipped)), (std::set<std::string>{"real"}));
  EXPECT_EQ(skipped, 1);  // only the entry that could not be examined
}

TEST(BulkDirectoryReaderTest, MountRootIsFlaggedAndNeverCounted) {
  TemporaryFolder folder;
  folder.writeFile("own.bin", std::string(10'000, 'o'));
  folder.writeFile("mounted/inside.bin", std::string(50'000, 'i'));
  FakeSystemCalls fake;
  fake.reportMountRoot = {"mounted"};
  DirectorySystemCalls::Override override(fake);
  int64_t skipped = 0;
  for (const auto& entry : listRaw(folder.path(), skipped)) {
    EXPECT_EQ(entry.isMountPointOrFirmlink, entry.name == "mounted") << entry.name;
  }
  const auto summary = BulkDirectoryReader::measureSize(folder.path());
  EXPECT_EQ(summary.fileCount, 1);
  EXPECT_EQ(summary.logicalSize, 10'000);
  EXPECT_EQ(BulkDirectoryReader::measureSizeParallel(folder.path()).fileCount, 1);
}

TEST(BulkDirectoryReaderTest, MountedTmpfsIsFlaggedAndNeverCounted) {
  TemporaryFolder folder;
  folder.writeFile("own.bin", std::string(10'000, 'o'));
  const auto mountPoint = folder.makeFolder("tmpfs");
  MountedTmpfs tmpfs(mountPoint, "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  folder.writeFile("tmpfs/inside.bin", std::string(50'000, 'i'));

  int64_t skipped = 0;
  const auto entries = listRaw(folder.path(), skipped, BulkDirectoryReader::deviceID(folder.path()));
  const auto mounted = std::find_if(entries.begin(), entries.end(),
                                    [](const RawBulkEntry& entry) { return entry.name == "tmpfs"; });
  ASSERT_NE(mounted, entries.end());
  EXPECT_TRUE(mounted->isMountPointOrFirmlink);
  EXPECT_EQ(BulkDirectoryReader::measureSize(folder.path()).fileCount, 1);
  EXPECT_EQ(BulkDirectoryReader::measureSizeParallel(folder.path()).logicalSize, 10'000);
}

TEST(BulkDirectoryReaderTest, SymbolicLinksAddNothing) {
  TemporaryFolder folder;
  folder.writeFile("big/data.bin", std::string(300'000, 'b'));
  folder.writeFile("scan/small.txt", "small");
  std::filesystem::create_directory_symlink(folder / "big", folder / "scan/link-to-big");
  const auto summary = BulkDirectoryReader::measureSize(folder / "scan");
  EXPECT_EQ(summary.fileCount, 1);
  EXPECT_EQ(summary.logicalSize, 5);

  const auto link = BulkDirectoryReader::measureSize(folder / "scan/link-to-big");
  EXPECT_EQ(link.fileCount, 0);
  EXPECT_EQ(link.allocatedSize, 0);
  ASSERT_TRUE(link.latestModificationDate);
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(*link.latestModificationDate).time_since_epoch().count(),
            lstatOf(folder / "scan/link-to-big").st_mtim.tv_sec);
}

TEST(BulkDirectoryReaderTest, MeasureRegularFileUsesBlocks) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("data.bin", std::string(12'345, 'd'));
  const auto summary = BulkDirectoryReader::measureSize(file);
  EXPECT_EQ(summary.fileCount, 1);
  EXPECT_EQ(summary.logicalSize, 12'345);
  EXPECT_EQ(summary.allocatedSize, lstatOf(file).st_blocks * 512);
  EXPECT_EQ(BulkDirectoryReader::measureSize(folder / "missing").fileCount, 0);
}

TEST(BulkDirectoryReaderTest, WalkCountsDepth64AndSkipsDeeper) {
  TemporaryFolder folder;
  std::filesystem::path level = folder / "root";
  for (int depth = 0; depth <= 66; ++depth) {
    std::filesystem::create_directories(level);
    folder.writeFile(std::filesystem::relative(level / "f", folder.path()), "x");
    level /= "d";
  }
  BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
  const auto summary =
      BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(folder / "root", std::nullopt, buffer);
  EXPECT_EQ(summary.fileCount, 65);  // depths 0...64
  EXPECT_EQ(summary.skippedEntries, 1);  // the folder at depth 65, not entered
}

TEST(BulkDirectoryReaderTest, UnopenableSubfolderCountsAsSkipped) {
  TemporaryFolder folder;
  folder.writeFile("root/a.txt", "a");
  folder.writeFile("root/locked/b.txt", "b");
  FakeSystemCalls fake;
  fake.refuseOpen["locked"] = EACCES;  // opened relative to its parent
  DirectorySystemCalls::Override override(fake);
  BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
  const auto summary = BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(folder / "root", std::nullopt, buffer);
  EXPECT_EQ(summary.fileCount, 1);
  EXPECT_EQ(summary.skippedEntries, 1);
  EXPECT_EQ(BulkDirectoryReader::measureSize(folder / "root").skippedEntries, 1);
}

TEST(BulkDirectoryReaderTest, WalkReportsProgressInBatches) {
  TemporaryFolder folder;
  for (int index = 0; index < 700; ++index) {
    folder.writeFile("many/f" + std::to_string(index), "12345");
  }
  BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
  std::vector<std::pair<int64_t, int64_t>> batches;
  const auto summary = BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(
      folder / "many", std::nullopt, buffer, {},
      [&](int64_t items, int64_t bytes) { batches.emplace_back(items, bytes); });
  ASSERT_EQ(batches.size(), 1u);  // one listing of 700 files + the folder itself
  EXPECT_EQ(batches[0].first, 701);
  EXPECT_EQ(batches[0].second, summary.allocatedSize);
}

TEST(BulkDirectoryReaderTest, CancelledWalkStopsEarly) {
  TemporaryFolder folder;
  folder.writeFile("root/a/b.txt", "b");
  vorn::CancellationSource source;
  source.cancel();
  BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
  EXPECT_EQ(BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(folder / "root", std::nullopt, buffer,
                                                                source.token())
                .fileCount,
            0);
}

// Every subfolder at level 1 has one nested folder; a walk opens that nested
// folder relative to its parent's descriptor, the breadth-first passes by path.
size_t nestedOpenedRelative(int subfolders) {
  TemporaryFolder folder;
  for (int index = 0; index < subfolders; ++index) {
    folder.writeFile("root/s" + std::to_string(index) + "/nested/f.txt", "x");
  }
  FakeSystemCalls fake;
  DirectorySystemCalls::Override override(fake);
  const auto summary = BulkDirectoryReader::measureSizeParallel(folder / "root");
  EXPECT_EQ(summary.fileCount, subfolders);
  return std::count_if(fake.opened.begin(), fake.opened.end(), [](const FakeSystemCalls::OpenCall& call) {
    return !call.byAbsolutePath && call.path == "nested";
  });
}

TEST(BulkDirectoryReaderTest, ParallelMeasureSwitchesToConcurrentWalksAtTwelveFolders) {
  EXPECT_EQ(nestedOpenedRelative(11), 0u);
  EXPECT_EQ(nestedOpenedRelative(12), 12u);
}

TEST(BulkDirectoryReaderTest, ParallelAndSingleThreadMeasuresAgree) {
  TemporaryFolder folder;
  for (int top = 0; top < 20; ++top) {
    for (int file = 0; file < 30; ++file) {
      folder.writeFile("root/t" + std::to_string(top) + "/m/f" + std::to_string(file),
                       std::string(static_cast<size_t>(top * 100 + file), 'z'));
    }
  }
  const auto single = BulkDirectoryReader::measureSize(folder / "root");
  const auto parallel = BulkDirectoryReader::measureSizeParallel(folder / "root");
  EXPECT_EQ(single.fileCount, 600);
  EXPECT_EQ(parallel.fileCount, single.fileCount);
  EXPECT_EQ(parallel.logicalSize, single.logicalSize);
  EXPECT_EQ(parallel.allocatedSize, single.allocatedSize);
}

TEST(BulkDirectoryReaderTest, NamesThatAreNotUtf8AreMeasured) {
  TemporaryFolder folder;
  folder.writeFile("root/\xFF\xFE-folder/\x80.bin", std::string(777, 'n'));
  const auto summary = BulkDirectoryReader::measureSize(folder / "root");
  EXPECT_EQ(summary.fileCount, 1);
  EXPECT_EQ(summary.logicalSize, 777);
}

TEST(BulkReadBufferPoolTest, KeepsAtMostMaxPooledBuffersOfItsSize) {
  BulkReadBufferPool zero(0, 4096);
  EXPECT_EQ(zero.maxPooled(), 1);
  auto first = zero.borrow();
  auto second = zero.borrow();
  zero.release(std::move(first));
  zero.release(std::move(second));
  EXPECT_EQ(zero.idleCount(), 1u);
  zero.release(std::make_unique<BulkReadBuffer>(8192));
  EXPECT_EQ(zero.idleCount(), 1u);

  BulkReadBufferPool pool(2, 4096);
  auto a = pool.borrow();
  BulkReadBuffer* lastReturned = a.get();
  pool.release(std::move(a));
  EXPECT_EQ(pool.borrow().get(), lastReturned);  // last in, first out
  EXPECT_EQ(BulkReadBufferPool::shared().bufferSize(), 262'144);
  EXPECT_EQ(BulkReadBufferPool::shared().maxPooled(), 24);
  EXPECT_THROW(pool.withBuffer([](BulkReadBuffer&) -> int { throw std::runtime_error("body"); }),
               std::runtime_error);
  EXPECT_EQ(pool.idleCount(), 1u);  // given back although the body threw
}

// The reader's totals over a real system tree equal find's: every path of a
// regular file counted, allocated = 512 × blocks.
TEST(BulkDirectoryReaderTest, UsrTotalsEqualFind) {
  if (!std::filesystem::is_directory("/usr")) {
    GTEST_SKIP() << "no /usr";
  }
  const auto [files, allocated, logical] = sorvik::testing::findRegularFileTotals("/usr");
  const auto summary = BulkDirectoryReader::measureSizeParallel("/usr");
  if (const auto after = sorvik::testing::findRegularFileTotals("/usr");
      after.files != files || after.allocated != allocated || after.logical != logical) {
    GTEST_SKIP() << "/usr changed while it was measured";
  }
  EXPECT_EQ(summary.fileCount, files);
  EXPECT_EQ(summary.allocatedSize, allocated);
  EXPECT_EQ(summary.logicalSize, logical);
}

}  // namespace
}  // namespace sorvik
