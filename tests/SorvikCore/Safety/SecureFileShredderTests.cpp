#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Platform/InodeFlags.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/SecureFileShredder.h"

#include "support/TemporaryFolder.h"
#include "SorvikCore/support/FakeMountTable.h"
#include "SorvikCore/support/IgnoreListFile.h"
#include "SorvikCore/support/FolderSwappingMountTable.h"
#include "SorvikCore/support/PathSwappingSystemCalls.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "SorvikCore/support/CleanupPrinting.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::MountedBind;
using sorvik::testing::inPrivateMountNamespace;
using sorvik::testing::FakeMountTable;
using sorvik::testing::FolderSwappingMountTable;
using sorvik::testing::PathSwappingSystemCalls;
using sorvik::testing::isPresent;
using sorvik::testing::contentsOf;
using sorvik::testing::writeIgnoreListAsWritten;

std::string randomishText(size_t size) {
  std::string text(size, '\0');
  for (size_t index = 0; index < size; ++index) {
    text[index] = static_cast<char>((index * 131 + 7) % 251);
  }
  return text;
}

// Watches the overwrite of one file: every call in order, the size of every
// write, and the file's whole contents at every flush (read back through
// /proc/self/fd, so they are what reached the file, not what was asked).
class RecordingOperations : public ShredFileOperations {
 public:
  int seekTo(int descriptor, int64_t offset) const override {
    calls.push_back("seek");
    seekOffsets.push_back(offset);
    return ShredFileOperations::seekTo(descriptor, offset);
  }
  ssize_t write(int descriptor, const void* bytes, size_t count) const override {
    calls.push_back("write");
    writeSizes.push_back(count);
    if (failWrite >= 0 && static_cast<int>(writeSizes.size()) == failWrite + 1) {
      errno = ENOSPC;
      return -1;
    }
    return ShredFileOperations::write(descriptor, bytes, count);
  }
  int synchronize(int descriptor) const override {
    calls.push_back("sync");
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    flushedContents.push_back(contentsOf(self));
    return ShredFileOperations::synchronize(descriptor);
  }
  int truncateToZero(int descriptor) const override {
    calls.push_back("truncate");
    return ShredFileOperations::truncateToZero(descriptor);
  }

  mutable std::vector<std::string> calls;
  mutable std::vector<size_t> writeSizes;
  mutable std::vector<int64_t> seekOffsets;
  mutable std::vector<std::string> flushedContents;
  int failWrite = -1;  // index of the write that fails with ENOSPC
};

// Sets the immutable flag of a file or folder for its own lifetime.
// `descriptor()` stays open for checks; `set()` is false (with `error()`)
// where the file system or the privileges do not allow the flag.
class ImmutableWhileAlive {
 public:
  explicit ImmutableWhileAlive(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ >= 0 && InodeFlags::setImmutable(descriptor_) == 0) {
      set_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ImmutableWhileAlive(const ImmutableWhileAlive&) = delete;
  ImmutableWhileAlive& operator=(const ImmutableWhileAlive&) = delete;
  ~ImmutableWhileAlive() {
    if (descriptor_ >= 0) {
      InodeFlags::clearImmutable(descriptor_);
      ::close(descriptor_);
    }
  }
  bool set() const { return set_; }
  int descriptor() const { return descriptor_; }
  const std::string& error() const { return error_; }

 private:
  int descriptor_;
  bool set_ = false;
  std::string error_;
};

class ShredderTest : public ::testing::Test {
 protected:
  std::string path(const std::string& relative) const { return (folder_ / "home/work" / relative).string(); }
  std::string write(const std::string& relative, std::string_view contents = "data") const {
    return folder_.writeFile("home/work/" + relative, contents).string();
  }
  ShredOutcome shred(const std::vector<std::string>& items, ShredPassMode mode = ShredPassMode::singleZero,
                     bool force = false) const {
    return SecureFileShredder(home_, operations_).shred(items, mode, force);
  }

