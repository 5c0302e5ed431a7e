#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include "SorvikCore/Performance/PerformanceFixtures.h"
#include "SorvikCore/support/PathSwappingSystemCalls.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using sorvik::testing::FakeTools;
using sorvik::testing::isPresent;
using sorvik::testing::TemporaryFolder;
using vorn::VornLanguage;

class MaintenanceTaskTest : public ::testing::Test {
 protected:
  PerformanceAndMaintenanceService service(std::chrono::milliseconds toolLimit = 60s) const {
    PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(root, tools);
    environment.toolTimeLimit = toolLimit;
    environment.queryTimeLimit = queryLimit;
    if (trash) {
      environment.emptyTrash = [outcome = *trash] { return outcome; };
    }
    if (sibling) {
      environment.memorySibling = sibling;
    }
    if (samples) {
      environment.sampleMemory = [samples = samples] { return samples->next(); };
    }
    return PerformanceAndMaintenanceService((root / "home").string(), environment);
  }

  // Memory samples with 1 GB, 2 GB, ... free, one per call.
  struct Samples {
    mutable std::atomic<int> taken{0};
    MemoryTelemetrySnapshot next() const {
      const int64_t free = int64_t{1'000'000'000} * ++taken;
      return MemoryTelemetrySnapshot(16'000'000'000, 16'000'000'000 - free, 0, 0, 0, free, 0, 0,
                                     MemoryPressureLevel::warning, {});
    }
  };

