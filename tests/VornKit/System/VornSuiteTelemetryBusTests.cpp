/*
 * Exercises the bus through which the suite's programs share live state: status records and tiles
 * written as small JSON files, with optional notifications to say that something changed. A
 * publisher writes a file, and a reader takes it only if it is recent enough and its publishing
 * process still runs. The file tests use a temporary folder without a session bus, the memory
 * tests add a made-up set of kernel files, and the notification tests run two connections on a
 * private session bus. Times are passed in as arguments, so records are aged by arithmetic and no
 * test has to wait.
 */
#include "VornKit/System/VornSuiteTelemetryBus.h"

#include "VornKit/System/SuiteRecordJson.h"

#include "support/ActingAsNobody.h"
#include "support/ExitHandlers.h"
#include "support/FileFixtures.h"
#include "support/NotificationInbox.h"
#include "support/PrivateSessionBus.h"
#include "support/SuiteSibling.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace {

using namespace std::chrono;
using sorvik::testing::fileText;
using sorvik::testing::isPresent;
using sorvik::testing::NoSessionBus;
using sorvik::testing::NotificationInbox;
using sorvik::testing::nobodyUser;
using sorvik::testing::PrivateSessionBus;
using sorvik::testing::TemporaryFolder;
using Objects = std::vector<std::optional<std::string>>;
using Tone = VornLiveActivityTile::Tone;

// Taken once, so all records and reads share one reference instant. It is cut to whole seconds so
// that comparing a record before writing and after reading does not depend on how fractions of a
// second are stored.
const Date now = floor<seconds>(system_clock::now());
// The records' publisher: the first process, which has run since before any
// record here was written (a publisher must not be younger than its record).
const int32_t publisher = 1;

// Varies just what the tests depend on: the sibling, the priority that orders tiles, and the time
// and process that decide whether a tile still counts.
VornLiveActivityTile tile(VornSuiteApp app, int64_t priority, Date when = now, int32_t pid = publisher) {
  return VornLiveActivityTile::make(app, when, pid, "Title", "Başlık", "1", std::nullopt, std::nullopt, std::nullopt,
                                    Tone::active, priority);
}

// The figures are picked to differ from the made-up kernel files of the memory tests, so that each
// merged value shows which side it came from. Used memory is 0 and the swap total is below the
// kernel's on purpose, as those two cases have rules of their own.
TindleLiveStatus tindleStatus(Date when = now, int32_t pid = publisher) {
  return TindleLiveStatus{.timestamp = when,
                          .senderPID = pid,
                          .physicalTotalBytes = 16'000'000'000,
                          .physicalUsedBytes = 0,
                          .compressedBytes = 1'000'000'000,
                          .usedPercent = 50,
                          .swapTotalBytes = 1'000'000'000,
                          .swapUsedBytes = 100,
                          .swapFileCount = 3,
                          .swapEncrypted = false,
                          .pressureLevel = "critical",
                          .healthScore = 40,
                          .activeDiskPoolCount = 1,
                          .diskPoolVirtualBytes = 8'000'000'000,
                          .diskPoolActualDiskBytes = 2'000'000'000,
                          .diskPoolNames = {"p"},
                          .mountedSparseDiskCount = 1,
                          .sparseDiskVirtualBytes = 3'000'000'000,
                          .sparseDiskActualBytes = 1'000'000'000,
                          .sparseDiskNames = {"Sibling"},
                          .mountedRAMDiskCount = 1,
                          .ramDiskTotalBytes = 500'000'000,
                          .ramDiskNames = {"RAM"},
                          .frozenAppCount = 1,
                          .frozenPIDs = {77},
                          .reclaimedFromFrozenBytes = 600'000'000};
}

// Gives a process number that was valid a moment ago and now belongs to no running process, to
// stand for a publisher that has ended. The child leaves through _exit so that it does not run
// exit handlers or flush buffers copied from the parent.
pid_t exitedChild() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  // The child has to be collected before its number is used: an exited but uncollected child still
  // occupies its entry in the process table and would look present.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Each test gets its own empty folder and bus. The order of the members matters: the bus takes its
// path from the folder, and both noBus and the folder are built before the bus and outlive it.
class TelemetryFilesTest : public ::testing::Test {
 protected:
  NoSessionBus noBus;
  TemporaryFolder folder;
  VornSuiteTelemetryBus bus{folder / "SuiteTelemetry"};
};