  TemporaryFolder folder_;
  std::string home_ = folder_.makeFolder("home").string();
  std::shared_ptr<RecordingOperations> operations_ = std::make_shared<RecordingOperations>();
};

struct PassCase {
  std::string name;
  ShredPassMode mode;
  size_t size;
  std::string patterns;  // one character per pass: 0 (0x00), F (0xFF), 5 (0x55), A (0xAA), R (random)
};

class ShredPassTest : public ShredderTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ShredPassTest, OverwritesEveryPassWithItsPatternThenTruncatesAndUnlinks) {
  const PassCase& pass = GetParam();
  const std::string item = write("secret.bin", randomishText(pass.size));
  const ShredOutcome outcome = shred({item}, pass.mode);

  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_EQ(outcome.shreddedBytes, static_cast<int64_t>(pass.size));
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_FALSE(isPresent(item));
  if (pass.size == 0) {
    EXPECT_TRUE(operations_->calls.empty());  // nothing to overwrite
    return;
  }
  std::vector<size_t> oneWrite;
  for (size_t left = pass.size; left > 0; left -= std::min<size_t>(left, 262'144)) {
    oneWrite.push_back(std::min<size_t>(left, 262'144));
  }
  std::vector<std::string> expectedCalls;
  std::vector<size_t> expectedSizes;
  for (size_t index = 0; index < pass.patterns.size(); ++index) {
    expectedCalls.push_back("seek");
    expectedCalls.insert(expectedCalls.end(), oneWrite.size(), "write");
    expectedCalls.push_back("sync");
    expectedSizes.insert(expectedSizes.end(), oneWrite.begin(), oneWrite.end());
  }
  expectedCalls.insert(expectedCalls.end(), {"truncate", "sync"});
  EXPECT_EQ(operations_->calls, expectedCalls);
  EXPECT_EQ(operations_->writeSizes, expectedSizes);

  ASSERT_EQ(operations_->flushedContents.size(), pass.patterns.size() + 1);
  std::string previous = randomishText(pass.size);
  for (size_t index = 0; index < pass.patterns.size(); ++index) {
    const std::string& onDisk = operations_->flushedContents[index];
    ASSERT_EQ(onDisk.size(), pass.size) << "pass " << index;
    const char symbol = pass.patterns[index];
    if (symbol == 'R') {
      EXPECT_NE(onDisk, previous) << "pass " << index;
      EXPECT_NE(onDisk, std::string(pass.size, onDisk[0])) << "pass " << index;
      // Each write gets fresh bytes: no chunk repeats the one before.
      for (size_t offset = 262'144; offset + 16 <= pass.size; offset += 262'144) {
        EXPECT_NE(onDisk.substr(offset, 16), onDisk.substr(offset - 262'144, 16));
      }
    } else {
      const char byte = symbol == '0' ? '\x00' : symbol == 'F' ? '\xFF' : symbol == '5' ? '\x55' : '\xAA';
      EXPECT_EQ(onDisk, std::string(pass.size, byte)) << "pass " << index;
    }
    previous = onDisk;
  }
  EXPECT_EQ(operations_->flushedContents.back(), "");  // truncated before the last flush
}

INSTANTIATE_TEST_SUITE_P(Modes, ShredPassTest,
                         ::testing::Values(PassCase{"Dod3Pass600KiB", ShredPassMode::dod3Pass, 614'400, "0FR"},
                                           PassCase{"SingleZero600KiB", ShredPassMode::singleZero, 614'400, "0"},
                                           PassCase{"Gutmann7Pass10Bytes", ShredPassMode::gutmann7Pass, 10, "5ARRRRR"},
                                           PassCase{"EmptyFile", ShredPassMode::dod3Pass, 0, "0FR"}),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

TEST_F(ShredderTest, AWriteErrorLeavesTheFilePartlyOverwrittenAndReportsIt) {
  const std::string item = write("big.bin", randomishText(600'000));
  operations_->failWrite = 4;  // the second write of the second pass
  const ShredOutcome outcome = shred({item}, ShredPassMode::dod3Pass);
  EXPECT_EQ(outcome.shreddedFiles, 0);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0], (CleanupFailure{item, std::strerror(ENOSPC), false}));
  EXPECT_EQ(std::filesystem::file_size(item), 600'000u);  // neither truncated nor unlinked
}

// A file of `size` bytes holding `data` at each of `offsets` and holes elsewhere.
std::string sparseFileWith(const std::string& path, int64_t size, const std::vector<int64_t>& offsets,
                           const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(file, 0);
  for (const int64_t offset : offsets) {
    EXPECT_EQ(::pwrite(file, data.data(), data.size(), offset), static_cast<ssize_t>(data.size()));
  }
  EXPECT_EQ(::ftruncate(file, size), 0);
  ::close(file);
  return path;
}

// Only the stretches of a sparse file that hold data are overwritten, in
// every pass: writing its holes would allocate its whole length.
TEST_F(ShredderTest, ASparseFileIsOverwrittenWhereItHoldsDataOnly) {
  const std::string item = sparseFileWith(path("disk.img"), 8 << 20, {0, 1 << 20}, std::string(4096, 'x'));
  const ShredOutcome outcome = shred({item}, ShredPassMode::dod3Pass);
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_EQ(outcome.shreddedBytes, 8 << 20);  // the logical size, as for every file
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_FALSE(isPresent(item));
  size_t written = 0;
  for (const size_t size : operations_->writeSizes) {
    written += size;
  }
  EXPECT_EQ(written, 3u * 2 * 4096);
  EXPECT_EQ(operations_->seekOffsets, (std::vector<int64_t>{0, 1 << 20, 0, 1 << 20, 0, 1 << 20}));
}

// A disk image far larger than the free space of its volume is shredded
// without filling the volume.
TEST_F(ShredderTest, ASparseImageLargerThanItsVolumeIsShreddedWithoutFillingIt) {
  const auto volume = folder_.makeFolder("home/work/small");
  MountedTmpfs tmpfs(volume, "8m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  const std::string item = sparseFileWith(path("small/disk.img"), int64_t{1} << 30, {0}, std::string(4096, 'x'));
  const ShredOutcome outcome = shred({item}, ShredPassMode::singleZero);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_FALSE(isPresent(item));
}

TEST_F(ShredderTest, FoldersAreEmptiedAndRemovedWithoutFollowingLinks) {
  const std::string outside = folder_.writeFile("outside/keep.txt", "keep me").string();
  write("tree/a.txt", "aaaa");
  write("tree/sub/b.txt", "bb");
  write("tree/sub/deeper/caf\xE9\xFF.txt", "odd name");
  folder_.makeFolder("home/work/tree/empty");
  std::filesystem::create_symlink(outside, path("tree/sub/link-to-outside"));
  std::filesystem::create_directory_symlink(folder_ / "outside", path("tree/folder-link"));
  const std::string topLink = path("top-link");
  std::filesystem::create_symlink(outside, topLink);

  const ShredOutcome outcome = shred({path("tree"), topLink});
  EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().url << ": " << outcome.failures.front().reason;
  EXPECT_EQ(outcome.shreddedFiles, 4);  // three files and the link at the top of the list
  EXPECT_EQ(outcome.shreddedBytes, 4 + 2 + 8);
  EXPECT_FALSE(isPresent(path("tree")));
  EXPECT_FALSE(isPresent(topLink));
  EXPECT_EQ(contentsOf(outside), "keep me");
}

TEST_F(ShredderTest, ARefusedEntryKeepsItsFoldersAndEverythingElseGoes) {
  write("tree/a/protected/inside.txt", "stays");
  write("tree/a/file.txt");
  write("tree/other.txt");
  const FakeMountTable mounts({"/", path("tree/a/protected")});
  MountTable::Override override(mounts);

  const ShredOutcome outcome = shred({path("tree")});
  const std::string notEmpty = std::strerror(ENOTEMPTY);
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {path("tree/a/protected"), "Mounted volume root cannot be deleted.", true},
                {path("tree/a"), notEmpty, false},
                {path("tree"), notEmpty, false}}));
  EXPECT_EQ(outcome.itemsLeft(), 1);  // the folders only hold the refused one
  EXPECT_EQ(outcome.shreddedFiles, 2);
  EXPECT_EQ(contentsOf(path("tree/a/protected/inside.txt")), "stays");
  EXPECT_FALSE(isPresent(path("tree/a/file.txt")));
  EXPECT_FALSE(isPresent(path("tree/other.txt")));
}

TEST_F(ShredderTest, AMountedVolumeInsideAFolderIsLeftUntouched) {
  write("tree/file.txt");
  const auto volume = folder_.makeFolder("home/work/tree/volume");
  MountedTmpfs tmpfs(volume, "1m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  write("tree/volume/on-the-volume.txt", "volume data");

  const ShredOutcome outcome = shred({path("tree")});
  EXPECT_EQ(contentsOf(volume / "on-the-volume.txt"), "volume data");
  EXPECT_FALSE(isPresent(path("tree/file.txt")));
  ASSERT_EQ(outcome.failures.size(), 2u);
  EXPECT_EQ(outcome.failures[0].url, volume.string());
  EXPECT_TRUE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(outcome.failures[1], (CleanupFailure{path("tree"), std::strerror(ENOTEMPTY), false}));
}

// An item that a folder earlier in the list took with it is reported as
// gone with that folder, not as missing; one the walk left in place keeps
// the one failure the walk gave it; one inside a refused folder is judged
// on its own; one listed before its folder is shredded by itself; and one
// that was never there is missing, whatever folder its path names.
TEST_F(ShredderTest, ItemsInsideAnotherItemEachHaveTheirOwnTrueOutcome) {
  write("tree/inner.txt", "inner");
  write("tree/sub/deep.txt", "deep");
  write("tree/kept/on-volume.txt", "volume");
  write("first/a.txt", "first");
  folder_.writeFile("home/.cache/x/y", "cached");
  std::filesystem::create_directory_symlink(path("tree"), path("alias"));
  const FakeMountTable mounts({"/", path("tree/kept")});
  MountTable::Override override(mounts);

  const ShredOutcome outcome = shred({path("first/a.txt"), path("first"), path("tree"), path("tree/inner.txt"),
                                      path("alias/sub"), path("tree/kept"), path("tree/never-there"),
                                      home_ + "/.cache", home_ + "/.cache/x/y"});
  const std::string notEmpty = std::strerror(ENOTEMPTY);
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{{path("tree/kept"), "Mounted volume root cannot be deleted.", true},
                                         {path("tree"), notEmpty, false},
                                         {home_ + "/.cache", "User home or one of its core folders cannot be deleted.",
                                          true}}));
  EXPECT_EQ(outcome.alreadyGone, std::vector<std::string>{path("tree/never-there")});
  EXPECT_EQ(outcome.removedWithFolder,
            (std::vector<RemovedWithFolder>{{path("tree/inner.txt"), path("tree")},
                                            {path("alias/sub"), path("tree")}}));
  EXPECT_EQ(outcome.shreddedFiles, 4);  // a.txt, inner.txt, deep.txt and the cached file
  EXPECT_FALSE(isPresent(path("first")));
  EXPECT_FALSE(isPresent(home_ + "/.cache/x/y"));
  EXPECT_EQ(contentsOf(path("tree/kept/on-volume.txt")), "volume");
}

TEST_F(ShredderTest, PipesAreNeverOpenedForWriting) {
  std::filesystem::create_directories(path("tree"));
  ASSERT_EQ(::mkfifo(path("top.fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(path("tree/inner.fifo").c_str(), 0600), 0);
  write("tree/file.txt");

  const ShredOutcome outcome = shred({path("top.fifo"), path("tree")});
  ASSERT_EQ(outcome.failures.size(), 2u);
  EXPECT_EQ(outcome.failures[0].url, path("top.fifo"));
  EXPECT_EQ(outcome.failures[0].reason,
            "Only regular files, folders and symbolic links can be shredded; the item was left in place.");
  EXPECT_EQ(outcome.failures[1], (CleanupFailure{path("tree"), std::strerror(ENOTEMPTY), false}));
  EXPECT_TRUE(isPresent(path("top.fifo")));
  EXPECT_TRUE(isPresent(path("tree/inner.fifo")));
  EXPECT_EQ(outcome.shreddedFiles, 1);
}

TEST_F(ShredderTest, AFileWithOtherHardLinksIsUnlinkedButNotOverwritten) {
  const std::string item = write("shared.txt", "shared contents");
  const std::string other = path("other-name.txt");
  ASSERT_EQ(::link(item.c_str(), other.c_str()), 0);
  write("tree/inner.txt", "inner contents");
  ASSERT_EQ(::link(path("tree/inner.txt").c_str(), path("inner-elsewhere.txt").c_str()), 0);

  const ShredOutcome outcome = shred({item, path("tree")}, ShredPassMode::dod3Pass);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.shreddedFiles, 0);
  EXPECT_EQ(outcome.shreddedBytes, 0);
  EXPECT_EQ(outcome.unlinkedWithoutOverwrite, (std::vector<std::string>{item, path("tree/inner.txt")}));
  EXPECT_FALSE(isPresent(item));
  EXPECT_FALSE(isPresent(path("tree")));
  EXPECT_EQ(contentsOf(other), "shared contents");
  EXPECT_EQ(contentsOf(path("inner-elsewhere.txt")), "inner contents");
  EXPECT_TRUE(operations_->calls.empty());
}

// What the disk gets back is the blocks of the files whose last name the run
// removed: a sparse file's few, not its length; a file of two names once,
// with the second; nothing of a file whose other name stays.
TEST_F(ShredderTest, WhatTheRunFreesIsTheBlocksOfTheFilesWhoseLastNameWent) {
  const std::string sparse = sparseFileWith(path("disk.img"), 8 << 20, {0}, std::string(4096, 'x'));
  const std::string plain = write("plain.txt", std::string(5'000, 'p'));
  const std::string twin = write("twin.txt", std::string(9'000, 't'));
  ASSERT_EQ(::link(twin.c_str(), path("twin-again.txt").c_str()), 0);
  const std::string kept = write("kept.txt", std::string(7'000, 'k'));
  ASSERT_EQ(::link(kept.c_str(), path("kept-elsewhere.txt").c_str()), 0);
  const int64_t expected = sorvik::testing::allocatedBytesOf(sparse) + sorvik::testing::allocatedBytesOf(plain) +
                           sorvik::testing::allocatedBytesOf(twin);
  ASSERT_LT(expected, 8 << 20);

  const ShredOutcome outcome =
      shred({sparse, plain, twin, path("twin-again.txt"), kept}, ShredPassMode::singleZero);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.freedBytes, expected);
  EXPECT_TRUE(isPresent(path("kept-elsewhere.txt")));
}

TEST_F(ShredderTest, VanishedRefusedAndCancelledItems) {
  folder_.makeFolder("home/Documents");
  std::vector<std::string> items{path("gone.txt"), home_ + "/Documents"};
  for (int index = 0; index < 3; ++index) {
    items.push_back(write("file-" + std::to_string(index)));
  }
  vorn::CancellationSource source;
  std::vector<int> positions;
  const ShredOutcome outcome = SecureFileShredder(home_).shred(
      items, ShredPassMode::singleZero, false, source.token(), [&](int position, int total, const std::string&) {
        EXPECT_EQ(total, 5);
        positions.push_back(position);
        if (position == 3) {
          source.cancel();  // noticed before the fourth item
        }
      });
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
  // What was gone before the run is no failure: nothing of it was left.
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{
                {home_ + "/Documents", "User home or one of its core folders cannot be deleted.", true}}));
  EXPECT_EQ(outcome.alreadyGone, std::vector<std::string>{path("gone.txt")});
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_FALSE(isPresent(items[2]));
  EXPECT_TRUE(isPresent(items[3]));
  EXPECT_TRUE(isPresent(items[4]));
  EXPECT_TRUE(isPresent(home_ + "/Documents"));
}

TEST_F(ShredderTest, AnEntrySwappedForALinkCannotRedirectTheOverwrite) {
  const std::string outsideFile = folder_.writeFile("outside/precious.txt", "precious").string();
  for (const auto& [victim, target] : {std::pair<std::string, std::string>{"folder", (folder_ / "outside").string()},
                                       std::pair<std::string, std::string>{"file.txt", outsideFile}}) {
    const std::string tree = "tree-" + victim;
    write(tree + "/folder/x.txt");
    write(tree + "/file.txt", "file");
    // The entry is swapped right after the listing examined it.
    const PathSwappingSystemCalls swapping(victim, path(tree + "/" + victim), target);
    DirectorySystemCalls::Override override(swapping);
    const ShredOutcome outcome = shred({path(tree)});
    EXPECT_EQ(contentsOf(outsideFile), "precious") << victim;
    ASSERT_FALSE(outcome.failures.empty()) << victim;
    // O_NOFOLLOW refuses the link: ELOOP, or ENOTDIR where a folder was expected.
    EXPECT_EQ(outcome.failures[0].url, path(tree + "/" + victim));
    EXPECT_TRUE(outcome.failures[0].reason == std::strerror(ELOOP) ||
                outcome.failures[0].reason == std::strerror(ENOTDIR))
        << outcome.failures[0].reason;
    EXPECT_TRUE(std::filesystem::is_symlink(path(tree + "/" + victim)));
  }
  EXPECT_EQ(contentsOf(outsideFile), "precious");
  EXPECT_TRUE(isPresent(folder_ / "outside"));
}

TEST_F(ShredderTest, AParentSwappedForALinkAfterTheCheckCannotRedirectTheShredding) {
  const std::string key = folder_.writeFile("home/.ssh/id_rsa", "private key").string();
  const std::string item = write("shared/id_rsa", "decoy");
  const FolderSwappingMountTable swapping(path("shared"), home_ + "/.ssh");
  MountTable::Override override(swapping);

  const ShredOutcome outcome = shred({item}, ShredPassMode::singleZero, true);
  ASSERT_TRUE(swapping.swapped());
  EXPECT_EQ(contentsOf(key), "private key");
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {item, "Sensitive credential/keychain directory is permanently protected.", true}}));
  EXPECT_EQ(outcome.shreddedFiles, 0);
  EXPECT_EQ(contentsOf(swapping.movedFolder() / "id_rsa"), "decoy");
  EXPECT_TRUE(operations_->calls.empty());
}

// Reports one entry of a listing as the root of a mount, as a file
// bind-mounted over it would be, without needing the right to mount.
class MountRootReportingCalls : public DirectorySystemCalls {
 public:
  explicit MountRootReportingCalls(std::string name) : name_(std::move(name)) {}

  int statEntry(int directory, const char* name, struct statx& result) const override {
    const int status = DirectorySystemCalls::statEntry(directory, name, result);
    if (status == 0 && name_ == name) {
      result.stx_attributes |= STATX_ATTR_MOUNT_ROOT;
      result.stx_attributes_mask |= STATX_ATTR_MOUNT_ROOT;
    }
    return status;
  }

 private:
  std::string name_;
};

TEST_F(ShredderTest, AFileMountedInsideAFolderIsLeftLikeAMountedFolder) {
  write("tree/mounted.txt", "another volume's file");
  write("tree/plain.txt");
  const MountRootReportingCalls reporting("mounted.txt");
  DirectorySystemCalls::Override override(reporting);

  const ShredOutcome outcome = shred({path("tree")});
  EXPECT_EQ(contentsOf(path("tree/mounted.txt")), "another volume's file");
  EXPECT_FALSE(isPresent(path("tree/plain.txt")));
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{path("tree"), std::strerror(ENOTEMPTY), false}}));
  EXPECT_EQ(operations_->writeSizes, std::vector<size_t>{4});
}

TEST_F(ShredderTest, ImmutableFilesNeedTheForceUnlock) {
  const std::string item = write("locked.txt", "locked");
  const ImmutableWhileAlive locked(item);
  if (!locked.set()) {
    GTEST_SKIP() << "cannot set the immutable flag here (" << locked.error() << ")";
  }

  ShredOutcome outcome = shred({item});
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].reason, std::strerror(EPERM));
  EXPECT_EQ(contentsOf(item), "locked");

  outcome = shred({item}, ShredPassMode::singleZero, true);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_FALSE(isPresent(item));
}

// A file in a folder that forbids removing it is left with its contents,
// also with the force unlock (which unlocks files, not their folders):
// emptying it and then failing to remove it would destroy it half-way.
TEST_F(ShredderTest, AFileWhoseFolderForbidsRemovingItKeepsItsContents) {
  const std::string item = write("locked-folder/keep.txt", "keep");
  const ImmutableWhileAlive lockedFolder(path("locked-folder"));
  if (!lockedFolder.set()) {
    GTEST_SKIP() << "cannot set the immutable flag here (" << lockedFolder.error() << ")";
  }

  for (const bool force : {false, true}) {
    const ShredOutcome outcome = shred({item}, ShredPassMode::singleZero, force);
    ASSERT_EQ(outcome.failures.size(), 1u) << force;
    EXPECT_EQ(outcome.failures[0].reason, std::strerror(EPERM));
    EXPECT_EQ(outcome.shreddedFiles, 0);
    EXPECT_EQ(contentsOf(item), "keep") << force;
  }
  EXPECT_TRUE(operations_->writeSizes.empty());
}

TEST_F(ShredderTest, ForceNeverUnlocksAFileThatOtherHardLinksShare) {
  // The other names lie outside the chosen items and must keep their mode,
  // flags and contents.
  const std::string item = write("tool.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(item.c_str(), 0755), 0);
  const std::string other = (folder_.makeFolder("elsewhere") / "tool.sh").string();
  ASSERT_EQ(::link(item.c_str(), other.c_str()), 0);

  ShredOutcome outcome = shred({item}, ShredPassMode::singleZero, true);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.unlinkedWithoutOverwrite, std::vector<std::string>{item});
  EXPECT_FALSE(isPresent(item));
  struct stat info {};
  ASSERT_EQ(::stat(other.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(info.st_nlink, 1u);
  EXPECT_EQ(contentsOf(other), "#!/bin/sh\n");

  // A locked file cannot lose a name without being unlocked for all of
  // them: it stays, locked, and is reported.
  const std::string locked = write("locked.sh", "locked");
  const std::string lockedOther = (folder_ / "elsewhere/locked.sh").string();
  ASSERT_EQ(::link(locked.c_str(), lockedOther.c_str()), 0);
  const ImmutableWhileAlive flag(locked);
  if (!flag.set()) {
    GTEST_SKIP() << "cannot set the immutable flag here (" << flag.error() << ")";
  }
  outcome = shred({locked}, ShredPassMode::singleZero, true);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{locked, std::strerror(EPERM), false}}));
  EXPECT_TRUE(isPresent(locked));
  EXPECT_EQ(InodeFlags::isImmutable(flag.descriptor()), 1);
  EXPECT_EQ(contentsOf(lockedOther), "locked");
}

// Runs `body` in a child process as an unprivileged user, so that permission
// checks apply (the tests themselves may run as root). The child reports
// through its exit status: 0 is success, anything else the failed step.
int runAsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// Lets the unprivileged user of `runAsNobody` reach and change the fixture's
// "home/work/shared" folder while it lives: the sandbox only needs to be
// passable, the fixture's own folders writable.
class SharedWithNobody {
 public:
  explicit SharedWithNobody(const TemporaryFolder& folder)
      : sandbox_(sorvik::testing::sandboxFolder()), work_(folder.makeFolder("home/work/shared")) {
    struct stat sandboxInfo {};
    ::stat(sandbox_.c_str(), &sandboxInfo);
    sandboxMode_ = sandboxInfo.st_mode & 07777;
    ::chmod(sandbox_.c_str(), 0711);
    for (const auto& path : {folder.path(), folder.path() / "home", folder.path() / "home/work", work_}) {
      ::chmod(path.c_str(), 0777);
    }
  }
  SharedWithNobody(const SharedWithNobody&) = delete;
  SharedWithNobody& operator=(const SharedWithNobody&) = delete;
  ~SharedWithNobody() { ::chmod(sandbox_.c_str(), sandboxMode_); }

  const std::filesystem::path& work() const { return work_; }

 private:
  std::filesystem::path sandbox_;
  std::filesystem::path work_;
  mode_t sandboxMode_ = 0;
};

TEST_F(ShredderTest, ReadOnlyFilesNeedTheForceUnlock) {
  if (::getuid() != 0) {
    GTEST_SKIP() << "needs root to switch to an unprivileged user";
  }
  const SharedWithNobody shared(folder_);
  const auto& work = shared.work();
  const std::string home = home_;
  const int result = runAsNobody([&] {
    for (const mode_t mode : {0400, 0000}) {
      const std::string item = (work / ("read-only-" + std::to_string(mode))).string();
      const int file = ::open(item.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (file < 0 || ::write(file, "data", 4) != 4 || ::close(file) != 0 || ::chmod(item.c_str(), mode) != 0) {
        return 1;
      }
      const ShredOutcome refused = SecureFileShredder(home).shred({item}, ShredPassMode::singleZero, false);
      if (refused.failures.size() != 1 || refused.failures[0].reason != std::strerror(EACCES) || !isPresent(item)) {
        return 2;
      }
      const ShredOutcome forced = SecureFileShredder(home).shred({item}, ShredPassMode::singleZero, true);
      if (!forced.failures.empty() || forced.shreddedFiles != 1 || isPresent(item)) {
        return 3;
      }
    }
    return 0;
  });
  if (result == 100) {
    GTEST_SKIP() << "cannot switch to an unprivileged user";
  }
  EXPECT_EQ(result, 0);
}

// A folder that cannot be listed counts as empty: it is removed when it is
// empty, with the folders above it, and otherwise fails like any folder that
// still holds something.
TEST_F(ShredderTest, AFolderThatCannotBeOpenedIsRemovedWhenEmpty) {
  if (::getuid() != 0) {
    GTEST_SKIP() << "needs root to switch to an unprivileged user";
  }
  const SharedWithNobody shared(folder_);
  const auto& work = shared.work();
  const std::string home = home_;
  const auto at = [&](const std::string& relative) { return (work / relative).string(); };
  const int result = runAsNobody([&] {
    // Without read permission (0300) or without any (0000); the shredder
    // still reaches them through their parents.
    for (const char* folder : {"tree/a/no-read", "tree/b/c/no-access", "alone"}) {
      std::filesystem::create_directories(at(folder));
    }
    std::ofstream(at("tree/a/file.txt")) << "data";
    std::filesystem::create_directories(at("full/locked"));
    std::ofstream(at("full/locked/kept.txt")) << "kept";
    std::ofstream(at("full/other.txt")) << "gone";
    if (::chmod(at("tree/a/no-read").c_str(), 0300) != 0 || ::chmod(at("tree/b/c/no-access").c_str(), 0) != 0 ||
        ::chmod(at("alone").c_str(), 0) != 0 || ::chmod(at("full/locked").c_str(), 0) != 0) {
      return 1;
    }
    const ShredOutcome removed =
        SecureFileShredder(home).shred({at("tree"), at("alone")}, ShredPassMode::singleZero, false);
    if (!removed.failures.empty()) {
      return 2;
    }
    if (removed.shreddedFiles != 1 || isPresent(at("tree")) || isPresent(at("alone"))) {
      return 3;
    }
    const std::string notEmpty = std::strerror(ENOTEMPTY);
    const ShredOutcome kept = SecureFileShredder(home).shred({at("full")}, ShredPassMode::singleZero, false);
    if (kept.failures != std::vector<CleanupFailure>{{at("full/locked"), notEmpty, false},
                                                     {at("full"), notEmpty, false}}) {
      return 4;
    }
    return kept.shreddedFiles == 1 && !isPresent(at("full/other.txt")) ? 0 : 5;
  });
  if (result == 100) {
    GTEST_SKIP() << "cannot switch to an unprivileged user";
  }
  EXPECT_EQ(result, 0) << "1 setup, 2 failures reported, 3 folders left, 4 wrong failures, 5 file left";
  EXPECT_EQ(contentsOf(at("full/locked/kept.txt")), "kept");
}

// ".." after a link is taken from where the link leads, as the kernel takes
// it: the file destroyed is the one the path really names, never its textual
// namesake beside the link.
TEST_F(ShredderTest, DotDotAfterALinkNamesWhatTheKernelReaches) {
  const std::string meant = write("d/victim", "the kernel's file");
  const std::string namesake = write("w/victim", "never named");
  folder_.makeFolder("home/work/d/sub");
  std::filesystem::create_directory_symlink(path("d/sub"), path("w/l"));

  ShredOutcome outcome = shred({path("w/l/../victim")});
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_FALSE(isPresent(meant));
  EXPECT_EQ(contentsOf(namesake), "never named");

  outcome = shred({path("w/missing/../victim")});
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_TRUE(outcome.failures[0].wasBlockedByGuard);
  EXPECT_EQ(contentsOf(namesake), "never named");
}

// The ignore list holds on the road itself: an ignored item given directly,
// or reached through a link, stays, and so does an ignored entry met inside
// a folder (which then keeps its folders).
TEST_F(ShredderTest, IgnoredItemsAndEntriesStay) {
  const std::string ignored = write("keep.txt", "keep me");
  const std::string inside = write("project/notes/keep-too.txt", "keep me too");
  write("project/build.log", "gone");
  std::filesystem::create_symlink(ignored, path("alias.txt"));
  const std::string listFile = (folder_ / "ignore-list.json").string();
  const IgnoreListStore list{std::filesystem::path(listFile)};
  ASSERT_TRUE(list.add(ignored).saved());
  ASSERT_TRUE(list.add(path("project/notes")).saved());
  SecureFileShredder shredder(home_, operations_);
  shredder.ignoreListFile = listFile;

  const std::string reason = "This item is on the ignore list; it was left in place.";
  ShredOutcome outcome = shredder.shred({ignored, path("project")}, ShredPassMode::singleZero, false);
  const std::string notEmpty = std::strerror(ENOTEMPTY);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{ignored, reason, false},
                                                           {path("project/notes"), reason, false},
                                                           {path("project"), notEmpty, false}}));
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_FALSE(isPresent(path("project/build.log")));
  EXPECT_EQ(contentsOf(ignored), "keep me");
  EXPECT_EQ(contentsOf(inside), "keep me too");

