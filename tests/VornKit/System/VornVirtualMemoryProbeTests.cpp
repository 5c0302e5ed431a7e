/*
 * Feeds the memory probe made-up /proc and /sys trees, mount tables and image pools from a
 * temporary folder and checks the figures it gives back. One fixture writes kernel files and reads
 * memory, swap and pressure; the other lays out pools, a mount table and a configuration and
 * counts the mounted disk images. A test writes its inputs first and then calls the fixture's
 * read() or detect(), which points a probe at that folder. Volume sizes come from a map, so no
 * image is really mounted.
 */
#include "VornKit/System/VornVirtualMemoryProbe.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <map>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

constexpr int64_t KiB = 1024;

// The kernel's share is Unevictable 10,000 + KernelStack 20,000 + PageTables 30,000 +
// SecPageTables 0 + SUnreclaim 40,000 = 100,000 kB. MemFree and MemAvailable must stay out of the
// used figure: total less available would give 7,000,000 kB. HugePages_Total is a bare number of
// pages, without the unit.
const char* const meminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    9000000 kB\n"
    "Active(anon):    3000000 kB\n"
    "Inactive(anon):  1000000 kB\n"
    "Unevictable:       10000 kB\n"
    "KernelStack:       20000 kB\n"
    "PageTables:        30000 kB\n"
    "SecPageTables:         0 kB\n"
    "SUnreclaim:        40000 kB\n"
    "Zswap:            500000 kB\n"
    "Hugetlb:               0 kB\n"
    "HugePages_Total:       7\n";

class KernelFiguresTest : public ::testing::Test {
 protected:
  TemporaryFolder folder;

  // Builds a new probe for each call, so a test can rewrite a file and read again. A file the test
  // has not written is simply missing under these roots.
  VornKernelMemoryFigures read() const {
    return VornVirtualMemoryProbe({.procRoot = folder / "proc", .sysRoot = folder / "sys"}).readKernelMemoryAndSwap();
  }
  // The header row comes first, as in the kernel's file. With empty rows it stands alone, which is
  // a system without swap.
  void swaps(const std::string& rows) {
    folder.writeFile("proc/swaps", "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n" + rows);
  }
  // A block device the fixture's /sys knows, encrypted or below others.
  void device(const std::string& name, const std::string& uuid, const std::vector<std::string>& slaves = {}) {
    folder.writeFile("sys/class/block/" + name + "/dm/uuid", uuid + "\n");
    for (const auto& slave : slaves) {
      // An empty folder is enough here: only the slave's name counts, and its own uuid is found
      // under sys/class/block.
      folder.makeFolder("sys/class/block/" + name + "/slaves/" + slave);
    }
  }
};

TEST_F(KernelFiguresTest, MemoryFromMeminfo) {
  folder.writeFile("proc/meminfo", meminfo);
  const auto figures = read();
  EXPECT_EQ(figures.physicalTotal, 16000000 * KiB);
  // anonymous 4,000,000 + kernel 100,000 + compressed 500,000
  EXPECT_EQ(figures.physicalUsed, 4600000 * KiB);
  EXPECT_EQ(figures.compressed, 500000 * KiB);
  // No swaps file, no pressure file: no swap, marked encrypted, normal pressure.
  EXPECT_EQ(figures.swapTotal, 0);
  EXPECT_EQ(figures.swapUsed, 0);
  EXPECT_TRUE(figures.swapEncrypted);
  EXPECT_EQ(figures.pressureLevel, "normal");
}

TEST_F(KernelFiguresTest, UsedMemoryNeverExceedsTheTotalAndNeedsTheAnonymousLines) {
  // 900 + 300 + 50 = 1,250 kB would be used, more than the 1,000 there are, so the figure is held
  // at the total.
  folder.writeFile("proc/meminfo", "MemTotal: 1000 kB\nActive(anon): 900 kB\nInactive(anon): 300 kB\nZswap: 50 kB\n");
  EXPECT_EQ(read().physicalUsed, 1000 * KiB);
  // Without Inactive(anon) the sum would be too low, so no used figure is given at all; the
  // compressed one goes with it, although Zswap is there.
  folder.writeFile("proc/meminfo", "MemTotal: 1000 kB\nActive(anon): 900 kB\nZswap: 50 kB\n");
  const auto partial = read();
  EXPECT_EQ(partial.physicalUsed, 0);
  EXPECT_EQ(partial.compressed, 0);
  // Without MemTotal the system's own count of pages stands in.
  folder.writeFile("proc/meminfo", "garbage\n");
  EXPECT_GT(read().physicalTotal, 0);
}