// Publishes all seven kinds of status and reads each back as an equal record, then looks at what
// lies on disk and at the age limits.
TEST_F(TelemetryFilesTest, EachStatusIsOneCompactPrivateFileReadWhileFresh) {
  EXPECT_EQ(bus.baseDirectory(), folder / "SuiteTelemetry");
  const auto tindle = tindleStatus();
  const VastrelLiveStatus vastrel{.timestamp = now, .senderPID = publisher, .cpuTotalPercent = 5, .thermalState = "nominal"};
  const WendropLiveStatus wendrop{.timestamp = now, .senderPID = publisher, .totalProcessCount = 300};
  const auto kalvern = KalvernLiveStatus::make({.timestamp = now, .senderPID = publisher, .outputDeviceName = "Out"});
  const auto lunder = LunderLiveStatus::make({.timestamp = now, .senderPID = publisher, .title = "Song"});
  const auto quenby = QuenbyLiveStatus::make({.timestamp = now, .senderPID = publisher, .isRunning = true});
  const auto rilmor = RilmorLiveStatus::make({.timestamp = now, .senderPID = publisher, .openTodayCount = 4});
  // The false asks for no notification; the Vastrel and Wendrop calls have no such argument.
  bus.publishTindleStatus(tindle, false);
  bus.publishVastrelStatus(vastrel);
  bus.publishWendropStatus(wendrop);
  bus.publishKalvernStatus(kalvern, false);
  bus.publishLunderStatus(lunder, false);
  bus.publishQuenbyStatus(quenby, false);
  bus.publishRilmorStatus(rilmor, false);

  // The second argument is the greatest age in seconds, counted back from the time given first.
  EXPECT_EQ(bus.readTindleStatus(now, 20), tindle);
  EXPECT_EQ(bus.readVastrelStatus(now, 20), vastrel);
  EXPECT_EQ(bus.readWendropStatus(now, 20), wendrop);
  EXPECT_EQ(bus.readKalvernStatus(now, 20), kalvern);
  EXPECT_EQ(bus.readLunderStatus(now, 20), lunder);
  EXPECT_EQ(bus.readQuenbyStatus(now, 20), quenby);
  EXPECT_EQ(bus.readRilmorStatus(now, 20), rilmor);

  const auto file = folder / "SuiteTelemetry/tindle-live.json";
  // Compares the raw bytes with the compact encoding, so added whitespace or a trailing newline
  // would fail even though the record would still read back equal.
  EXPECT_EQ(fileText(file), *suiteJson::compactText(tindle.encoded()));
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // The mask keeps the set-user, set-group and sticky bits as well as the nine ordinary ones, so a
  // stray special bit fails too. 0600 lets the owner alone read and write.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(bus.baseDirectory().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  for (const char* name : {"vastrel-live.json", "wendrop-live.json", "kalvern-live.json", "lunder-live.json",
                           "quenby-live.json", "rilmor-live.json"}) {
    EXPECT_TRUE(isPresent(bus.baseDirectory() / name)) << name;
  }

  // Too old for the reader, or from the future beyond its limit.
  EXPECT_FALSE(bus.readTindleStatus(now + 30s, 20));
  // Here the record lies 30 seconds ahead of the reader's clock, so a negative age must not pass
  // as merely small.
  EXPECT_FALSE(bus.readTindleStatus(now - 30s, 20));
  // At 15 seconds the same file is within the limit of 20 again, which also shows that the refused
  // reads left it in place.
  EXPECT_TRUE(bus.readTindleStatus(now + 15s, 20));
}

TEST_F(TelemetryFilesTest, AStatusOfAPublisherThatEndedReadsAsNothing) {
  bus.publishLunderStatus(LunderLiveStatus::make({.timestamp = now, .senderPID = exitedChild()}), false);
  // Establishes that the file was written, so the empty read that follows is due to the ended
  // publisher and not to a missing file.
  EXPECT_TRUE(isPresent(bus.baseDirectory() / "lunder-live.json"));
  EXPECT_FALSE(bus.readLunderStatus(now, 20));
}