  // A link to an ignored file is the link's own item: it goes, its target stays.
  outcome = shredder.shred({path("alias.txt")}, ShredPassMode::singleZero, false);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(contentsOf(ignored), "keep me");
}

// An entry added to the list while a run goes on counts for what comes
// after it: the next item given, and the next file met inside a folder.
TEST_F(ShredderTest, AnEntryAddedDuringTheRunKeepsWhatComesAfterIt) {
  const std::string first = write("first.txt", "first");
  const std::string second = write("second.txt", "second");
  const std::string listFile = (folder_ / "ignore-list.json").string();
  const IgnoreListStore list{std::filesystem::path(listFile)};
  ASSERT_TRUE(list.add(path("unrelated")).saved());
  SecureFileShredder shredder(home_, operations_);
  shredder.ignoreListFile = listFile;
  const std::string reason = "This item is on the ignore list; it was left in place.";

  ShredOutcome outcome = shredder.shred({first, second}, ShredPassMode::singleZero, false, {},
                                        [&](int position, int, const std::string&) {
                                          if (position == 2) {
                                            ASSERT_TRUE(list.add(second).saved());
                                          }
                                        });
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{second, reason, false}}));
  EXPECT_FALSE(isPresent(first));
  EXPECT_EQ(contentsOf(second), "second");

  // Inside a folder: while the first of its two files is overwritten, the
  // other is listed.
  write("folder/a.txt", "a");
  write("folder/b.txt", "b");
  std::string listed;
  struct ListingOperations : RecordingOperations {
    std::function<void()> onFirstWrite;
    ssize_t write(int descriptor, const void* bytes, size_t count) const override {
      if (onFirstWrite) {
        std::exchange(const_cast<ListingOperations*>(this)->onFirstWrite, nullptr)();
      }
      return RecordingOperations::write(descriptor, bytes, count);
    }
  };
  auto operations = std::make_shared<ListingOperations>();
  operations->onFirstWrite = [&] {
    listed = isPresent(path("folder/a.txt")) ? path("folder/a.txt") : path("folder/b.txt");
    ASSERT_TRUE(list.add(listed).saved());
  };
  SecureFileShredder walking(home_, operations);
  walking.ignoreListFile = listFile;
  outcome = walking.shred({path("folder")}, ShredPassMode::singleZero, false);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_TRUE(isPresent(listed)) << listed;
  ASSERT_FALSE(outcome.failures.empty());
  EXPECT_EQ(outcome.failures.front(), (CleanupFailure{listed, reason, false}));
}

