#include "SorvikCore/Platform/LinuxVolumeInfoSource.h"
#include "SorvikCore/Platform/MountInfo.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>

namespace sorvik {
namespace {

using testing::TemporaryFolder;

TEST(MountInfoTest, ParsesFieldsOptionalTagsAndEscapes) {
  // Five lines go in and three entries come out. Prose is dropped, and so is the /short line,
  // which ends after the file system type with no source or options.
  const auto entries = parseMountInfo(
      "27 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw,discard\n"
      "90 27 8:17 / /run/media/u/My\\040Disk rw,nosuid - vfat /dev/sdb1 rw,uid=1000\n"
      "this line is not a mount\n"
      "91 27 0:50 /sub /srv/bind rw - fuse.sshfs u@host:/export rw\n"
      "92 27 0:51 / /short rw - tmpfs\n");
  ASSERT_EQ(entries.size(), 3u);
  // The number of tags before the lone "-" varies, two here and none in the other lines, so the
  // fields after it must be found from the dash and not by a fixed position.
  EXPECT_EQ(entries[0], (MountInfoEntry{27, 1, 254, 0, "/", "/", "rw,relatime", "ext4", "/dev/vda", "rw,discard"}));
  // Octal 040 is 32, a space. The doubled backslash is C++ spelling; the table itself holds \040.
  EXPECT_EQ(entries[1].mountPoint, "/run/media/u/My Disk");
  EXPECT_EQ(entries[1].major, 8u);
  EXPECT_EQ(entries[1].minor, 17u);
  EXPECT_EQ(entries[2].root, "/sub");
  EXPECT_EQ(entries[2].fileSystemType, "fuse.sshfs");
  EXPECT_EQ(entries[2].source, "u@host:/export");
  EXPECT_FALSE(readMountInfo("/nonexistent/mountinfo").has_value());
}

// The kernel lists an overlay's layers as the mount was given them: a ","
// of a path as an octal escape, a ":" of a path after the backslash it was
// given with, "::" before the layers that hold data only; the newer mount
// interface's "lowerdir+=" and "datadir+=" name one layer each, a ":" of
// the path as it is.
TEST(MountInfoTest, NamesTheLayersOfAnOverlay) {
  const auto entries = parseMountInfo(
      "71 47 0:41 / /m rw - overlay x rw,lowerdir=/l\\134\\0541:/l\\134:2::/l3,upperdir=/u\\040p/up,"
      "workdir=/u\\040p/wk,uuid=on\n"
      "74 47 0:43 / /r rw - overlay y ro,lowerdir=relative:/l3\n"
      "75 47 0:44 / /t rw - tmpfs t rw,lowerdir=/not-a-layer\n"
      "76 47 0:45 / /n rw - overlay none rw,lowerdir+=/l\\040a,lowerdir+=/l\\054b,lowerdir+=/l:c,"
      "datadir+=/d,upperdir=/u,workdir=/w,uuid=on\n");
  ASSERT_EQ(entries.size(), 4u);
  // Traced for the first layer: \134 is a backslash and \054 a comma, so /l\134\0541 becomes /l\,1
  // and then /l,1. An octal escape takes three digits, which leaves the final 1 as text. In the
  // second layer the backslash keeps the colon from splitting the path, giving /l:2.
  EXPECT_EQ(overlayLayerFolders(entries[0]), (OverlayLayers{"/u p/up", {"/l,1", "/l:2", "/l3"}}));
  // A missing upperdir gives an empty string, and a relative layer is passed on as written.
  EXPECT_EQ(overlayLayerFolders(entries[1]), (OverlayLayers{"", {"relative", "/l3"}}));
  // The file system type decides, not the option: a tmpfs with a lowerdir has no layers at all,
  // which differs from an overlay with an empty list.
  EXPECT_EQ(overlayLayerFolders(entries[2]), std::nullopt);
  EXPECT_EQ(overlayLayerFolders(entries[3]), (OverlayLayers{"/u", {"/l a", "/l,b", "/l:c", "/d"}}));
}

TEST(LinuxVolumeInfoSourceTest, HidesPseudoSystemAndRepeatedMounts) {
  const auto entries = parseMountInfo(
      "21 27 0:20 / /proc rw - proc proc rw\n"
      "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
      "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "28 27 0:25 / /mnt/scratch rw - tmpfs tmpfs rw\n"
      "29 27 254:0 /home /home rw - ext4 /dev/vda rw\n"  // same disk again
      "30 27 8:1 / /boot rw - ext4 /dev/sda1 rw\n"
      "31 27 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro\n"
      "32 27 0:40 / /run/user/1000/doc rw - fuse.portal portal rw\n"
      "33 27 8:33 / /run/media/u/USB rw - vfat /dev/sdc1 rw\n"
      "34 27 0:41 / /net/share rw - nfs4 server:/share rw\n"
      "35 27 8:49 / /run/lock rw - ext4 /dev/sdd1 rw\n");
  std::vector<std::string> visible;
  for (const MountInfoEntry* entry : LinuxVolumeInfoSource::visibleMounts(entries)) {
    visible.push_back(entry->mountPoint);
  }
  // /run/lock is ext4 on a disk of its own and still hidden, while /run/media/u/USB stays, so the
  // path counts as well as the type. /home drops out because 254:0 is already listed as "/".
  EXPECT_EQ(visible, (std::vector<std::string>{"/", "/boot", "/run/media/u/USB"}));
}

// Mounts stacked on one point: only the last is reachable there, so it alone
// decides, and a network mount on top must not be touched through the path.
TEST(LinuxVolumeInfoSourceTest, JudgesEachMountPointByTheMountOnTop) {
  const auto entries = parseMountInfo(
      "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "60 27 8:17 / /mnt/cloud rw - ext4 /dev/sdb1 rw\n"
      "61 27 8:33 / /mnt/share rw - ext4 /dev/sdc1 rw\n"
      "62 27 8:49 / /mnt/scratch rw - ext4 /dev/sdd1 rw\n"
      "63 27 0:60 / /mnt/backup rw - tmpfs tmpfs rw\n"
      "64 27 0:61 / /mnt/nas rw - nfs4 nas:/export rw\n"
      "65 27 8:65 / /mnt/disk rw - ext4 /dev/sde1 rw\n"
      "66 27 8:145 / /mnt/copy rw - ext4 /dev/sdj1 rw\n"
      "70 60 0:40 / /mnt/cloud rw,nosuid,nodev - fuse.sshfs remote:bucket rw\n"
      "71 61 0:41 / /mnt/share rw - cifs //server/share rw\n"
      "72 62 0:42 / /mnt/scratch rw - tmpfs tmpfs rw\n"
      "73 63 8:81 / /mnt/backup rw - ext4 /dev/sdf1 rw\n"
      "74 64 8:97 / /mnt/nas rw - xfs /dev/sdg1 rw\n"
      "75 65 8:113 / /mnt/disk rw - ext4 /dev/sdh1 rw\n"
      "76 66 254:0 /home /mnt/copy rw - ext4 /dev/vda rw\n"  // the root disk again
      "77 75 0:43 / /mnt/disk rw - fuse.sshfs remote:disk rw\n"
      "78 27 8:129 / /mnt/last rw - ext4 /dev/sdi1 rw\n");
  std::vector<std::string> asked;
  // Answers yes to every path, so a mount missing from the result was hidden by the table and not
  // by this check, and records which paths were asked about.
  const auto isFolder = [&asked](const std::string& mountPoint) {
    asked.push_back(mountPoint);
    return true;
  };
  std::vector<std::string> visible;
  for (const MountInfoEntry* entry : LinuxVolumeInfoSource::visibleMounts(entries, isFolder)) {
    visible.push_back(entry->mountPoint + " " + std::to_string(entry->major) + ":" + std::to_string(entry->minor));
  }
  // The device number shows which mount of a stack was chosen: /mnt/backup must be 8:81, not the
  // 0:60 tmpfs beneath. /mnt/copy is absent because its top mount is 254:0 again; the 8:145 disk
  // underneath must not take its place.
  EXPECT_EQ(visible, (std::vector<std::string>{"/ 254:0", "/mnt/backup 8:81", "/mnt/nas 8:97", "/mnt/last 8:129"}));
  for (const char* hidden : {"/mnt/cloud", "/mnt/share", "/mnt/scratch", "/mnt/disk"}) {
    EXPECT_EQ(std::count(asked.begin(), asked.end(), hidden), 0) << hidden << " was touched";
  }
}

TEST(LinuxVolumeInfoSourceTest, RemoteFileSystems) {
  for (const char* remote : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "ceph", "glusterfs", "fuse.glusterfs",
                             "davfs"}) {
    EXPECT_TRUE(LinuxVolumeInfoSource::isRemoteFileSystem(remote)) << remote;
  }
  // fuse.nfsish holds "nfs" inside its name, so a loose substring match would fail here; fuseblk
  // does the same for a match on "fuse".
  for (const char* local : {"ext4", "btrfs", "xfs", "vfat", "fuseblk", "overlay", "fuse.nfsish"}) {
    EXPECT_FALSE(LinuxVolumeInfoSource::isRemoteFileSystem(local)) << local;
  }
}

// A mount table written by the test over folders it made: statvfs answers
// for the real file system under them, mountinfo says what kind it is.
TEST(LinuxVolumeInfoSourceTest, ReadsCapacityAndLocalityOfListedFolders) {
  TemporaryFolder folder;
  const std::string local = folder.makeFolder("local").string();
  const std::string remote = folder.makeFolder("remote").string();
  const std::string single = folder.writeFile("hosts", "127.0.0.1 localhost\n").string();
  const std::string later = folder.makeFolder("later").string();
  // The single file comes first and is on the same disk as a later folder
  // mount, which must still be listed.
  const auto table = folder.writeFile(
      "mountinfo", "3 0 250:2 / " + single + " rw - ext4 /dev/y rw\n" + "1 0 250:1 / " + local +
                       " rw - ext4 /dev/x rw\n" + "2 0 0:77 / " + remote + " rw - fuse.sshfs u@h:/ rw\n" +
                       "4 0 250:2 /srv " + later + " rw - ext4 /dev/y rw\n");
  // Neither the label folder nor the sysfs folder exists, which is why name and isInternal are
  // expected to be empty below.
  const LinuxVolumeInfoSource source(table, folder / "no-labels", folder / "no-sysfs");
  EXPECT_EQ(source.mountedVolumePaths(), (std::vector<std::string>{local, later}));

  const auto values = source.resourceValues(local);
  ASSERT_TRUE(values.has_value());
  EXPECT_GT(values->totalCapacity.value_or(0), 0);
  EXPECT_LE(values->availableCapacity.value_or(-1), *values->totalCapacity);
  EXPECT_EQ(values->availableCapacityForImportantUsage, std::nullopt);
  EXPECT_EQ(values->isLocal, true);
  EXPECT_EQ(values->name, std::nullopt);
  EXPECT_EQ(values->isInternal, std::nullopt);
  // The sshfs folder is left out of the listed volumes, yet asking for it directly still gives
  // values.
  EXPECT_EQ(source.resourceValues(remote)->isLocal, false);
  EXPECT_FALSE(source.resourceValues((folder / "missing").string()).has_value());
  // An unreadable table gives no list, which callers can tell apart from an empty one.
  EXPECT_FALSE(LinuxVolumeInfoSource(folder / "absent").mountedVolumePaths().has_value());
}

// btrfs shows an anonymous 0:N device in mountinfo; the label and the
// internal flag belong to the disk named as its source.
TEST(LinuxVolumeInfoSourceTest, NamesAnonymousDeviceVolumesByTheirSourceDisk) {
  std::string disk;
  struct stat diskStatus {};
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/dev", error), end; !error && entry != end; entry.increment(error)) {
    // stat follows links, and the break leaves diskStatus holding the chosen disk's numbers, which
    // the sysfs link below is named after.
    if (::stat(entry->path().c_str(), &diskStatus) == 0 && S_ISBLK(diskStatus.st_mode)) {
      disk = entry->path().string();
      break;
    }
  }
  if (disk.empty()) {
    GTEST_SKIP() << "no block device in /dev";
  }
  TemporaryFolder folder;
  const std::string volume = folder.makeFolder("volume").string();
  // The link's name holds a literal \x20, hexadecimal for a space, so the expected label is
  // "Backup Disk".
  std::filesystem::create_symlink(disk, folder.makeFolder("labels") / "Backup\\x20Disk");
  // The device link leads to the partition sdb1, but the removable flag lies one level up in sdb,
  // so the lookup has to reach the parent. Its 0 is what makes the volume internal.
  const auto partition = folder.makeFolder("sys/devices/pci0000:00/block/sdb/sdb1");
  folder.writeFile("sys/devices/pci0000:00/block/sdb/removable", "0\n");
  std::filesystem::create_directory_symlink(
      partition, folder.makeFolder("blk") / (std::to_string(major(diskStatus.st_rdev)) + ":" +
                                             std::to_string(minor(diskStatus.st_rdev))));
  // No link in blk is made for 0:77, so the label and flag can be found only through the source
  // field.
  const auto table =
      folder.writeFile("mountinfo", "1 0 0:77 / " + volume + " rw - btrfs " + disk + " rw,subvol=/\n");
  const LinuxVolumeInfoSource source(table, folder / "labels", folder / "blk");

  const auto values = source.resourceValues(volume);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->name, "Backup Disk");
  EXPECT_EQ(values->isInternal, true);
}

}  // namespace
}  // namespace sorvik