// JSON has no way to write infinity. The encoding has to fail before the file is touched, or
// readers would lose the last good record.
TEST_F(TelemetryFilesTest, ANumberJsonCannotHoldLeavesThePreviousFile) {
  bus.publishLunderStatus(LunderLiveStatus::make({.timestamp = now, .senderPID = publisher, .title = "first"}), false);
  LunderLiveStatus broken{.timestamp = now, .senderPID = publisher, .title = "second"};
  broken.elapsedSeconds = INFINITY;
  bus.publishLunderStatus(broken, false);
  EXPECT_EQ(bus.readLunderStatus(now, 20)->title, "first");
}

// Status files and tiles are cleared separately, and for one sibling at a time. Sorvik has a tile
// but no status file, which makes it the case where clearing could reach too far.
TEST_F(TelemetryFilesTest, ClearingTakesOnlyTheSiblingsOwnFile) {
  bus.publishTindleStatus(tindleStatus(), false);
  bus.publishLiveTile(tile(VornSuiteApp::sorvik, 1), false);
  bus.publishLiveTile(tile(VornSuiteApp::tindle, 1), false);
  const auto stray = folder.writeFile("SuiteTelemetry/sorvik-live.json", "{}");
  // Sorvik has no status file name, so this must do nothing, even though a file following the
  // usual naming pattern lies in the folder.
  bus.clearStatus(VornSuiteApp::sorvik);
  EXPECT_TRUE(isPresent(stray));
  bus.clearStatus(VornSuiteApp::tindle);
  EXPECT_FALSE(isPresent(bus.baseDirectory() / "tindle-live.json"));
  bus.clearLiveTile(VornSuiteApp::sorvik);
  EXPECT_FALSE(isPresent(bus.baseDirectory() / "LiveTiles/sorvik.json"));
  // Tindle's tile has by now survived the clearing of Tindle's status and of Sorvik's tile.
  EXPECT_TRUE(isPresent(bus.baseDirectory() / "LiveTiles/tindle.json"));
  bus.clearStatus(VornSuiteApp::tindle);  // nothing there: no harm
  EXPECT_EQ(VornSuiteTelemetryBus::statusFileName(VornSuiteApp::rilmor), "rilmor-live.json");
  EXPECT_FALSE(VornSuiteTelemetryBus::statusFileName(VornSuiteApp::sorvik));
}

// Higher priority comes first: 5, then the two at 3, then 2. Of the two at 3, Quenby is 1 second
// old and Tindle 5, and Quenby comes first. Rilmor and Wendrop have the highest priority, 9, so
// they would head the list if they were not dropped.
TEST_F(TelemetryFilesTest, TilesAreListedFreshAndInTheirOrder) {
  EXPECT_TRUE(bus.readLiveTiles(now, 20).empty());  // no folder yet

  bus.publishLiveTile(tile(VornSuiteApp::lunder, 2, now - 10s), false);
  bus.publishLiveTile(tile(VornSuiteApp::tindle, 3, now - 5s), false);
  bus.publishLiveTile(tile(VornSuiteApp::kalvern, 5, now - 15s), false);
  bus.publishLiveTile(tile(VornSuiteApp::quenby, 3, now - 1s), false);
  bus.publishLiveTile(tile(VornSuiteApp::rilmor, 9, now - 60s), false);           // too old
  bus.publishLiveTile(tile(VornSuiteApp::wendrop, 9, now, exitedChild()), false);  // publisher gone
  const auto tiles = folder / "SuiteTelemetry/LiveTiles";
  // Only ".json" entries (in any case) are tiles; hidden and broken ones are passed over.
  std::filesystem::rename(tiles / "lunder.json", tiles / "lunder.JSON");
  // This copy and the hidden one below hold a valid, fresh tile, so their names are the sole
  // reason to pass them over. If either were read, Tindle would be listed once more.
  folder.writeFile("SuiteTelemetry/LiveTiles/vastrel.json.bak", fileText(tiles / "tindle.json"));
  folder.writeFile("SuiteTelemetry/LiveTiles/.gorlan.json", fileText(tiles / "tindle.json"));
  // Cut off in the middle of an object. It must be skipped on its own, without ending the listing
  // for the good tiles.
  folder.writeFile("SuiteTelemetry/LiveTiles/broken.json", "{\"app\":");

  std::vector<std::string> order;
  for (const auto& listed : bus.readLiveTiles(now, 20)) {
    order.emplace_back(listed.app.rawValue());
  }
  // Lunder's presence confirms that the upper-case extension was accepted.
  EXPECT_EQ(order, (std::vector<std::string>{"Kalvern", "Quenby", "Tindle", "Lunder"}));
}