// The shredder has no undo: with a list it cannot read at all it shreds
// nothing and says why; a bad entry costs that entry alone, and the others
// still protect what they name.
TEST_F(ShredderTest, AnUnreadableListStopsTheShredderAndABadEntryCostsItselfOnly) {
  const std::string kept = write("keep/notes.txt", "keep me");
  const std::string loose = write("loose.txt", "loose");
  const std::filesystem::path listFile = folder_ / "ignore-list.json";
  SecureFileShredder shredder(home_, operations_);
  shredder.ignoreListFile = listFile.string();

  vorn::writeFileAtomically(listFile, "[{\"addedAt\": ");
  ShredOutcome outcome = shredder.shred({loose, path("keep")}, ShredPassMode::singleZero, false);
  const std::string reason = "The Ignore List cannot be read (" + listFile.string() +
                             "); nothing is shredded until it is mended or made again. The item was left in place.";
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{loose, reason, false}, {path("keep"), reason, false}}));
  EXPECT_EQ(outcome.shreddedFiles, 0);
  EXPECT_EQ(contentsOf(loose), "loose");
  EXPECT_EQ(contentsOf(kept), "keep me");

  vorn::writeFileAtomically(listFile, R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "k", "label": "keep", "path": ")" + path("keep") + R"("},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "x", "label": "x", "label": "y", "path": "/elsewhere"}
  ])");
  outcome = shredder.shred({loose, path("keep")}, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {path("keep"), "This item is on the ignore list; it was left in place.", false}}));
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_FALSE(isPresent(loose));
  EXPECT_EQ(contentsOf(kept), "keep me");
}