  TemporaryFolder root;
  FakeTools tools;
  std::chrono::milliseconds queryLimit = 60s;
  std::optional<CleanupOutcome> trash;
  std::shared_ptr<const MemoryOffloadSibling> sibling;
  std::shared_ptr<const Samples> samples;
};

struct ToolCase {
  std::string name;
  std::optional<std::string> body;  // nothing: no tool there
  bool succeeded;
  std::string summary;
  std::string detail;
  std::chrono::milliseconds limit = 60s;  // short only for the tool that hangs
};

class SimpleToolTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(SimpleToolTest, SucceedsOnlyOnExitZeroAndSaysWhy) {
  const ToolCase& testCase = GetParam();
  if (testCase.body) {
    tools.write("xcrun", *testCase.body);
  }
  const MaintenanceTaskResult result = service(testCase.limit).runSimpleTool(
      MaintenanceTaskKind::pruneUnavailableSimulators, tools.path("xcrun"), {"simctl", "list"},
      vorn::VornBilingualText("Done.", "Tamam."));
  EXPECT_EQ(result.kind, MaintenanceTaskKind::pruneUnavailableSimulators);
  EXPECT_EQ(result.succeeded, testCase.succeeded);
  EXPECT_EQ(result.summary.english, testCase.summary);
  EXPECT_EQ(result.detailOutput, testCase.detail);
  if (testCase.body) {
    EXPECT_EQ(tools.calls(), "xcrun simctl list\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SimpleToolTest,
    ::testing::Values(
        ToolCase{"Missing", std::nullopt, false, "Required executable 'xcrun' was not found.", ""},
        ToolCase{"ExitZeroWithItsOutput", "echo '  status: on  '", true, "Done.", "status: on"},
        ToolCase{"ExitZeroWithAComplaintStillSucceeds", "echo warning >&2", true, "Done.", "warning"},
        ToolCase{"ExitOneSilently", "exit 1", false, "Exited with code 1", ""},
        ToolCase{"ExitOneWithErrorOutputOnly", "printf '\\n  no devices  \\n' >&2; exit 1", false, "no devices",
                 "no devices"},
        ToolCase{"BothStreamsOutputFirst", "echo err >&2; echo out; exit 3", false, "out\nerr", "out\nerr"},
        ToolCase{"HangsPastTheLimit", "sleep 30", false, "'xcrun' did not finish within 0.2 seconds.", "", 200ms}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

struct TaskCase {
  std::string name;
  MaintenanceTaskKind kind;
  std::string tool;  // empty: no tool is run
  std::string calls;
  std::string summary;
};

class ToolTaskTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(ToolTaskTest, RunsTheLinuxToolOrSaysItIsNotAvailable) {
  const TaskCase& testCase = GetParam();
  for (const std::string name : {"resolvectl", "fc-cache", "tmutil", "mdutil", "xcrun"}) {
    tools.write(name, "exit 0");
  }
  const MaintenanceTaskResult result = service().runMaintenanceTask(testCase.kind);
  EXPECT_EQ(result.kind, testCase.kind);
  EXPECT_EQ(result.succeeded, !testCase.tool.empty());
  EXPECT_EQ(result.summary.english, testCase.summary);
  EXPECT_EQ(tools.calls(), testCase.calls);
  if (!testCase.tool.empty()) {
    std::filesystem::remove(tools.path(testCase.tool));
    const MaintenanceTaskResult missing = service().runMaintenanceTask(testCase.kind);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.summary, vorn::VornBilingualText("Required executable '" + testCase.tool + "' was not found.",
                                                       "Gerekli '" + testCase.tool + "' aracı bulunamadı."));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, ToolTaskTest,
    ::testing::Values(
        TaskCase{"FlushDNSCache", MaintenanceTaskKind::flushDNSCache, "resolvectl", "resolvectl flush-caches\n",
                 "DNS resolver cache flushed."},
        TaskCase{"ClearUserFontCache", MaintenanceTaskKind::clearUserFontCache, "fc-cache", "fc-cache \n",
                 "User font caches erased and rebuilt: 0 file(s) deleted for good (0 B)."},
        TaskCase{"ThinLocalSnapshots", MaintenanceTaskKind::thinLocalSnapshots, "", "", "Not available on Linux."},
        TaskCase{"VerifySpotlightIndexWithoutAnIndexer", MaintenanceTaskKind::verifySpotlightIndex, "", "",
                 "No desktop search indexer is installed: neither tracker3 (GNOME) nor balooctl (KDE) was found."},
        TaskCase{"PruneUnavailableSimulators", MaintenanceTaskKind::pruneUnavailableSimulators, "", "",
                 "Not available on Linux."}),
    [](const ::testing::TestParamInfo<TaskCase>& info) { return info.param.name; });

// GNOME indexes files with tracker3, KDE with baloo; the check asks each
// one installed for its status (fake tools here, never the real indexers).
struct SearchIndexCase {
  std::string name;
  std::optional<std::string> tracker;   // the fake tool's body; nothing: not installed
  std::optional<std::string> baloo;
  VornLanguage language;
  bool succeeded;
  std::string summary;
  std::string detail;
  std::string calls;
  std::chrono::milliseconds queryLimit = 60s;  // short only for the indexer that hangs
};

class SearchIndexTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<SearchIndexCase> {};

TEST_P(SearchIndexTest, AsksTheInstalledIndexersForTheirStatus) {
  const SearchIndexCase& testCase = GetParam();
  if (testCase.tracker) {
    tools.write("tracker3", *testCase.tracker);
  }
  if (testCase.baloo) {
    tools.write("balooctl", *testCase.baloo);
  }
  tools.write("mdutil", "exit 0");  // the original system's tool is never asked
  queryLimit = testCase.queryLimit;
  // The tool limit is long: the status queries keep to the query limit.
  const MaintenanceTaskResult result =
      service(60s).runMaintenanceTask(MaintenanceTaskKind::verifySpotlightIndex);
  EXPECT_EQ(result.kind, MaintenanceTaskKind::verifySpotlightIndex);
  EXPECT_EQ(result.succeeded, testCase.succeeded);
  EXPECT_EQ(result.summary.in(testCase.language), testCase.summary);
  EXPECT_EQ(result.detailOutput, testCase.detail);
  EXPECT_EQ(tools.calls(), testCase.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Indexers, SearchIndexTest,
    ::testing::Values(
        SearchIndexCase{"NeitherInstalled", std::nullopt, std::nullopt, VornLanguage::en, false,
                        "No desktop search indexer is installed: neither tracker3 (GNOME) nor balooctl (KDE) was "
                        "found.",
                        "", ""},
        SearchIndexCase{"NeitherInstalledInTurkish", std::nullopt, std::nullopt, VornLanguage::tr, false,
                        "Masaüstü arama indeksleyicisi kurulu değil: ne tracker3 (GNOME) ne de balooctl (KDE) "
                        "bulundu.",
                        "", ""},
        SearchIndexCase{"GnomeTracker", "echo 'Currently indexed: 1200 files, 80 folders'; echo", std::nullopt,
                        VornLanguage::en, true, "Search index status checked with tracker3.",
                        "tracker3 status:\nCurrently indexed: 1200 files, 80 folders", "tracker3 status\n"},
        SearchIndexCase{"KdeBaloo", std::nullopt, "echo 'Baloo File Indexer is running'", VornLanguage::tr, true,
                        "Arama indeksi durumu balooctl ile denetlendi.",
                        "balooctl status:\nBaloo File Indexer is running", "balooctl status\n"},
        SearchIndexCase{"BothInstalled", "echo 'All data miners are idle'", "echo 'Indexer state: Idle'",
                        VornLanguage::en, true, "Search index status checked with tracker3 and balooctl.",
                        "tracker3 status:\nAll data miners are idle\nbalooctl status:\nIndexer state: Idle",
                        "tracker3 status\nbalooctl status\n"},
        SearchIndexCase{"OneIndexerRefuses", "echo 'All data miners are idle'",
                        "echo 'Baloo is currently disabled.' >&2; exit 1", VornLanguage::en, false,
                        "balooctl status: Baloo is currently disabled.",
                        "tracker3 status:\nAll data miners are idle\nbalooctl status:\nBaloo is currently disabled.",
                        "tracker3 status\nbalooctl status\n"},
        SearchIndexCase{"SilentFailure", "exit 2", std::nullopt, VornLanguage::en, false,
                        "tracker3 status: Exited with code 2", "tracker3 status:\nExited with code 2",
                        "tracker3 status\n"},
        SearchIndexCase{"HangsPastTheQueryLimit", "sleep 30", std::nullopt, VornLanguage::en, false,
                        "tracker3 status: 'tracker3' did not finish within 0.2 seconds.",
                        "tracker3 status:\n'tracker3' did not finish within 0.2 seconds.", "tracker3 status\n",
                        200ms}),
    [](const ::testing::TestParamInfo<SearchIndexCase>& info) { return info.param.name; });

// As the administrator fc-cache writes and cleans the system's caches: the
// chore clears a user's own cache only, so it refuses and says why, in the
// interface language, running nothing.
TEST_F(MaintenanceTaskTest, TheFontCacheChoreRunsNothingAsTheAdministrator) {
  tools.write("fc-cache", "exit 0");
  PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(root, tools);
  environment.userID = 0;
  const PerformanceAndMaintenanceService asAdministrator((root / "home").string(), environment);

  const MaintenanceTaskResult result = asAdministrator.runMaintenanceTask(MaintenanceTaskKind::clearUserFontCache);
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(result.summary.english,
            "Not run as the administrator: fc-cache would rebuild the system's font caches too. Start Sorvik as "
            "your own user to clear your font cache.");
  EXPECT_EQ(result.summary.turkish,
            "Yönetici olarak çalıştırılmadı: fc-cache sistemin yazı tipi önbelleklerini de yeniden oluştururdu. "
            "Kendi yazı tipi önbelleğinizi temizlemek için Sorvik'i kendi kullanıcınızla başlatın.");
  EXPECT_EQ(tools.calls(), "");
}

TEST_F(MaintenanceTaskTest, RebuildsTheDesktopAndMimeDatabasesOfTheUsersOwnFolders) {
  tools.write("update-desktop-database", "echo desktop done");
  tools.write("update-mime-database", "exit 0");
  const auto run = [&] { return service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices); };

  const MaintenanceTaskResult nothing = run();
  EXPECT_TRUE(nothing.succeeded);
  EXPECT_EQ(nothing.summary.english, "No user desktop or MIME database to rebuild.");
  // A MIME folder without the packages it is built from is not rebuilt.
  root.makeFolder("home/.local/share/mime");
  EXPECT_EQ(run().summary.english, "No user desktop or MIME database to rebuild.");
  EXPECT_EQ(tools.calls(), "");

  root.makeFolder("home/.local/share/applications");
  root.makeFolder("home/.local/share/mime/packages");
  const MaintenanceTaskResult both = run();
  EXPECT_TRUE(both.succeeded);
  EXPECT_EQ(both.summary.english, "User desktop and MIME databases rebuilt.");
  EXPECT_EQ(both.detailOutput, "desktop done");
  const std::string data = (root / "home/.local/share").string();
  EXPECT_EQ(tools.calls(), "update-desktop-database " + data + "/applications\nupdate-mime-database " + data + "/mime\n");
}

TEST_F(MaintenanceTaskTest, ADatabaseToolThatIsMissingOrFailsEndsTheRebuild) {
  root.makeFolder("home/.local/share/applications");
  root.makeFolder("home/.local/share/mime/packages");
  tools.write("update-desktop-database", "exit 0");
  const MaintenanceTaskResult missing =
      service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_FALSE(missing.succeeded);
  EXPECT_EQ(missing.summary.english, "Required executable 'update-mime-database' was not found.");
  EXPECT_EQ(tools.calls(), "");  // nothing runs when a tool is missing

  tools.write("update-desktop-database", "echo 'cannot write cache' >&2; exit 2");
  tools.write("update-mime-database", "exit 0");
  const MaintenanceTaskResult failed =
      service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.summary.english, "cannot write cache");
  EXPECT_EQ(failed.kind, MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_EQ(tools.calls(), "update-desktop-database " + (root / "home/.local/share/applications").string() + "\n");
}

TEST_F(MaintenanceTaskTest, ResetsTheThumbnailFolderKeepingTheFolderItself) {
  root.writeFile("home/.cache/thumbnails/normal/a.png", std::string(5000, 'a'));
  root.writeFile("home/.cache/thumbnails/large/b.png", "b");
  root.writeFile("home/.cache/thumbnails/fail/gnome-thumbnail-factory/c.png", "c");
  const TemporaryFolder elsewhere;
  elsewhere.writeFile("keep.png", "k");
  std::filesystem::create_symlink(elsewhere.path(), root / "home/.cache/thumbnails/x-large");

  const MaintenanceTaskResult result =
      service().runMaintenanceTask(MaintenanceTaskKind::resetQuickLookCache);
  EXPECT_TRUE(result.succeeded);
  EXPECT_TRUE(result.summary.english.starts_with("File manager thumbnail cache reset: 3 file(s) deleted for good ("))
      << result.summary.english;
  EXPECT_TRUE(result.summary.turkish.starts_with(
      "Dosya yöneticisi küçük resim önbelleği sıfırlandı: 3 dosya kalıcı olarak silindi ("))
      << result.summary.turkish;
  EXPECT_TRUE(result.detailOutput.starts_with("Deleted 3 thumbnail file(s) for good, ")) << result.detailOutput;
  EXPECT_TRUE(std::filesystem::is_directory(root / "home/.cache/thumbnails"));
  EXPECT_TRUE(std::filesystem::is_empty(root / "home/.cache/thumbnails"));
  EXPECT_TRUE(isPresent(elsewhere / "keep.png"));  // the link went, not what it led to
}

TEST_F(MaintenanceTaskTest, AThumbnailFolderThatIsALinkIsLeftAlone) {
  const TemporaryFolder elsewhere;
  elsewhere.writeFile("normal/keep.png", "k");
  root.makeFolder("home/.cache");
  std::filesystem::create_symlink(elsewhere.path(), root / "home/.cache/thumbnails");
  const MaintenanceTaskResult result =
      service().runMaintenanceTask(MaintenanceTaskKind::resetQuickLookCache);
  EXPECT_TRUE(result.succeeded);
  EXPECT_EQ(result.detailOutput, "Deleted 0 thumbnail file(s) for good, 0 B.");
  EXPECT_TRUE(isPresent(elsewhere / "normal/keep.png"));
}

// The chores that clear a cache folder delete for good: what the ignore
// list names stays (and the summary says what was deleted and what was
// left), and the folder swapped for a link to ~/Documents while the chore
// runs cannot redirect it: it removes through the folder it listed.
struct CacheChoreCase {
  std::string name;
  MaintenanceTaskKind kind;
  std::string folder;  // below the home
  std::string clearedSummary;  // how the summary begins
  std::string partlySummary;
  std::string calls;  // the tools run when the folder was emptied
};

class CacheChoreTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<CacheChoreCase> {
 protected:
  void SetUp() override { tools.write("fc-cache", "exit 0"); }
  std::string cached(const std::string& relative) const { return "home/" + GetParam().folder + "/" + relative; }
  void ignore(const std::filesystem::path& path) const {
    ASSERT_TRUE(IgnoreListStore(root / "ignore-list.json").add(path.string()).saved());
  }
};

TEST_P(CacheChoreTest, KeepsWhatTheIgnoreListNamesAndSaysWhatItDeletedForGood) {
  root.writeFile(cached("normal/a.png"), std::string(5000, 'a'));
  root.writeFile(cached("large/b.png"), "b");
  root.writeFile(cached("fail/gnome/c.png"), "c");
  ignore(root / cached("large/b.png"));

  const MaintenanceTaskResult result = service().runMaintenanceTask(GetParam().kind);
  EXPECT_FALSE(result.succeeded);
  EXPECT_TRUE(result.summary.english.starts_with(GetParam().partlySummary)) << result.summary.english;
  EXPECT_NE(result.detailOutput.find((root / cached("large/b.png")).string() +
                                     ": This item is on the ignore list; it was left in place."),
            std::string::npos)
      << result.detailOutput;
  EXPECT_TRUE(isPresent(root / cached("large/b.png")));
  EXPECT_FALSE(isPresent(root / cached("normal/a.png")));
  EXPECT_FALSE(isPresent(root / cached("fail/gnome/c.png")));
  EXPECT_EQ(tools.calls(), "");  // nothing is rebuilt over what was kept
}

TEST_P(CacheChoreTest, AFolderSwappedForALinkDuringTheRunCannotRedirectIt) {
  for (const std::string name : {"normal", "large", "fail"}) {
    root.writeFile(cached(name + "/thumb.png"), "thumb");
    root.writeFile("home/Documents/" + name + "/work.txt", "work");
    ignore(root / "home/Documents" / name);
  }
  const sorvik::testing::PathSwappingSystemCalls swapping("normal", root / ("home/" + GetParam().folder),
                                                          root / "home/Documents");
  const MaintenanceTaskResult result = [&] {
    DirectorySystemCalls::Override override(swapping);
    return service().runMaintenanceTask(GetParam().kind);
  }();
  ASSERT_TRUE(swapping.swapped());
  for (const std::string name : {"normal", "large", "fail"}) {
    EXPECT_EQ(sorvik::testing::contentsOf(root / "home/Documents" / name / "work.txt"), "work") << name;
  }
  EXPECT_TRUE(result.succeeded) << result.summary.english << "\n" << result.detailOutput;
  EXPECT_TRUE(result.summary.english.starts_with(GetParam().clearedSummary)) << result.summary.english;
  EXPECT_TRUE(std::filesystem::is_empty(swapping.moved()));
  EXPECT_EQ(tools.calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Chores, CacheChoreTest,
    ::testing::Values(CacheChoreCase{"Thumbnails", MaintenanceTaskKind::resetQuickLookCache, ".cache/thumbnails",
                                     "File manager thumbnail cache reset: 3 file(s) deleted for good (",
                                     "File manager thumbnail cache partly reset: 2 file(s) deleted for good", ""},
                      CacheChoreCase{"FontCache", MaintenanceTaskKind::clearUserFontCache, ".cache/fontconfig",
                                     "User font caches erased and rebuilt: 3 file(s) deleted for good (",
                                     "User font caches not rebuilt: 2 file(s) deleted for good", "fc-cache \n"}),
    [](const ::testing::TestParamInfo<CacheChoreCase>& info) { return info.param.name; });

CleanupOutcome trashOutcome(int removed, int failed) {
  CleanupOutcome outcome;
  for (int index = 0; index < removed; ++index) {
    outcome.trashedItems.push_back(TrashedItemRecord{"/t/" + std::to_string(index), std::nullopt, 1000});
    outcome.reclaimedBytes += 1000;
  }
  for (int index = 0; index < failed; ++index) {
    outcome.failures.push_back(CleanupFailure{"/t/f" + std::to_string(index), "busy " + std::to_string(index), false});
  }
  return outcome;
}

TEST_F(MaintenanceTaskTest, EmptiesTheTrashAndCountsWhatWasRemoved) {
  const auto run = [&](CleanupOutcome outcome) {
    trash = std::move(outcome);
    return service().runMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
  };
  const MaintenanceTaskResult empty = run(trashOutcome(0, 0));
  EXPECT_TRUE(empty.succeeded);
  EXPECT_EQ(empty.summary.english, "Trash is already empty.");

  const MaintenanceTaskResult partly = run(trashOutcome(3, 1));
  EXPECT_TRUE(partly.succeeded);
  EXPECT_EQ(partly.summary.english, "Emptied 3 item(s) from Trash — freed 3.0 KB.");
  EXPECT_EQ(partly.detailOutput, "busy 0");

  const MaintenanceTaskResult failed = run(trashOutcome(0, 2));
  EXPECT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.detailOutput, "busy 0\nbusy 1");
}

class FakeSibling final : public MemoryOffloadSibling {
 public:
  FakeSibling(bool present, MemoryOffloadOutcome outcome) : present_(present), outcome_(std::move(outcome)) {}
  bool isPresent() const override { return present_; }
  MemoryOffloadOutcome requestSmartOffload(std::chrono::seconds timeout) const override {
    requests.push_back(timeout);
    return outcome_;
  }
  mutable std::vector<std::chrono::seconds> requests;

 private:
  bool present_;
  MemoryOffloadOutcome outcome_;
};

TEST_F(MaintenanceTaskTest, WithoutTheMemoryApplicationTheFreshFiguresAreReported) {
  samples = std::make_shared<Samples>();
  auto absent = std::make_shared<FakeSibling>(false, MemoryOffloadOutcome{true, "", ""});
  sibling = absent;
  const MaintenanceTaskResult first = service().runMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  EXPECT_TRUE(first.succeeded);
  EXPECT_EQ(first.summary.english, "Memory telemetry refreshed — 1.00 GB available, pressure: Elevated.");
  const MaintenanceTaskResult second = service().runMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  EXPECT_EQ(second.summary.turkish, "Bellek verileri tazelendi — 2,00 GB boş, basınç: Yüksek.");
  EXPECT_TRUE(absent->requests.empty());
}

struct OffloadCase {
  std::string name;
  MemoryOffloadOutcome outcome;
  bool succeeded;
  std::string summary;
  std::string detail;
};

class MemoryOffloadTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<OffloadCase> {};

TEST_P(MemoryOffloadTest, ReportsWhatTheMemoryApplicationDid) {
  samples = std::make_shared<Samples>();
  auto present = std::make_shared<FakeSibling>(true, GetParam().outcome);
  sibling = present;
  const MaintenanceTaskResult result = service().runMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  EXPECT_EQ(result.succeeded, GetParam().succeeded);
  EXPECT_EQ(result.summary.english, GetParam().summary);
  EXPECT_EQ(result.detailOutput, GetParam().detail);
  EXPECT_EQ(present->requests, std::vector<std::chrono::seconds>{45s});
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, MemoryOffloadTest,
    ::testing::Values(
        // The second sample, taken after the offload, is the one reported.
        OffloadCase{"SucceededWithoutSummary", {true, "freed 2 GB", ""}, true,
                    "Tindle offload completed (Available: 2.00 GB).", "freed 2 GB"},
        OffloadCase{"SucceededWithSummary", {true, "log", "Offloaded 5 apps"}, true, "Offloaded 5 apps", "log"},
        // A failed or timed-out request freed nothing and says so, with the
        // sample taken before it.
        OffloadCase{"Failed", {false, "", "tindle timed out after 45 s"}, false,
                    "Memory offload did not complete — 1.00 GB available, pressure: Elevated.",
                    "tindle timed out after 45 s"}),
    [](const ::testing::TestParamInfo<OffloadCase>& info) { return info.param.name; });

TEST(MaintenanceTaskKindTest, NineTasksInPanelOrderWithTextsTrueHere) {
  ASSERT_EQ(allMaintenanceTaskKinds().size(), 9u);
  EXPECT_EQ(allMaintenanceTaskKinds().front(), MaintenanceTaskKind::flushDNSCache);
  EXPECT_EQ(allMaintenanceTaskKinds().back(), MaintenanceTaskKind::optimizeRAM);
  for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
    EXPECT_EQ(maintenanceTaskKindFromRawValue(rawValue(kind)), kind);
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
      for (const std::string& text : {title(kind, language), description(kind, language)}) {
        EXPECT_EQ(text.find("macOS"), std::string::npos) << text;
        EXPECT_EQ(text.find("Time Machine"), std::string::npos) << text;
        EXPECT_EQ(text.find("Spotlight"), std::string::npos) << text;
        EXPECT_EQ(text.find("Finder"), std::string::npos) << text;
        EXPECT_EQ(text.find("APFS"), std::string::npos) << text;
      }
    }
  }
  EXPECT_EQ(maintenanceTaskKindFromRawValue("optimizeRAM"), MaintenanceTaskKind::optimizeRAM);
  EXPECT_EQ(maintenanceTaskKindFromRawValue("OptimizeRAM"), std::nullopt);
  EXPECT_EQ(title(MaintenanceTaskKind::emptyUserTrash, VornLanguage::tr), "Çöp Sepetini Boşalt");
}

}  // namespace
}  // namespace sorvik