// Live files are written by other processes: a link, another user's file or
// an oversized one reads as nothing, whatever it holds.
TEST_F(TelemetryFilesTest, HostileLiveFilesReadAsNothing) {
  // The content is valid and fresh throughout, so a refusal below comes from what kind of file it
  // is, not from what it says.
  const auto genuine = *suiteJson::compactText(tindleStatus().encoded());
  const auto elsewhere = folder.writeFile("elsewhere.json", genuine);
  const auto file = folder / "SuiteTelemetry/tindle-live.json";
  // Nothing has been published yet, so the folder must be made before a link can be placed in it.
  std::filesystem::create_directories(file.parent_path());

  std::filesystem::create_symlink(elsewhere, file);
  EXPECT_FALSE(bus.readTindleStatus(now, 20));
  // The link has to go before an ordinary file can take its name.
  std::filesystem::remove(file);

  folder.writeFile("SuiteTelemetry/tindle-live.json", genuine);
  const bool mayGiveAway = ::geteuid() == 0;  // only root can give a file away
  if (mayGiveAway) {
    ASSERT_EQ(::chown(file.c_str(), nobodyUser, nobodyUser), 0);
    EXPECT_FALSE(bus.readTindleStatus(now, 20));
    // Ownership is handed back so that the next read succeeds with the same bytes, which pins the
    // refusal above on the owner alone.
    ASSERT_EQ(::chown(file.c_str(), ::geteuid(), ::getegid()), 0);
  }
  EXPECT_TRUE(bus.readTindleStatus(now, 20));

  // Growing the file keeps the genuine text at the front and fills the rest with zero bytes, up to
  // 100 MB.
  std::filesystem::resize_file(file, 100'000'000);
  EXPECT_FALSE(bus.readTindleStatus(now, 20));

  folder.writeFile("SuiteTelemetry/LiveTiles/tindle.json", *suiteJson::compactText(tile(VornSuiteApp::tindle, 1).encoded()));
  // The tile is listed while the file is in order, so the empty list after the change of owner
  // means something.
  EXPECT_EQ(bus.readLiveTiles(now, 20).size(), 1u);
  if (mayGiveAway) {
    ASSERT_EQ(::chown((folder / "SuiteTelemetry/LiveTiles/tindle.json").c_str(), nobodyUser, nobodyUser), 0);
    EXPECT_TRUE(bus.readLiveTiles(now, 20).empty());
  }
  // The file behind the link must be untouched after all this.
  EXPECT_EQ(fileText(elsewhere), genuine);
}

// A panel docks when its centre lies in the target or when at least 22 % of its own area overlaps
// it. The mini panel is preferred when both would do, and frames or targets 1 point thin are
// ignored.
TEST(DockDropTargetTest, WhereADraggedPanelDocks) {
  const auto rect = [](double x, double y, double width, double height) { return VornScreenRect{x, y, width, height}; };
  const std::optional<VornScreenRect> none;
  struct Case {
    const char* name;
    VornScreenRect dragged;
    std::optional<VornScreenRect> mini;
    std::optional<VornScreenRect> studio;
    std::optional<std::string> target;
  };
  // The dragged frame is mostly 100 by 100, an area of 10000 with its centre at 50, 50. A mini
  // panel starting at x = 78 overlaps 22 by 100, or 2200, exactly 22 %, and docks; at x = 79 it is
  // 21 % and does not. In the first row the overlap is just 4 %, so the centre alone decides. In
  // the second the studio holds the centre, yet the mini panel wins with its 30 %.
  const Case cases[] = {
      {"centre in the mini panel", rect(0, 0, 100, 100), rect(40, 40, 20, 20), none, "mini"},
      {"centre in the studio, 30 % on the mini panel", rect(0, 0, 100, 100), rect(-70, 0, 100, 100),
       rect(40, 40, 100, 100), "mini"},
      {"exactly 22 % of the dragged area", rect(0, 0, 100, 100), rect(78, 0, 100, 100), none, "mini"},
      {"just under 22 %", rect(0, 0, 100, 100), rect(79, 0, 100, 100), none, std::nullopt},
      {"touching an edge only", rect(0, 0, 100, 100), none, rect(100, 0, 100, 100), std::nullopt},
      {"the studio window alone", rect(0, 0, 100, 100), none, rect(50, 50, 500, 500), "studio"},
      {"a dragged frame 1 point wide", rect(0, 0, 1, 100), rect(0, 0, 500, 500), rect(0, 0, 500, 500), std::nullopt},
      {"a target 1 point high", rect(0, 0, 100, 100), rect(0, 50, 500, 1), none, std::nullopt},
      {"no targets", rect(0, 0, 100, 100), none, none, std::nullopt},
      {"apart", rect(0, 0, 100, 100), rect(300, 300, 50, 50), rect(-300, -300, 50, 50), std::nullopt},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(VornSuiteTelemetryBus::detectDockDropTarget(testCase.dragged, testCase.mini, testCase.studio),
              testCase.target)
        << testCase.name;
  }
}

