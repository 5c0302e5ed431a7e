/*
 * Checks how access to protected places is judged: an ordered list of probes is opened one after
 * another, and the first that opens settles the answer as granted. Most tests build probes inside
 * a temporary home. Some pass in a recording opener that really opens each path but notes it
 * first, so the answer and the number of attempts can both be checked. Others use the default
 * opener and compare the process's descriptor count, read from /proc, before and after.
 */
#include "SorvikCore/Safety/FullDiskAccessInspector.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace sorvik {
namespace {

using testing::TemporaryFolder;
namespace inspector = FullDiskAccessInspector;

// Records every open it passes on.
struct RecordingOpener {
  // Paths in the order they were tried. Failed opens are here too, because the path is noted
  // before the call.
  std::vector<std::string> attempts;

  // The returned callable captures this, so the recorder has to outlive every use of it.
  inspector::OpenFunction function() {
    return [this](const char* path, int flags) {
      attempts.emplace_back(path);
      return ::open(path, flags);
    };
  }
};

// Walking the folder takes a descriptor of its own, which is listed as well. Each count is
// therefore one too high, which cancels out when two counts are compared.
size_t openDescriptorCount() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

TEST(FullDiskAccessInspectorTest, ProbeListFilesBeforeFoldersSystemProbeOnlyWhenAsked) {
  const auto withSystem = inspector::probeList("/home/u", true);
  ASSERT_EQ(withSystem.size(), 5u);
  EXPECT_EQ(withSystem[0], (FullDiskAccessProbe{"/etc/fstab", false}));
  EXPECT_EQ(withSystem[1], (FullDiskAccessProbe{"/home/u/.local/share/recently-used.xbel", false}));
  EXPECT_EQ(withSystem[4], (FullDiskAccessProbe{"/home/u", true}));
  const auto withoutSystem = inspector::probeList("/home/u", false);
  // The system probe is the only difference: the five probes without element 0 must equal the four
  // exactly.
  EXPECT_EQ(withoutSystem, std::vector<FullDiskAccessProbe>(withSystem.begin() + 1, withSystem.end()));
}

TEST(FullDiskAccessInspectorTest, FirstProbeThatOpensAnswersAndNothingElseIsTouched) {
  TemporaryFolder home;
  const auto database = home.writeFile("system/privacy.db", "x");
  const std::vector<FullDiskAccessProbe> probes{{database.string(), false},
                                                {(home / "bookmarks.plist").string(), false},
                                                {(home / "Mail").string(), true}};
  RecordingOpener opener;
  EXPECT_TRUE(inspector::isGranted(probes, opener.function()));
  // The later two probes do not exist, so an opener that was asked for them would show it here.
  EXPECT_EQ(opener.attempts, std::vector<std::string>{database.string()});
}

TEST(FullDiskAccessInspectorTest, MissingFilesMoveOnToTheFolders) {
  TemporaryFolder home;
  home.makeFolder("Library/Mail");
  const std::string root = home.path().string();
  const std::vector<FullDiskAccessProbe> probes{{root + "/Library/Safari/Bookmarks.plist", false},
                                                {root + "/Library/Messages/chat.db", false},
                                                {root + "/Library/Mail", true},
                                                {root + "/.Trash", true}};
  RecordingOpener opener;
  EXPECT_TRUE(inspector::isGranted(probes, opener.function()));
  // Two missing files, then Mail opens as the third attempt; .Trash is never tried.
  EXPECT_EQ(opener.attempts.size(), 3u);
}

TEST(FullDiskAccessInspectorTest, NothingOpensAfterEveryProbeWasTried) {
  TemporaryFolder home;
  // A file where a folder is probed does not count: it is not a directory.
  home.writeFile("Library/Mail", "not a folder");
  for (const bool withSystem : {false, true}) {
    auto probes = inspector::probeList((home / "missing-home").string(), withSystem);
    // Replaces the last probe but one, index 3 of 5 or 2 of 4. The rest lie under a home that does
    // not exist.
    probes[probes.size() - 2] = {(home / "Library/Mail").string(), true};
    if (withSystem) {
      // The real system file may well be readable on the test machine, which would end the run at
      // the first probe.
      probes[0].path = (home / "no-system-db").string();
    }
    RecordingOpener opener;
    EXPECT_FALSE(inspector::isGranted(probes, opener.function()));
    EXPECT_EQ(opener.attempts.size(), withSystem ? 5u : 4u);
  }
}

TEST(FullDiskAccessInspectorTest, ProbesAreClosedAndAFifoDoesNotBlock) {
  TemporaryFolder home;
  const std::string fifo = (home / "history").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const size_t before = openDescriptorCount();
  // Without a writer, a blocking open of a FIFO would never return.
  EXPECT_TRUE(inspector::isGranted({{fifo, false}}));
  EXPECT_TRUE(inspector::isGranted({{home.path().string(), true}}));
  EXPECT_EQ(openDescriptorCount(), before);
}

TEST(FullDiskAccessInspectorTest, GrantedOutsideASandbox) {
  TemporaryFolder home;
  EXPECT_TRUE(inspector::isGranted(home.path().string(), false));
  EXPECT_FALSE(inspector::isGranted((home / "nobody").string(), false));
}

}  // namespace
}  // namespace sorvik