// An entry protects what it names however the file spells it (by hand, or
// by another program): with a trailing or doubled slash, a "./" or "..", a
// linked folder on its way, or as a link to the kept folder; and a folder
// shredded through a linked folder keeps the entries listed where they
// really lie.
struct IgnoreSpellingCase {
  std::string name;
  std::string entry;  // as written in the file, below the home folder
  std::string item;   // the folder shredded, below the home folder

  friend void PrintTo(const IgnoreSpellingCase& test, std::ostream* stream) { *stream << test.name; }
};

class ShredderIgnoreSpellingTest : public ShredderTest, public ::testing::WithParamInterface<IgnoreSpellingCase> {};

TEST_P(ShredderIgnoreSpellingTest, AnEntryProtectsWhatItNames) {
  const std::string kept = write("project/keep/notes.txt", "keep me");
  const std::string gone = write("project/build.log", "gone");
  std::filesystem::create_directory_symlink(path("project"), path("door"));
  std::filesystem::create_directory_symlink(path("project/keep"), path("keeplink"));
  std::filesystem::create_directory_symlink(path(""), folder_ / "home/portal");
  const std::filesystem::path listFile = folder_ / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {home_ + "/" + GetParam().entry});
  SecureFileShredder shredder(home_, operations_);
  shredder.ignoreListFile = listFile.string();

  const std::string item = home_ + "/" + GetParam().item;
  const ShredOutcome outcome = shredder.shred({item}, ShredPassMode::singleZero, false);
  EXPECT_EQ(contentsOf(kept), "keep me");
  EXPECT_FALSE(isPresent(gone));
  const CleanupFailure ignored{item + "/keep", "This item is on the ignore list; it was left in place.", false};
  EXPECT_NE(std::find(outcome.failures.begin(), outcome.failures.end(), ignored), outcome.failures.end())
      << ::testing::PrintToString(outcome.failures);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ShredderIgnoreSpellingTest,
    ::testing::Values(IgnoreSpellingCase{"TrailingSlash", "work/project/keep/", "work/project"},
                      IgnoreSpellingCase{"DoubledSlash", "work/project//keep", "work/project"},
                      IgnoreSpellingCase{"DotComponent", "work/./project/keep", "work/project"},
                      IgnoreSpellingCase{"DotDotComponent", "work/project/missing/../keep", "work/project"},
                      IgnoreSpellingCase{"ThroughALinkedFolder", "work/door/keep", "work/project"},
                      IgnoreSpellingCase{"ALinkToTheKeptFolder", "work/keeplink", "work/project"},
                      IgnoreSpellingCase{"DotDotAfterALink", "work/keeplink/../keep", "work/project"},
                      IgnoreSpellingCase{"ShreddedThroughALinkedFolder", "work/project/keep", "portal/project"}),
    [](const ::testing::TestParamInfo<IgnoreSpellingCase>& info) { return info.param.name; });