// Replaces the kernel's files, the mount table and the volume sizes with fixed ones, so the
// expected figures do not vary with the machine running the tests.
class VirtualMemoryReadTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the bus already holds its probe when these files appear.
  // This works as long as the probe reads them at each request and not when it is constructed.
  void SetUp() override {
    // The kernel counts in units of 1024 bytes, so 8000000 kB gives a total of 8192000000 bytes.
    folder.writeFile("proc/meminfo", "MemTotal: 8000000 kB\nActive(anon): 2000000 kB\nInactive(anon): 1000000 kB\n"
                                     "Zswap: 100000 kB\n");
    // The swap is a partition and not a file, hence the expected file count of 0 beside a total of
    // 2048000000 bytes.
    folder.writeFile("proc/swaps", "Filename Type Size Used Priority\n/dev/zram0 partition 2000000 500000 100\n");
    folder.writeFile("proc/pressure/memory", "some avg10=20.00 avg60=0 avg300=0 total=1\nfull avg10=0.00 avg60=0 avg300=0 total=0\n");
    // The image folder and the mount point in the line below share the name Work, and together
    // they make the one sparse disk the tests expect.
    folder.makeFolder("cache/Tindle/Pools/Work.sparsebundle");
    folder.writeFile("mountinfo", "40 36 7:1 / /media/ada/Work rw - hfsplus /dev/loop1 rw\n");
  }
  // All locations point into the temporary folder except the volume folder, which is merely a name
  // to match in the mount table. The sys and support folders are never created, so the probe has
  // to cope with their absence.
  VornVirtualMemoryProbe probe() const {
    return VornVirtualMemoryProbe({.procRoot = folder / "proc",
                                   .sysRoot = folder / "sys",
                                   .mountInfo = folder / "mountinfo",
                                   .cacheHome = folder / "cache",
                                   .applicationSupport = folder / "support",
                                   .volumeFolders = {"/media/ada"},
                                   .volumeCapacity = [](const auto&) {
                                     // Stands in for asking the file system about a mount point
                                     // that need not exist. With 5 GB in total and 4 GB free, the
                                     // disk counts as using 1 GB.
                                     return std::optional<VornVolumeCapacity>({5'000'000'000, 4'000'000'000});
                                   }});
  }
  // The order matters here as well: the bus calls probe() while it is being built, and that reads
  // the folder, which must exist by then.
  NoSessionBus noBus;
  TemporaryFolder folder;
  VornSuiteTelemetryBus bus{folder / "SuiteTelemetry", DistributedNotificationCenter::shared(), probe()};
};

TEST_F(VirtualMemoryReadTest, WithoutTheSiblingTheKernelAndTheMountedImagesCount) {
  const auto summary = bus.readVirtualMemorySummary(now);
  // Used memory is the two anonymous figures plus the compressed one: 2000000 + 1000000 + 100000 =
  // 3100000 kB, or 3174400000 bytes. An average pressure of 20 reads as "warning".
  EXPECT_EQ(summary, (VornVirtualMemorySummary{.physicalTotalBytes = 8'192'000'000,
                                               .physicalUsedBytes = 3'174'400'000,
                                               .compressedBytes = 102'400'000,
                                               .swapTotalBytes = 2'048'000'000,
                                               .swapUsedBytes = 512'000'000,
                                               .swapFileCount = 0,
                                               .swapEncrypted = true,
                                               .pressureLevel = "warning",
                                               .isTindleRunning = false,
                                               .mountedSparseDiskCount = 1,
                                               .sparseDiskVirtualBytes = 5'000'000'000,
                                               .sparseDiskActualBytes = 1'000'000'000,
                                               .sparseDiskNames = {"Work"}}));
  // A status 19 seconds old, or one whose publisher ended, changes nothing.
  bus.publishTindleStatus(tindleStatus(now - 19s), false);
  EXPECT_EQ(bus.readVirtualMemorySummary(now), summary);
  // This status is brand new, so its ended publisher is the sole reason for ignoring it.
  bus.publishTindleStatus(tindleStatus(now, exitedChild()), false);
  EXPECT_EQ(bus.readVirtualMemorySummary(now), summary);
}