TEST_F(KernelFiguresTest, SwapAreasAddUpAndCountAsEncryptedOnlyWhenAllAre) {
  device("dm-0", "CRYPT-LUKS2-0123-cryptswap");
  device("dm-1", "LVM-abc", {"dm-0"});       // a volume on an encrypted device
  device("dm-2", "LVM-def", {"sda3"});       // a volume on a plain partition
  struct Case {
    const char* name;
    std::string rows;
    bool encrypted;
  };
  const Case cases[] = {
      {"on dm-crypt", "/dev/dm-0  partition  1000  10  -2\n", true},
      {"LVM on dm-crypt", "/dev/dm-1  partition  1000  10  -2\n", true},
      {"zram", "/dev/zram0  partition  1000  10  100\n", true},
      {"LVM on a plain partition", "/dev/dm-2  partition  1000  10  -2\n", false},
      {"a plain partition", "/dev/sda2  partition  1000  10  -2\n", false},
      {"one plain area among encrypted ones", "/dev/zram0 partition 1000 10 100\n/dev/sdb1 partition 1000 10 -3\n", false},
      {"no area at all", "", true},
  };
  // One plain area is enough to spoil the answer, while zram, which keeps its pages in memory,
  // counts as encrypted. sda3, below dm-2, has no uuid in the fixture and so counts as plain.
  for (const auto& testCase : cases) {
    swaps(testCase.rows);
    EXPECT_EQ(read().swapEncrypted, testCase.encrypted) << testCase.name;
  }
  // Sizes are in KiB: 2,048 + 1,024 = 3,072 in all, 1,024 + 0 in use. The second name holds an
  // escaped space, which must not shift the columns after it.
  swaps("/dev/zram0 partition 2048 1024 100\n/swap\\040file file 1024 0 -2\n");
  const auto figures = read();
  EXPECT_EQ(figures.swapTotal, 3072 * KiB);
  EXPECT_EQ(figures.swapUsed, 1024 * KiB);
}

// A swap file lies on the device of its file system, which /sys names by number.
TEST_F(KernelFiguresTest, ASwapFileIsJudgedByTheDeviceItLiesOn) {
  // The space in the name is deliberate: the probe has to undo the kernel's escape before it can
  // find the file.
  const auto swapFile = folder.writeFile("data/swap file", "");
  struct stat status {};
  ASSERT_EQ(::stat(swapFile.c_str(), &status), 0);
  // The temporary folder's real device number is used, because the probe asks the system for it
  // when it looks at the file. The fixture's /sys then says what that device is.
  const std::string number = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
  folder.makeFolder("sys/dev/block");
  device("dm-5", "CRYPT-LUKS2-home");
  // The target does not exist in the fixture, so the link can't be followed to a device folder;
  // its last part, dm-5, has to lead to sys/class/block/dm-5.
  std::filesystem::create_symlink("../../devices/virtual/block/dm-5", folder / "sys/dev/block" / number);
  std::string escaped = swapFile.string();
  // The kernel writes a space in a swap file's name as \040, since blanks separate the columns.
  escaped.replace(escaped.find(' '), 1, "\\040");
  swaps(escaped + " file 4096 0 -2\n");
  EXPECT_TRUE(read().swapEncrypted);
  // Same file and same device number, but without a uuid nothing shows dm-5 to be encrypted.
  std::filesystem::remove(folder / "sys/class/block/dm-5/dm/uuid");
  EXPECT_FALSE(read().swapEncrypted);
}

TEST_F(KernelFiguresTest, PressureFromTheStallFigures) {
  struct Case {
    const char* text;
    const char* level;
  };
  // Only the ten-second averages decide: 9.99 stays normal although the longer averages stand at
  // 50. That case has no "full" line either, and text of another form counts as normal.
  for (const auto& [text, level] :
       {Case{"some avg10=0.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", "normal"},
        Case{"some avg10=12.50 avg60=1.00 avg300=0.10 total=9\nfull avg10=2.00 avg60=0.00 avg300=0.00 total=1\n", "warning"},
        Case{"some avg10=40.00 avg60=1.00 avg300=0.10 total=9\nfull avg10=15.00 avg60=0.00 avg300=0.00 total=1\n", "critical"},
        Case{"some avg10=9.99 avg60=50.00 avg300=50.00 total=9\n", "normal"},
        Case{"not pressure at all\n", "normal"}}) {
    folder.writeFile("proc/pressure/memory", text);
    EXPECT_EQ(read().pressureLevel, level) << text;
  }
}

class DiskImageProbeTest : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  // Keyed by mount point. A path without an entry and an entry without a value mean the same to
  // the probe: the volume gave no answer.
  std::map<std::string, std::optional<VornVolumeCapacity>> capacities;

  // The callback holds a pointer to the fixture, which is fine as the probe lives only until the
  // end of this statement. Changes to the map show at the next call.
  VornMountedDiskImages detect() const {
    return VornVirtualMemoryProbe({.mountInfo = folder / "mountinfo",
                                   .cacheHome = folder / "cache",
                                   .applicationSupport = folder / "support",
                                   .volumeFolders = {"/media/ada", "/mnt"},
                                   .volumeCapacity = [this](const std::filesystem::path& point) {
                                     const auto found = capacities.find(point.string());
                                     return found == capacities.end() ? std::nullopt : found->second;
                                   }})
        .detectMountedTindleSparseDisks();
  }
  void mounts(const std::string& rows) { folder.writeFile("mountinfo", rows); }
  // A sparse bundle is a folder, not a file, so an empty folder of that name will do.
  void image(const std::string& pool, const std::string& name) { folder.makeFolder(pool + "/" + name); }
};