// A forced shred that cannot remove the file (its folder forbids it) leaves
// the file exactly as it was: contents, mode and flag.
TEST_F(ShredderTest, AForcedShredThatCannotRemoveAFileChangesNothingAboutIt) {
  const std::string item = write("locked-folder/locked.txt", "locked");
  ASSERT_EQ(::chmod(item.c_str(), 0444), 0);
  const ImmutableWhileAlive lockedFile(item);
  const ImmutableWhileAlive lockedFolder(path("locked-folder"));
  if (!lockedFile.set() || !lockedFolder.set()) {
    GTEST_SKIP() << "cannot set the immutable flag here (" << lockedFolder.error() << ")";
  }
  const ShredOutcome outcome = shred({item}, ShredPassMode::singleZero, true);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{item, std::strerror(EPERM), false}}));
  EXPECT_EQ(InodeFlags::isImmutable(lockedFile.descriptor()), 1);
  struct stat info {};
  ASSERT_EQ(::stat(item.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(contentsOf(item), "locked");
}

TEST_F(ShredderTest, AForcedShredInAReadOnlyFolderLeavesTheFilesModeAlone) {
  if (::getuid() != 0) {
    GTEST_SKIP() << "needs root to switch to an unprivileged user";
  }
  const SharedWithNobody shared(folder_);
  const auto& work = shared.work();
  const std::string home = home_;
  const std::string folder = (work / "read-only").string();
  const std::string item = folder + "/file.txt";
  const int result = runAsNobody([&] {
    if (::mkdir(folder.c_str(), 0700) != 0) {
      return 1;
    }
    const int file = ::open(item.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0400);
    if (file < 0 || ::write(file, "data", 4) != 4 || ::close(file) != 0 || ::chmod(folder.c_str(), 0500) != 0) {
      return 1;
    }
    const ShredOutcome forced = SecureFileShredder(home).shred({item}, ShredPassMode::singleZero, true);
    if (forced.failures != std::vector<CleanupFailure>{{item, std::strerror(EACCES), false}}) {
      return 2;
    }
    struct stat info {};
    return ::stat(item.c_str(), &info) == 0 && (info.st_mode & 07777) == 0400 ? 0 : 3;
  });
  if (result == 100) {
    GTEST_SKIP() << "cannot switch to an unprivileged user";
  }
  EXPECT_EQ(result, 0) << "1 setup, 2 wrong failures, 3 mode changed";
  EXPECT_EQ(contentsOf(item), "data");
  ::chmod(folder.c_str(), 0700);
}

TEST(ShredPassModeTest, RawValuesAndNames) {
  for (const ShredPassMode mode : allShredPassModes) {
    EXPECT_EQ(shredPassModeFromRawValue(rawValue(mode)), mode);
  }
  EXPECT_EQ(shredPassModeFromRawValue("Dod3Pass"), std::nullopt);
  EXPECT_EQ(shredPassModeFromRawValue(""), std::nullopt);
  EXPECT_EQ(displayName(ShredPassMode::gutmann7Pass, vorn::VornLanguage::en), "7-Pass Cryptographic Random");
  EXPECT_EQ(displayName(ShredPassMode::singleZero, vorn::VornLanguage::tr), "1 Geçiş Sıfırlama (Hızlı)");
}

// A bind mount is a second path to a place. The shredder, given the user's
// key, credential folder, an ignored folder and an ignored file by such a
// path (or an item in a folder the list names by its bind mount), destroys
// none of them; a folder holding an ignored place by another name keeps it.
TEST(ShredderPlacesTest, ProtectedAndIgnoredPlacesReachedThroughABindMountStay) {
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
  folder.writeFile("volume/data/work/named-too.txt", "work");
  const MountedBind boundKeys(home + "/.ssh", folder.makeFolder("volume/bound-keys"));
  const MountedBind boundHome(home, folder.makeFolder("volume/bound-home"));
  const MountedBind boundData(volume / "data", folder.makeFolder("volume/bound-data"));
  const MountedBind boundNamed(volume / "data/named", folder.makeFolder("volume/bound-named"));
  for (const MountedBind* bind : {&boundKeys, &boundHome, &boundData, &boundNamed}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  // One entry names a folder, the other the bind mount of one.
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "data/keep").string(), (volume / "bound-named").string()});
  SecureFileShredder shredder(home);
  shredder.ignoreListFile = listFile.string();

  const std::string ignored = "This item is on the ignore list; it was left in place.";
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";
  const std::vector<std::string> items{
      (volume / "bound-keys/id_rsa").string(),         (volume / "bound-home/.ssh").string(),
      (volume / "bound-data/keep").string(),           (volume / "bound-data/keep/secret.txt").string(),
      (volume / "data/named/kept.txt").string(),       (volume / "bound-data/named").string(),
      (volume / "bound-data/other.txt").string(),
  };
  const ShredOutcome outcome = shredder.shred(items, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{items[0], credentials, true},
                                                           {items[1], credentials, true},
                                                           {items[2], ignored, false},
                                                           {items[3], ignored, false},
                                                           {items[4], ignored, false},
                                                           {items[5], ignored, false}}));
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_EQ(contentsOf(volume / "home/.ssh/id_rsa"), "key");
  EXPECT_EQ(contentsOf(volume / "data/keep/secret.txt"), "secret");
  EXPECT_EQ(contentsOf(volume / "data/named/kept.txt"), "kept");
  EXPECT_FALSE(isPresent(volume / "data/other.txt"));

  // Inside a folder: the entry that is the listed bind mount's place stays.
  const ShredOutcome walked = shredder.shred({(volume / "data").string()}, ShredPassMode::singleZero, false);
  EXPECT_EQ(contentsOf(volume / "data/named/kept.txt"), "kept");
  EXPECT_EQ(contentsOf(volume / "data/keep/secret.txt"), "secret");
  EXPECT_FALSE(isPresent(volume / "data/work"));
  EXPECT_TRUE(std::count(walked.failures.begin(), walked.failures.end(),
                         CleanupFailure{(volume / "data/named").string(), ignored, false}) == 1);
}

