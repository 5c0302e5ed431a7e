#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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
    if (beforeOpen) {
      beforeOpen(path);
    }
    {
      std::lock_guard lock(mutex_);
      opened.push_back({parent == AT_FDCWD, path});
      if (refuseOpen.contains(path)) {
        errno = refuseOpen.at(path);
        return -1;
      }
    }
    const int descriptor = DirectorySystemCalls::openDirectory(parent, path);
    if (descriptor >= 0) {
      std::lock_guard lock(mutex_);
      mostOpenAtOnce = std::max(mostOpenAtOnce, ++openNow);
    }
    return descriptor;
  }
  int closeDescriptor(int descriptor) const override {
    {
      std::lock_guard lock(mutex_);
      --openNow;
    }
    return DirectorySystemCalls::closeDescriptor(descriptor);
  }
  ssize_t readEntries(int directory, void* buffer, size_t size) const override {
    {
      std::lock_guard lock(mutex_);
      ++reads;
    }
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
    if (!rawRecords.empty()) {
      std::lock_guard lock(mutex_);
      if (std::exchange(syntheticDelivered, true)) {
        return 0;
      }
      const size_t count = std::min(size, rawRecords.size());
      std::memcpy(buffer, rawRecords.data(), count);
      return static_cast<ssize_t>(count);
    }
    return DirectorySystemCalls::readEntries(directory, buffer, size);
  }
  bool marksEndOfListing(int directory, dev_t device) const override {
    return endOfListingMarked ? *endOfListingMarked : DirectorySystemCalls::marksEndOfListing(directory, device);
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
    if (status == 0 && S_ISREG(result.stx_mode) && (keepsNoBlockCounts || reportedBlocks)) {
      result.stx_blocks = reportedBlocks.value_or(0);
    }
    if (status == 0 && S_ISREG(result.stx_mode) && leavesOutBlocks) {
      result.stx_blocks = 0;
      result.stx_mask &= ~static_cast<uint32_t>(STATX_BLOCKS);
    }
    return status;
  }
  int statPath(const char* path, struct stat& result) const override {
    const int status = DirectorySystemCalls::statPath(path, result);
    if (status == 0 && S_ISREG(result.st_mode) && (keepsNoBlockCounts || reportedBlocks)) {
      result.st_blocks = static_cast<blkcnt_t>(reportedBlocks.value_or(0));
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
      const int64_t position = &name == &syntheticNames.back() ? lastRecordPosition : 0;
      std::memcpy(bytes + offset + 8, &position, 8);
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
  mutable int openNow = 0;  // folders opened through this table and not yet closed
  mutable int mostOpenAtOnce = 0;
  std::function<void(const char* path)> beforeOpen;  // runs on the opening thread
  std::map<std::string, int> refuseOpen;
  std::set<std::string> failStatFor;
  std::set<std::string> reportMountRoot;
  bool keepsNoBlockCounts = false;  // every regular file reports 0 blocks, as some file systems do
  std::optional<uint64_t> reportedBlocks;  // every regular file reports these blocks
  bool leavesOutBlocks = false;  // statx says of no regular file how many blocks it takes
  std::vector<std::string> syntheticNames;
  int64_t lastRecordPosition = 0;                // d_off of the last synthetic record
  std::optional<bool> endOfListingMarked;        // nothing: ask the real file system
  mutable int reads = 0;                         // getdents64 calls
  std::string rawRecords;  // delivered as they are, once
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

// A listing of folders' paths only is the full listing with every other
// entry's path left out, through the fast listing and the fallback alike.
TEST(BulkDirectoryReaderTest, AListingOfFoldersPathsOnlyLeavesOutEveryOtherEntrysPathAlone) {
  TemporaryFolder folder;
  folder.writeFile("kept/file.txt", std::string(5000, 'x'));
  folder.makeFolder("kept/sub");
  std::filesystem::create_directory_symlink(folder / "kept/sub", folder / "kept/link");
  for (const bool fallback : {false, true}) {
    SCOPED_TRACE(fallback ? "fallback listing" : "fast listing");
    FakeSystemCalls fake;
    if (fallback) {
      fake.refuseOpen[(folder / "kept").string()] = EIO;
    }
    DirectorySystemCalls::Override override(fake);
    BulkReadBuffer buffer(262'144);
    int64_t skipped = 0;
    OpenDirectory opened;
    std::vector<RawBulkEntry> whole = BulkDirectoryReader::openAndReadRawEntries(
        nullptr, folder / "kept", buffer, std::nullopt, skipped, opened, BulkDirectoryReader::EntryPaths::all);
    OpenDirectory openedAgain;
    const std::vector<RawBulkEntry> foldersOnly =
        BulkDirectoryReader::openAndReadRawEntries(nullptr, folder / "kept", buffer, std::nullopt, skipped,
                                                   openedAgain, BulkDirectoryReader::EntryPaths::foldersOnly);
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(names(whole), (std::set<std::string>{"file.txt", "sub", "link"}));
    for (RawBulkEntry& entry : whole) {
      if (entry.name == "sub") {
        EXPECT_EQ(entry.path, (folder / "kept/sub").string());
      } else {
        entry.path.clear();
      }
    }
    const auto byName = [](const RawBulkEntry& left, const RawBulkEntry& right) { return left.name < right.name; };
    std::sort(whole.begin(), whole.end(), byName);
    std::vector<RawBulkEntry> sortedFoldersOnly = foldersOnly;
    std::sort(sortedFoldersOnly.begin(), sortedFoldersOnly.end(), byName);
    EXPECT_EQ(sortedFoldersOnly, whole);
  }
}

TEST(BulkDirectoryReaderTest, RootEntriesHaveOneSlash) {
  int64_t skipped = 0;
  const auto entries = listRaw("/", skipped);
  ASSERT_FALSE(entries.empty());
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.path, "/" + entry.name);
    EXPECT_EQ(BulkDirectoryReader::entryPath("/", entry.name), entry.path);
  }
  EXPECT_EQ(BulkDirectoryReader::entryPath("/home/user", "notes.txt"), "/home/user/notes.txt");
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

// ext4 gives the last record of a read that reached the folder's end the
// position 2^63 - 1: then the listing is complete without another read. Any
// other ending, a file system without that mark, or a folder whose device is
// not known, reads on until the empty read.
TEST(BulkDirectoryReaderTest, ListingEndsWithoutAnEmptyReadOnlyWhereTheFileSystemMarksItsEnd) {
  TemporaryFolder folder;
  folder.writeFile("a", "x");
  folder.writeFile("b", "y");
  const std::optional<dev_t> device = BulkDirectoryReader::deviceID(folder.path());
  const struct {
    const char* name;
    int64_t lastPosition;
    bool marked;
    std::optional<dev_t> expectedDevice;
    int reads;
  } cases[] = {
      {"marked end", INT64_MAX, true, device, 1},
      {"a position inside the folder", 4'096, true, device, 2},
      {"a file system without the mark", INT64_MAX, false, device, 2},
      {"no device to learn from", INT64_MAX, true, std::nullopt, 2},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    FakeSystemCalls fake;
    fake.syntheticNames = {".", "..", "a", "b"};
    fake.lastRecordPosition = testCase.lastPosition;
    fake.endOfListingMarked = testCase.marked;
    DirectorySystemCalls::Override override(fake);
    int64_t skipped = 0;
    EXPECT_EQ(names(listRaw(folder.path(), skipped, testCase.expectedDevice)), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(fake.reads, testCase.reads);
    EXPECT_EQ(skipped, 0);
  }
}

TEST(BulkDirectoryReaderTest, OnlyExt4IsTrustedToMarkTheEndOfAListing) {
  TemporaryFolder folder;
  const int directory = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  struct stat own {};
  struct statfs fileSystem {};
  ASSERT_EQ(::fstat(directory, &own), 0);
  ASSERT_EQ(::fstatfs(directory, &fileSystem), 0);
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  EXPECT_EQ(calls.marksEndOfListing(directory, own.st_dev), fileSystem.f_type == EXT4_SUPER_MAGIC);
  // A folder that is not on the device named is never trusted.
  EXPECT_FALSE(calls.marksEndOfListing(directory, own.st_dev + 1));
  ::close(directory);

  MountedTmpfs tmpfs(folder.makeFolder("tmpfs"), "1m");
  if (tmpfs.mounted()) {
    const int inside = ::open((folder / "tmpfs").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(inside, 0);
    ASSERT_EQ(::fstat(inside, &own), 0);
    EXPECT_FALSE(calls.marksEndOfListing(inside, own.st_dev));
    ::close(inside);
  }
}

// The kernel always ends a name with a zero byte; a record that does not is
// dropped without reading past it, even when it ends the buffer.
TEST(BulkDirectoryReaderTest, RecordWithoutNameTerminatorAtTheBufferEndIsDropped) {
  TemporaryFolder folder;
  folder.writeFile("real", "x");
  std::string records(24 + 20, '\0');
  const uint16_t realLength = 24, dotLength = 20;
  std::memcpy(records.data() + 16, &realLength, 2);
  std::memcpy(records.data() + 19, "real", 5);
  std::memcpy(records.data() + 24 + 16, &dotLength, 2);
  records[24 + 19] = '.';  // the record's last byte: no terminator follows
  FakeSystemCalls fake;
  fake.rawRecords = records;
  DirectorySystemCalls::Override override(fake);
  BulkReadBuffer exact(static_cast<int64_t>(records.size()));
  int64_t skipped = 0;
  EXPECT_EQ(names(BulkDirectoryReader::readRawEntries(folder.path().string(), exact, std::nullopt, skipped)),
            (std::set<std::string>{"real"}));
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

  fake.failReadAfterCalls = 0;  // the fallback listing reads the same mount bits
  for (const auto& entry : listRaw(folder.path(), skipped)) {
    EXPECT_EQ(entry.isMountPointOrFirmlink, entry.name == "mounted") << "fallback: " << entry.name;
  }
  EXPECT_EQ(skipped, 0);
}

// Bind mounts stay on the same device: only the mount-root bit tells them,
// in either listing, for a folder and for a single file mounted over another.
TEST(BulkDirectoryReaderTest, BindMountsOnTheSameFileSystemAreFlaggedInEitherListing) {
  TemporaryFolder folder;
  folder.writeFile("data/a.bin", std::string(100'000, 'a'));
  folder.makeFolder("bound");
  folder.writeFile("own.txt", "own");
  folder.writeFile("covered.txt", "covered");
  sorvik::testing::MountedBind boundFolder(folder / "data", folder / "bound");
  if (!boundFolder.mounted()) {
    GTEST_SKIP() << "cannot bind-mount here (" << boundFolder.error() << "); needs root";
  }
  sorvik::testing::MountedBind boundFile(folder / "data/a.bin", folder / "covered.txt");
  ASSERT_TRUE(boundFile.mounted()) << boundFile.error();
  ASSERT_EQ(lstatOf(folder / "bound").st_dev, lstatOf(folder.path()).st_dev);

  FakeSystemCalls fake;
  DirectorySystemCalls::Override override(fake);
  for (const bool fallback : {false, true}) {
    fake.failReadAfterCalls = fallback ? 0 : -1;
    int64_t skipped = 0;
    const auto entries = listRaw(folder.path(), skipped, BulkDirectoryReader::deviceID(folder.path()));
    EXPECT_EQ(names(entries), (std::set<std::string>{"data", "bound", "own.txt", "covered.txt"}));
    for (const auto& entry : entries) {
      EXPECT_EQ(entry.isMountPointOrFirmlink, entry.name == "bound" || entry.name == "covered.txt")
          << (fallback ? "fallback: " : "fast: ") << entry.name;
    }
  }
  fake.failReadAfterCalls = -1;
  const auto summary = BulkDirectoryReader::measureSizeParallel(folder.path());
  EXPECT_EQ(summary.fileCount, 2);  // data/a.bin and own.txt, each once
  EXPECT_EQ(summary.logicalSize, 100'003);
}

// Overlay files report the device of the layer that holds them, its folders
// the overlay's: files must not be taken for another volume.
TEST(BulkDirectoryReaderTest, OverlayFilesOfEveryLayerAreListedAndCounted) {
  TemporaryFolder folder;
  const sorvik::testing::MountedOverlay overlay(
      folder.path(), {{"dir/lower.bin", std::string(100'000, 'l')}, {"top.bin", std::string(3000, 't')}});
  if (!overlay.mounted()) {
    GTEST_SKIP() << "cannot mount an overlay here (" << overlay.error() << "); needs root";
  }
  const auto merged = overlay.merged();
  std::ofstream(merged / "dir/upper.bin") << "upper";
  if (lstatOf(merged / "dir/lower.bin").st_dev == lstatOf(merged).st_dev) {
    GTEST_SKIP() << "this kernel gives overlay files the overlay's device";
  }

  FakeSystemCalls fake;
  DirectorySystemCalls::Override override(fake);
  for (const bool fallback : {false, true}) {
    fake.failReadAfterCalls = fallback ? 0 : -1;
    int64_t skipped = 0;
    const auto entries = listRaw(merged / "dir", skipped, BulkDirectoryReader::deviceID(merged));
    EXPECT_EQ(names(entries), (std::set<std::string>{"lower.bin", "upper.bin"}));
    for (const auto& entry : entries) {
      EXPECT_FALSE(entry.isMountPointOrFirmlink) << (fallback ? "fallback: " : "fast: ") << entry.name;
    }
  }
  fake.failReadAfterCalls = -1;
  const auto expected = sorvik::testing::findRegularFileTotals(merged);
  ASSERT_EQ(expected.files, 3);
  for (const auto& summary :
       {BulkDirectoryReader::measureSize(merged), BulkDirectoryReader::measureSizeParallel(merged)}) {
    EXPECT_EQ(summary.fileCount, 3);
    EXPECT_EQ(summary.logicalSize, expected.logical);
    EXPECT_EQ(summary.allocatedSize, expected.allocated);
  }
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

// A file that reports no blocks although it has a length is measured by
// the data it holds: a sparse file never written takes no space (removing
// it frees nothing), while a file on a file system that keeps no count of
// blocks (played by a table that reports none for any file, or leaves them
// out of statx's answer) counts the blocks its length fills, so such a
// volume is not measured as empty. Every
// road of measuring and listing agrees, the readdir listing included, and
// progress counts the same bytes.
TEST(BulkDirectoryReaderTest, AFileWithoutBlocksIsMeasuredByTheDataItHolds) {
  TemporaryFolder folder;
  const auto root = folder / "root";
  const auto data = folder.writeFile("root/data.bin", std::string(10'000, 'd'));
  const auto sparse = root / "disk/sparse.img";
  if (sorvik::testing::makeSparseFile(sparse, int64_t{1} << 30) != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  const int64_t dataBlocks = lstatOf(data).st_blocks * 512;
  ASSERT_GT(dataBlocks, 0);
  constexpr int64_t lengthInBlocks = 10'240;  // 10,000 bytes fill twenty 512-byte blocks
  struct Case {
    const char* label;
    bool keepsNoBlockCounts;
    bool leavesOutBlocks;
    bool fastListingFails;
    int64_t dataAllocated;
  };
  const Case cases[] = {
      {"blocks reported", false, false, false, dataBlocks},
      {"blocks reported, listed through readdir", false, false, true, dataBlocks},
      {"no blocks kept", true, false, false, lengthInBlocks},
      {"no blocks kept, listed through readdir", true, false, true, lengthInBlocks},
      // (lstat has no such mark: a file measured alone counts what it reports.)
      {"blocks left out of statx's answer", false, true, false, lengthInBlocks},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    FakeSystemCalls fake;
    fake.keepsNoBlockCounts = test.keepsNoBlockCounts;
    fake.leavesOutBlocks = test.leavesOutBlocks;
    if (test.fastListingFails) {
      fake.failReadAfterCalls = 0;
      fake.failReadErrno = EINVAL;
    }
    DirectorySystemCalls::Override override(fake);
    int64_t skipped = 0;
    std::map<std::string, int64_t> listed;
    for (const auto& folderPath : {root, root / "disk"}) {
      for (const RawBulkEntry& entry : listRaw(folderPath.string(), skipped)) {
        if (entry.isRegularFile) {
          listed[entry.name] = entry.allocatedSize;
        }
      }
    }
    EXPECT_EQ(listed, (std::map<std::string, int64_t>{{"data.bin", test.dataAllocated}, {"sparse.img", 0}}));
    EXPECT_EQ(BulkDirectoryReader::measureSize(data).allocatedSize,
              test.leavesOutBlocks ? dataBlocks : test.dataAllocated);
    EXPECT_EQ(BulkDirectoryReader::measureSize(sparse).allocatedSize, 0);
    EXPECT_EQ(BulkDirectoryReader::measureSize(root).allocatedSize, test.dataAllocated);
    EXPECT_EQ(BulkDirectoryReader::measureSizeParallel(root).allocatedSize, test.dataAllocated);
    BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
    int64_t reportedBytes = 0;
    const DirectorySizeSummary walked = BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(
        root, std::nullopt, buffer, {}, [&](int64_t, int64_t bytes) { reportedBytes += bytes; });
    EXPECT_EQ(walked.allocatedSize, test.dataAllocated);
    EXPECT_EQ(walked.logicalSize, 10'000 + (int64_t{1} << 30));
    EXPECT_EQ(reportedBytes, test.dataAllocated);
    EXPECT_EQ(skipped, 0);
  }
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

  // The parallel form reads the upper levels first and walks on from there:
  // its limit still counts from the measured root.
  for (const auto& [form, measured] : {std::pair{"one thread", BulkDirectoryReader::measureSize(folder / "root")},
                                       std::pair{"parallel", BulkDirectoryReader::measureSizeParallel(folder / "root")}}) {
    EXPECT_EQ(measured.fileCount, 65) << form;
    EXPECT_EQ(measured.skippedEntries, 1) << form;
  }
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

// Gives `path` itself (a link not followed) the modification time `seconds`
// plus `nanoseconds`.
void setModificationTime(const std::filesystem::path& path, int64_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path << ": " << std::strerror(errno);
}

int64_t nanosecondsOf(const std::optional<Date>& date) {
  return date ? std::chrono::duration_cast<std::chrono::nanoseconds>(date->time_since_epoch()).count() : -1;
}

// A measured tree's date is the newest modification time, to the
// nanosecond, of its root and of every entry the walk keeps: a link by its
// own date; an entry that leads to another volume tells of that volume, and
// its date counts no more than its size. Twelve subfolders make the
// parallel form walk them side by side below its first level, so each case
// stands in the upper levels and below them.
TEST(BulkDirectoryReaderTest, SizeWalksDateATreeByTheNewestEntryOfItsVolume) {
  constexpr int64_t base = 1'600'000'000;
  const struct {
    const char* newest;  // below the root
    bool counts;
  } cases[] = {
      {"top.txt", true},          {"s4/deep/deeper.txt", true}, {"link", true},
      {"s4/deep/link", true},     {"s4/deep", true},            {"mounted", false},
      {"s4/deep/mounted", false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.newest);
    TemporaryFolder folder;
    const auto root = folder / "root";
    folder.writeFile("root/top.txt", "t");
    for (int index = 0; index < 12; ++index) {
      folder.writeFile("root/s" + std::to_string(index) + "/f.txt", "f");
    }
    folder.writeFile("root/s4/deep/deeper.txt", "d");
    folder.writeFile("root/mounted/inside.txt", "m");
    folder.writeFile("root/s4/deep/mounted/inside.txt", "m");
    std::filesystem::create_symlink("top.txt", root / "link");
    std::filesystem::create_symlink("deeper.txt", root / "s4/deep/link");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      setModificationTime(entry.path(), base, 0);
    }
    setModificationTime(root, base, 200'000'000);
    setModificationTime(root / testCase.newest, base + 1, 700'000'000);
    FakeSystemCalls fake;
    fake.reportMountRoot = {"mounted"};
    DirectorySystemCalls::Override override(fake);
    const int64_t expected = testCase.counts ? (base + 1) * 1'000'000'000 + 700'000'000
                                             : base * 1'000'000'000 + 200'000'000;
    EXPECT_EQ(nanosecondsOf(BulkDirectoryReader::measureSize(root).latestModificationDate), expected) << "one thread";
    EXPECT_EQ(nanosecondsOf(BulkDirectoryReader::measureSizeParallel(root).latestModificationDate), expected)
        << "parallel";
  }
}

// A folder whose fast listing cannot be used (the file system refuses
// getdents64, or it fails with EINVAL after a first read) is listed again
// from its start through readdir, by every size walk: counted whole,
// nothing twice, a file of several names still once.
TEST(BulkDirectoryReaderTest, SizeWalksListAFolderAgainWhenItsFastListingCannotBeUsed) {
  TemporaryFolder folder;
  const auto root = folder / "root";
  const auto original = folder.writeFile("root/original.bin", std::string(9'000, 'o'));
  std::filesystem::create_hard_link(original, root / "second.bin");
  for (int index = 0; index < 13; ++index) {
    folder.writeFile("root/s" + std::to_string(index) + "/deep/f", std::string(static_cast<size_t>(index), 'f'));
  }
  for (int index = 0; index < 100; ++index) {
    folder.writeFile("root/s0/many" + std::to_string(index), "12345");
  }
  const auto expected = sorvik::testing::findRegularFileTotals(root);
  FakeSystemCalls fake;
  fake.failReadErrno = EINVAL;
  fake.endOfListingMarked = false;  // every listing reads on until the read that fails
  DirectorySystemCalls::Override override(fake);
  const auto failingFrom = [&](int read, const std::function<DirectorySizeSummary()>& measure) {
    fake.failReadAfterCalls = read;
    fake.readCalls = 0;
    return measure();
  };
  const struct {
    const char* name;
    DirectorySizeSummary summary;
  } cases[] = {
      {"one thread, no fast listing", failingFrom(0, [&] { return BulkDirectoryReader::measureSize(root); })},
      {"parallel, no fast listing", failingFrom(0, [&] { return BulkDirectoryReader::measureSizeParallel(root); })},
      {"walk, the root's fast listing failing after its first read", failingFrom(1, [&] {
         BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
         return BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(root, std::nullopt, buffer);
       })},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(testCase.summary.fileCount, expected.files);
    EXPECT_EQ(testCase.summary.allocatedSize, expected.allocated);
    EXPECT_EQ(testCase.summary.logicalSize, expected.logical);
    EXPECT_EQ(testCase.summary.skippedEntries, 0);
  }
}

// A folder that fails to open for an unusual reason (not refused, missing
// or a link) counts as skipped in every size walk. It is never opened
// again by its whole path, nor is a folder below it: a folder above it
// swapped for a link meanwhile would lead that path elsewhere.
TEST(BulkDirectoryReaderTest, SizeWalksSkipAFolderThatFailsToOpenAndNeverOpenItByItsPath) {
  TemporaryFolder folder;
  folder.writeFile("root/kept.txt", "k");
  folder.writeFile("root/a/b/below.txt", "b");
  FakeSystemCalls fake;
  fake.refuseOpen["a"] = EIO;
  DirectorySystemCalls::Override override(fake);
  for (const auto& [form, summary] : {std::pair{"one thread", BulkDirectoryReader::measureSize(folder / "root")},
                                      std::pair{"parallel", BulkDirectoryReader::measureSizeParallel(folder / "root")}}) {
    EXPECT_EQ(summary.fileCount, 1) << form;
    EXPECT_EQ(summary.skippedEntries, 1) << form;
  }
  EXPECT_EQ(std::count_if(fake.opened.begin(), fake.opened.end(),
                          [](const FakeSystemCalls::OpenCall& call) { return call.byAbsolutePath; }),
            2);  // each measure's root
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

// Every subfolder at level 1 holds one nested folder. Breadth-first passes
// open every level-1 folder before any nested one; a walk per level-1 folder
// opens its nested folder right after it. On one thread the orders differ.
bool walkedDepthFirst(int subfolders) {
  TemporaryFolder folder;
  for (int index = 0; index < subfolders; ++index) {
    folder.writeFile("root/s" + std::to_string(index) + "/nested/f.txt", "x");
  }
  FakeSystemCalls fake;
  DirectorySystemCalls::Override override(fake);
  tbb::task_arena oneThread(1);
  const auto summary =
      oneThread.execute([&] { return BulkDirectoryReader::measureSizeParallel(folder / "root"); });
  EXPECT_EQ(summary.fileCount, subfolders);
  std::optional<size_t> firstNested;
  size_t lastLevelOne = 0;
  for (size_t index = 0; index < fake.opened.size(); ++index) {
    const std::string name = std::filesystem::path(fake.opened[index].path).filename();
    if (name == "nested" && !firstNested) {
      firstNested = index;
    } else if (name.starts_with("s")) {
      lastLevelOne = index;
    }
  }
  EXPECT_TRUE(firstNested);
  return firstNested && *firstNested < lastLevelOne;
}

TEST(BulkDirectoryReaderTest, ParallelMeasureSwitchesToConcurrentWalksAtTwelveFolders) {
  EXPECT_FALSE(walkedDepthFirst(11));
  EXPECT_TRUE(walkedDepthFirst(12));
}

// The breadth-first passes list a folder and open its subfolders later: a
// folder above them swapped for a link in between must not lead the measure
// elsewhere. Below the root every folder is opened through its parent, and
// the parents held open for that stay few however wide the last level is.
TEST(BulkDirectoryReaderTest, ParallelMeasureOpensFoldersThroughTheirParents) {
  TemporaryFolder folder;
  folder.writeFile("root/a/b/c/d/own.bin", std::string(1000, 'o'));
  folder.writeFile("elsewhere/b/c/d/foreign.bin", std::string(70'000, 'f'));
  FakeSystemCalls fake;
  bool swapped = false;
  fake.beforeOpen = [&](const char* path) {
    if (!swapped && std::filesystem::path(path).filename() == "d") {
      swapped = true;
      std::filesystem::rename(folder / "root/a", folder / "a-moved");
      std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "root/a");
    }
  };
  DirectorySystemCalls::Override override(fake);
  const auto summary = BulkDirectoryReader::measureSizeParallel(folder / "root");
  EXPECT_TRUE(swapped);
  EXPECT_EQ(summary.fileCount, 1);
  EXPECT_EQ(summary.logicalSize, 1000) << "measured a folder outside the root through a link";
  EXPECT_EQ(std::count_if(fake.opened.begin(), fake.opened.end(),
                          [](const FakeSystemCalls::OpenCall& call) { return call.byAbsolutePath; }),
            1);

  // 11 folders of 30 subfolders each: the last level holds 330 folders.
  for (int parent = 0; parent < 11; ++parent) {
    for (int child = 0; child < 30; ++child) {
      folder.writeFile("wide/p" + std::to_string(parent) + "/c" + std::to_string(child) + "/f", "x");
    }
  }
  fake.beforeOpen = nullptr;
  fake.mostOpenAtOnce = 0;
  tbb::task_arena twoThreads(2);
  const auto wide = twoThreads.execute([&] { return BulkDirectoryReader::measureSizeParallel(folder / "wide"); });
  EXPECT_EQ(wide.fileCount, 330);
  EXPECT_EQ(fake.openNow, 0);
  EXPECT_LE(fake.mostOpenAtOnce, 16);  // the root, the 11 parents and one folder per thread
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

// Files of the largest length a file may have (tmpfs allows it, sparse):
// every total stops at the largest value and never wraps round.
TEST(BulkDirectoryReaderTest, HugeSparseFilesClampTotalsAtTheLargestValue) {
  TemporaryFolder folder;
  MountedTmpfs tmpfs(folder / "tmpfs", "4m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  // Two beside the root (summed by the breadth-first passes), two at the
  // bottom of the last walked subtree (summed by the walk, then merged).
  for (const char* relative : {"tree/a.img", "tree/b.img", "tree/1/2/3/4/c.img", "tree/1/2/3/4/d.img"}) {
    const auto path = folder / "tmpfs" / relative;
    std::filesystem::create_directories(path.parent_path());
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::ftruncate(descriptor, INT64_MAX), 0) << std::strerror(errno);
    ::close(descriptor);
  }
  // As they are (no blocks: they take nothing), and as a file system
  // reporting each of them to take 2^71 bytes would show them.
  const auto tree = folder / "tmpfs/tree";
  for (const std::optional<uint64_t> blocks : {std::optional<uint64_t>(), std::optional(uint64_t{1} << 62)}) {
    SCOPED_TRACE(blocks ? "2^62 blocks each" : "no blocks");
    FakeSystemCalls fake;
    fake.reportedBlocks = blocks;
    DirectorySystemCalls::Override override(fake);
    const int64_t allocated = blocks ? INT64_MAX : 0;
    for (const auto& summary :
         {BulkDirectoryReader::measureSize(tree), BulkDirectoryReader::measureSizeParallel(tree)}) {
      EXPECT_EQ(summary.fileCount, 4);
      EXPECT_EQ(summary.logicalSize, INT64_MAX);
      EXPECT_EQ(summary.allocatedSize, allocated);
    }
    EXPECT_EQ(BulkDirectoryReader::measureSize(tree / "a.img").allocatedSize, allocated);
    BulkReadBuffer buffer(BulkReadBufferPool::defaultBufferSize);
    int64_t reportedBytes = -1;
    BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(tree, std::nullopt, buffer, {},
                                                        [&](int64_t, int64_t bytes) { reportedBytes = bytes; });
    EXPECT_EQ(reportedBytes, allocated);
  }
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
  pool.releaseIdle();
  EXPECT_EQ(pool.idleCount(), 0u);
  EXPECT_NE(pool.borrow(), nullptr);  // a new one
}

// A file of several names (hard links) counts its blocks once in a size
// walk, whichever folder and thread meets it first; every name counts as a
// file with its length. Fourteen folders make the parallel walk fan out, so
// its upper levels and its concurrent subtree walks share the count.
TEST(BulkDirectoryReaderTest, SizeWalksCountAFileOfSeveralNamesOnce) {
  TemporaryFolder folder;
  const auto original = folder.writeFile("original.bin", std::string(70'000, 'h'));
  for (int index = 0; index < 14; ++index) {
    const auto name = folder / ("f" + std::to_string(index)) / "deeper" / "link.bin";
    std::filesystem::create_directories(name.parent_path());
    std::filesystem::create_hard_link(original, name);
  }
  std::filesystem::create_hard_link(original, folder / "f3/second.bin");
  const auto plain = folder.writeFile("f5/plain.bin", std::string(3000, 'p'));
  const int64_t expectedAllocated = lstatOf(original).st_blocks * 512 + lstatOf(plain).st_blocks * 512;
  ASSERT_GT(lstatOf(original).st_blocks, 0);

  const struct {
    const char* name;
    DirectorySizeSummary summary;
  } cases[] = {{"one thread", BulkDirectoryReader::measureSize(folder.path())},
               {"parallel", BulkDirectoryReader::measureSizeParallel(folder.path())},
               {"one subfolder", BulkDirectoryReader::measureSize(folder / "f3")}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const bool whole = std::string_view(testCase.name) != "one subfolder";
    EXPECT_EQ(testCase.summary.fileCount, whole ? 17 : 2);
    EXPECT_EQ(testCase.summary.logicalSize, whole ? 16 * 70'000 + 3000 : 2 * 70'000);
    EXPECT_EQ(testCase.summary.allocatedSize, whole ? expectedAllocated : lstatOf(original).st_blocks * 512);
    EXPECT_EQ(testCase.summary.skippedEntries, 0);
  }
  EXPECT_EQ(sorvik::testing::findRegularFileTotals(folder.path()).allocated, expectedAllocated);

  // The listing itself reports every name as it is, with the link count.
  int64_t skipped = 0;
  const std::vector<RawBulkEntry> entries = listRaw(folder / "f3", skipped);
  const auto second = std::find_if(entries.begin(), entries.end(),
                                   [](const RawBulkEntry& entry) { return entry.name == "second.bin"; });
  ASSERT_NE(second, entries.end());
  EXPECT_EQ(second->linkCount, 16u);
  EXPECT_EQ(second->allocatedSize, lstatOf(original).st_blocks * 512);
}

// The reader's totals over a real system tree equal disk-usage tools' count
// over find's list: every path of a regular file counted with its length,
// allocated = 512 × blocks once per file.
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