// With 18 seconds accepted here and 19 refused in the test above, the limit is pinned to within a
// second. Some figures take the larger side, while others, such as the encryption flag and the
// disk lists, are simply replaced by the sibling's.
TEST_F(VirtualMemoryReadTest, AFreshStatusOfTheSiblingRaisesAndReplacesTheFigures) {
  bus.publishTindleStatus(tindleStatus(now - 18s), false);
  EXPECT_EQ(bus.readVirtualMemorySummary(now),
            (VornVirtualMemorySummary{.physicalTotalBytes = 16'000'000'000,
                                      .physicalUsedBytes = 3'174'400'000,  // the sibling's 0 leaves the kernel's
                                      .compressedBytes = 1'000'000'000,
                                      .swapTotalBytes = 2'048'000'000,      // the larger of the two
                                      .swapUsedBytes = 512'000'000,
                                      .swapFileCount = 3,
                                      .swapEncrypted = false,  // the sibling's word, even against the kernel's
                                      .pressureLevel = "critical",
                                      .isTindleRunning = true,
                                      .activeDiskPoolCount = 1,
                                      .diskPoolVirtualBytes = 8'000'000'000,
                                      .diskPoolActualDiskBytes = 2'000'000'000,
                                      .diskPoolNames = {"p"},
                                      .mountedSparseDiskCount = 1,
                                      .sparseDiskVirtualBytes = 3'000'000'000,
                                      .sparseDiskActualBytes = 1'000'000'000,
                                      .sparseDiskNames = {"Sibling"},  // not the probe's
                                      .mountedRAMDiskCount = 1,
                                      .ramDiskTotalBytes = 500'000'000,
                                      .ramDiskNames = {"RAM"},
                                      .frozenAppCount = 1,
                                      .frozenPIDs = {77},
                                      .reclaimedFromFrozenBytes = 600'000'000}));
}

// Notifications, on a session bus of the test's own; the bus posts through
// one connection and the peers listen on another.
class TelemetryNotificationTest : public ::testing::Test {
 protected:
  // Skipping from here also leaves out the test body, whose posts would fail without a bus.
  void SetUp() override {
    SORVIK_SKIP_WITHOUT_SESSION_BUS(session);
  }
  // Must come first: the two connections below are opened while the members are being built and
  // need the session to be running by then.
  PrivateSessionBus session;
  TemporaryFolder folder;
  DistributedNotificationCenter own{SessionBusClient::create()};
  DistributedNotificationCenter peer{SessionBusClient::create()};
  // Both buses share one folder but have separate connections, like two programs of the suite on
  // one desktop.
  VornSuiteTelemetryBus bus{folder / "SuiteTelemetry", own};
  VornSuiteTelemetryBus peerBus{folder / "SuiteTelemetry", peer};

  // Everything the bus posted before this has reached the peer once the
  // marker has: one connection keeps its order.
  void settle() {
    NotificationInbox marker;
    // Declared after the inbox so that it is destroyed first, and the callback can no longer reach
    // an inbox that is gone.
    const auto observation = peer.addObserver("com.velmora.test.marker", [&](const auto& object) { marker.add(object); });
    // Sent on the same connection as the bus uses; from any other, its arrival would say nothing
    // about earlier notifications. A failed check here ends settle() alone, not the test that
    // called it.
    ASSERT_TRUE(own.post("com.velmora.test.marker"));
    ASSERT_EQ(marker.await(1).size(), 1u);
  }
};