// An image counts when its name without the extension matches a mount directly in a volume folder
// and that volume reports a size. The extension matches in any case, as Scratch shows, and Work
// counts once though two pools hold it.
TEST_F(DiskImageProbeTest, MountedImagesOfThePoolsAreCountedOnce) {
  image("cache/Tindle/Pools", "Work.sparsebundle");
  image("cache/Tindle/Pools", "Scratch.SPARSEBUNDLE");
  image("cache/Tindle/Pools", "Idle.sparsebundle");    // not mounted
  image("cache/Tindle/Pools", "Empty.sparsebundle");   // its volume reports no size
  image("cache/Tindle/Pools", "Notes.dmg");            // not a sparse bundle
  image("cache/Tindle/Pools", ".Hidden.sparsebundle");
  image("custom pools", "Work.sparsebundle");          // the same name again
  image("custom pools", "Archive.sparsebundle");
  // The blanks before the path and the escaped line break after it must be trimmed, or the custom
  // pool and its Archive image would not be found.
  folder.writeFile("support/Tindle/config.json", "{\"customPoolDirectory\": \"  " + (folder / "custom pools").string() + "\\n\"}");
  mounts("36 35 98:0 / / rw - ext4 /dev/vda rw\n"
         "40 36 7:1 / /media/ada/Work rw - hfsplus /dev/loop1 rw\n"
         "41 36 7:2 / /mnt/Scratch rw - hfsplus /dev/loop2 rw\n"
         "42 36 7:3 / /media/ada/Empty rw - hfsplus /dev/loop3 rw\n"
         "43 36 7:4 / /media/ada/Archive rw - hfsplus /dev/loop4 rw\n"
         "44 36 7:5 / /srv/Idle rw - hfsplus /dev/loop5 rw\n"
         "45 36 7:6 / /media/ada/.Hidden rw - hfsplus /dev/loop6 rw\n");
  capacities["/media/ada/Work"] = VornVolumeCapacity{4'000'000'000, 3'000'000'000};
  capacities["/mnt/Scratch"] = VornVolumeCapacity{2'000'000'000, std::nullopt};  // no available figure: wholly used
  capacities["/media/ada/Empty"] = VornVolumeCapacity{0, 0};
  capacities["/media/ada/Archive"] = VornVolumeCapacity{1'000'000'000, 1'500'000'000};  // more free than total
  capacities["/srv/Idle"] = VornVolumeCapacity{9'000'000'000, 0};  // not in a volume folder

  auto images = detect();
  // Sorted so that the test does not rest on the order in which pools and folders are listed.
  std::sort(images.names.begin(), images.names.end());
  EXPECT_EQ(images.count, 3);
  EXPECT_EQ(images.names, (std::vector<std::string>{"Archive", "Scratch", "Work"}));
  EXPECT_EQ(images.totalCapacityBytes, 7'000'000'000);
  // Work uses 4 - 3 = 1 GB and Scratch all of its 2 GB. Archive would come to -0.5 GB and counts
  // as 0, so the sum is 3 GB.
  EXPECT_EQ(images.usedBytes, 3'000'000'000);
}

// An unusable configuration leaves the default pool alone.
TEST_F(DiskImageProbeTest, OnlyAStringPathInAnObjectNamesACustomPool) {
  image("custom", "Work.sparsebundle");
  mounts("40 36 7:1 / /media/ada/Work rw - hfsplus /dev/loop1 rw\n");
  capacities["/media/ada/Work"] = VornVolumeCapacity{4'000'000'000, 1'000'000'000};
  const std::string custom = (folder / "custom").string();
  // An array, a string of blanks only, a number and text that is no JSON. Work is mounted
  // throughout, so a count above 0 could only come from a custom pool wrongly accepted.
  for (const std::string& configuration : {"[\"" + custom + "\"]", std::string("{\"customPoolDirectory\": \" \\n \"}"),
                                           std::string("{\"customPoolDirectory\": 7}"), std::string("not json")}) {
    folder.writeFile("support/Tindle/config.json", configuration);
    EXPECT_EQ(detect().count, 0) << configuration;
  }
  folder.writeFile("support/Tindle/config.json", "{\"customPoolDirectory\": \"" + custom + "\"}");
  EXPECT_EQ(detect().count, 1);
  // The pool and the mount are still there; without a capacity the image is left out rather than
  // counted with 0 bytes.
  capacities["/media/ada/Work"] = std::nullopt;  // the volume cannot be asked
  EXPECT_EQ(detect().count, 0);
}

// Pools, configuration and mount table are all missing here, which must give an empty result and
// not a failure.
TEST_F(DiskImageProbeTest, NothingToFindIsNothing) {
  EXPECT_EQ(detect(), VornMountedDiskImages{});
}

}  // namespace
}  // namespace vorn