// A link in Downloads into another process's view of the file system
// (/proc/<pid>/root), where a credential folder and a folder from inside an
// ignored one are bound: nothing through it is shredded, each refused as an
// item whose place cannot be located; the folder holding the link loses the
// link alone.
TEST(ShredderPlacesTest, NothingIsShreddedThroughAnotherMountNamespace) {
  const TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  folder.writeFile("home/.ssh/ka/id_1", "key");
  folder.writeFile("home/Secret/inner/plan.txt", "plan");
  folder.makeFolder("home/spot/b");
  folder.makeFolder("home/spot/s");
  folder.writeFile("home/Downloads/old/setup.bin", "setup");
  using sorvik::testing::ForeignMountView;
  const ForeignMountView keys(folder / "home/.ssh/ka", folder / "home/spot/b");
  const ForeignMountView secret(folder / "home/Secret/inner", folder / "home/spot/s");
  for (const ForeignMountView* view : {&keys, &secret}) {
    ASSERT_TRUE(view->ready()) << view->error();
  }
  std::filesystem::create_symlink(keys.root().string() + home + "/spot", folder / "home/Downloads/old/a");
  std::filesystem::create_symlink(secret.root().string() + home + "/spot", folder / "home/Downloads/old/c");
  const std::filesystem::path listFile = folder / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {home + "/Secret"});
  SecureFileShredder shredder(home);
  shredder.ignoreListFile = listFile.string();

  const std::string unknown = "The item's real location cannot be determined.";
  const std::vector<std::string> items{home + "/Downloads/old/a/b/id_1", home + "/Downloads/old/a/b",
                                       home + "/Downloads/old/c/s/plan.txt"};
  const ShredOutcome outcome = shredder.shred(items, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{
                                  {items[0], unknown, true}, {items[1], unknown, true}, {items[2], unknown, true}}));
  EXPECT_EQ(outcome.shreddedFiles, 0);

  const ShredOutcome walked = shredder.shred({home + "/Downloads/old"}, ShredPassMode::singleZero, false);
  EXPECT_TRUE(walked.failures.empty());
  EXPECT_FALSE(isPresent(folder / "home/Downloads/old"));
  EXPECT_EQ(contentsOf(folder / "home/.ssh/ka/id_1"), "key");
  EXPECT_EQ(contentsOf(folder / "home/Secret/inner/plan.txt"), "plan");
}