// Counts updates at the peer after each step. The bus must stay quiet for the two publishers
// without a notify argument and for a false one, and must send exactly one update for each true.
TEST_F(TelemetryNotificationTest, OnlyPublishersThatMayNotifyDoSoWhenAsked) {
  int updates = 0;
  std::mutex lock;
  // The callback may run on another thread, hence the lock. The counter and the lock are declared
  // before the observation, so they outlive it.
  const auto observation = peerBus.observeTelemetryUpdates([&] {
    std::lock_guard guard(lock);
    ++updates;
  });
  const auto count = [&] {
    // Settling first makes an unchanged count mean "none was sent" rather than "none has arrived
    // yet". The lock is taken afterwards, because holding it while waiting would block the very
    // callbacks the marker queues behind.
    settle();
    std::lock_guard guard(lock);
    return updates;
  };
  bus.publishVastrelStatus({.timestamp = now, .senderPID = publisher});
  bus.publishWendropStatus({.timestamp = now, .senderPID = publisher});
  bus.publishTindleStatus(tindleStatus(), false);
  EXPECT_EQ(count(), 0);
  bus.publishTindleStatus(tindleStatus(), true);
  EXPECT_EQ(count(), 1);
  bus.publishLiveTile(tile(VornSuiteApp::tindle, 1), true);
  EXPECT_EQ(count(), 2);

  // The notification goes out even when nothing could be written…
  folder.writeFile("blocked", "a file where the folder belongs");
  // The base folder is an ordinary file here, so nothing can be created beneath it. It posts
  // through the same connection as the marker, which keeps the count reliable.
  const VornSuiteTelemetryBus blocked(folder / "blocked", own);
  blocked.publishQuenbyStatus(QuenbyLiveStatus::make({.timestamp = now, .senderPID = publisher}), true);
  EXPECT_EQ(count(), 3);
  // …but a tile that cannot be written at all is not announced.
  auto broken = tile(VornSuiteApp::tindle, 1);
  // A NaN has no JSON form, so this tile fails while being encoded, before any file is involved.
  // The blocked status above could be encoded and failed just at the disk.
  broken.progress = std::nan("");
  bus.publishLiveTile(broken, true);
  EXPECT_EQ(count(), 3);
}

// The hovered target travels as plain text, and having no target is sent as a word of its own. The
// reader maps anything but the known targets to nothing.
TEST_F(TelemetryNotificationTest, TheFocusDockHoverTarget) {
  NotificationInbox targets;
  const auto observation = peerBus.observeFocusDockHover([&](const auto& target) { targets.add(target); });
  ASSERT_TRUE(bus.postFocusDockHoverTarget("mini"));
  ASSERT_TRUE(bus.postFocusDockHoverTarget(std::nullopt));
  // Posted past the bus's own method to send what that would not: a name in the wrong case, then a
  // notification with no object at all. Both must arrive as no target.
  ASSERT_TRUE(own.post(VornSuiteTelemetryBus::focusDockHoverNotification, "Mini"));
  ASSERT_TRUE(own.post(VornSuiteTelemetryBus::focusDockHoverNotification));
  ASSERT_TRUE(bus.postFocusDockHoverTarget("studio"));
  // All five arrive, in the order they were posted; an unknown name is passed on as empty, not
  // dropped.
  EXPECT_EQ(targets.await(5), (Objects{"mini", std::nullopt, std::nullopt, std::nullopt, "studio"}));

  // Listens beneath the bus to see the text as sent. The five earlier notifications have been
  // awaited by now, so the first one to land here is the one posted below.
  NotificationInbox raw;
  const auto rawObservation =
      peer.addObserver(VornSuiteTelemetryBus::focusDockHoverNotification, [&](const auto& object) { raw.add(object); });
  ASSERT_TRUE(bus.postFocusDockHoverTarget(std::nullopt));
  EXPECT_EQ(raw.await(1), (Objects{"none"}));
}

TEST(VornSuiteTelemetryBusTest, TheSharedBusStaysWholeWhileTheProcessExits) {
  // The live-status poller reads it on a pool thread that may outlast main.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so the exit being tested is the child's and the other
  // tests carry on. In the threadsafe style the child starts the test program anew instead of
  // continuing from a bare fork. A crash on the way out would end it with a signal or another
  // code, not with 0.
  EXPECT_EXIT(sorvik::testing::useAgainWhileExiting(
                  [] { (void)VornSuiteTelemetryBus::shared().readVirtualMemorySummary(system_clock::now()); }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