// A folder from inside the user's credential folder or an ignored folder,
// bound elsewhere: ".." of the bind's root leads past the folders that hold
// it, but the shredder still knows them, and destroys nothing of either. A
// bound folder of an ordinary place goes as it would by its own path.
TEST(ShredderPlacesTest, AFolderFromInsideAProtectedOrIgnoredPlaceBoundElsewhereStays) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs tmpfs(folder / "volume", "2m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::filesystem::path volume = folder / "volume";
  const std::string home = (volume / "home").string();
  folder.writeFile("volume/home/.ssh/keys/id_ed25519", "key");
  folder.writeFile("volume/data/keep/sub/secret.txt", "secret");
  folder.writeFile("volume/data/keep/sub/inner/deep.txt", "deep");
  folder.writeFile("volume/data/plain/sub/other.txt", "other");
  const MountedBind boundKeys(home + "/.ssh/keys", folder.makeFolder("volume/bound-keys"));
  const MountedBind boundKept(volume / "data/keep/sub", folder.makeFolder("volume/bound-kept"));
  const MountedBind boundPlain(volume / "data/plain/sub", folder.makeFolder("volume/bound-plain"));
  for (const MountedBind* bind : {&boundKeys, &boundKept, &boundPlain}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "data/keep").string()});
  SecureFileShredder shredder(home);
  shredder.ignoreListFile = listFile.string();

  const std::string ignored = "This item is on the ignore list; it was left in place.";
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";
  const std::vector<std::string> items{
      (volume / "bound-keys/id_ed25519").string(),
      (volume / "bound-kept/secret.txt").string(),
      (volume / "bound-kept/inner").string(),
      (volume / "bound-plain/other.txt").string(),
  };
  const ShredOutcome outcome = shredder.shred(items, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{items[0], credentials, true},
                                                           {items[1], ignored, false},
                                                           {items[2], ignored, false}}));
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys/id_ed25519"), "key");
  EXPECT_EQ(contentsOf(volume / "data/keep/sub/secret.txt"), "secret");
  EXPECT_EQ(contentsOf(volume / "data/keep/sub/inner/deep.txt"), "deep");
  EXPECT_FALSE(isPresent(volume / "data/plain/sub/other.txt"));
}

// An overlay shows its layers' folders under a device of its own: an upper
// layer inside the user's credential folder or inside an ignored folder
// keeps what it holds, named on the overlay or walked in a folder of it
// (a folder the list names inside an upper layer stays as an entry of the
// walk); what an ordinary upper layer holds goes.
TEST(ShredderPlacesTest, AnOverlayOverACredentialOrIgnoredFolderKeepsWhatItHolds) {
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
  folder.writeFile("volume/data/plain/kept/inner.txt", "inner");
  folder.writeFile("volume/data/plain/other.txt", "other");
  folder.writeFile("volume/data/plain/work/kept-too/deep.txt", "deep");
  folder.writeFile("volume/data/plain/work/gone.txt", "gone");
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
  writeIgnoreListAsWritten(listFile, {(volume / "data/keep").string(), (volume / "data/plain/kept").string(),
                                      (volume / "data/plain/work/kept-too").string()});
  SecureFileShredder shredder(home);
  shredder.ignoreListFile = listFile.string();

  const std::string ignored = "This item is on the ignore list; it was left in place.";
  const std::string credentials = "Sensitive credential/keychain directory is permanently protected.";
  const std::vector<std::string> items{
      (volume / "merged-keys/id_1").string(),
      (volume / "merged-keep/secret.txt").string(),
      (volume / "merged-plain/kept/inner.txt").string(),
      (volume / "merged-plain/other.txt").string(),
  };
  const ShredOutcome outcome = shredder.shred(items, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{items[0], credentials, true},
                                                           {items[1], ignored, false},
                                                           {items[2], ignored, false}}));
  EXPECT_EQ(outcome.shreddedFiles, 1);
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys/id_1"), "key");
  EXPECT_EQ(contentsOf(volume / "data/keep/secret.txt"), "secret");
  EXPECT_EQ(contentsOf(volume / "data/plain/kept/inner.txt"), "inner");
  EXPECT_FALSE(isPresent(volume / "data/plain/other.txt"));

  // A folder of the overlay walked: the entry its upper layer keeps stays.
  const ShredOutcome walked =
      shredder.shred({(volume / "merged-plain/work").string()}, ShredPassMode::singleZero, false);
  EXPECT_EQ(contentsOf(volume / "data/plain/work/kept-too/deep.txt"), "deep");
  EXPECT_FALSE(isPresent(volume / "data/plain/work/gone.txt"));
  EXPECT_TRUE(std::count(walked.failures.begin(), walked.failures.end(),
                         CleanupFailure{(volume / "merged-plain/work/kept-too").string(), ignored, false}) == 1);
}

// An overlay whose upper layer lies in .ssh, or in an ignored folder, while
// the mount table names it by a link since pointed at a look-alike, or by
// where it lay before it was moved there (a look-alike forged to the
// nanosecond of its times in its place): its layers cannot be proved, so
// nothing on it is shredded, and neither the layer nor the look-alike is
// touched.
TEST(ShredderPlacesTest, AnOverlayWhoseLayersAreNamedStaleKeepsWhatItHolds) {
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
                                  {{"id_b", "key"}}, volume / "merged-b");
  const MountedStaleOverlay ignored(MountedStaleOverlay::Stale::relinked, volume / "data/kept/secrets",
                                    {{"secret.txt", "secret"}}, volume / "merged-c");
  for (const MountedStaleOverlay* overlay : {&relinked, &moved, &ignored}) {
    ASSERT_TRUE(overlay->mounted()) << overlay->error();
  }
  const std::filesystem::path listFile = volume / "ignore-list.json";
  writeIgnoreListAsWritten(listFile, {(volume / "data/kept").string()});
  SecureFileShredder shredder((volume / "home").string());
  shredder.ignoreListFile = listFile.string();
  const std::string unplaced =
      "The item lies on an overlay whose layers cannot be located, so its real location is unknown.";
  const std::vector<std::string> items{(volume / "merged-a/id_a").string(), (volume / "merged-a/notes").string(),
                                       (volume / "merged-b/id_b").string(),
                                       (volume / "merged-c/secret.txt").string()};
  const ShredOutcome outcome = shredder.shred(items, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures,
            (std::vector<CleanupFailure>{{items[0], unplaced, true},
                                         {items[1], unplaced, true},
                                         {items[2], unplaced, true},
                                         {items[3], unplaced, true}}));
  EXPECT_EQ(outcome.shreddedFiles, 0);
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys-a/id_a"), "key");
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys-a/notes/plain.txt"), "plain");
  EXPECT_EQ(contentsOf(volume / "home/look-alike-keys-a/keys-a/id_a"), "key");
  EXPECT_EQ(contentsOf(volume / "home/.ssh/keys-b/id_b"), "key");
  EXPECT_EQ(contentsOf(volume / "data/kept/secrets/secret.txt"), "secret");
}

}  // namespace
}  // namespace sorvik
