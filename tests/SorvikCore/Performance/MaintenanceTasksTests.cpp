/*
 * Runs the maintenance chores on a made-up home folder, with small shell scripts in place of the
 * system's tools, and checks both what a chore reports and what it leaves on disk. A test first
 * sets the scene through the fixture: files below its root, scripts by tool name, and prepared
 * answers for the Trash, the memory samples and the memory application. It then has a service
 * built from those settings, runs one chore and reads the success flag, the summary in two
 * languages and the detail text. The scripts' runs are logged, so an empty log shows that nothing
 * was started.
 */
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include "SorvikCore/Performance/PerformanceFixtures.h"
#include "SorvikCore/support/PathSwappingSystemCalls.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using sorvik::testing::FakeTools;
using sorvik::testing::isPresent;
using sorvik::testing::TemporaryFolder;
using vorn::VornLanguage;

// The fields are settings that a test assigns before it calls service(), because the environment
// is put together in that call. A later change reaches only a service made after it. googletest
// builds a new fixture for each test, so nothing carries over between them.
class MaintenanceTaskTest : public ::testing::Test {
 protected:
  // Starts from the fake environment and replaces both time limits, then the Trash, the memory
  // application and the sampler where the test has set them; what is unset stays as the fake
  // environment has it. The home need not exist: tests create the parts of it they need.
  PerformanceAndMaintenanceService service(std::chrono::milliseconds toolLimit = 60s) const {
    PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(root, tools);
    environment.toolTimeLimit = toolLimit;
    environment.queryTimeLimit = queryLimit;
    if (trash) {
      // The outcome is copied into the lambda, so the service keeps giving the same answer even if
      // the field is assigned again for a next run.
      environment.emptyTrash = [outcome = *trash] { return outcome; };
    }
    if (sibling) {
      environment.memorySibling = sibling;
    }
    if (samples) {
      // The lambda shares the sampler instead of copying it, so its count goes on across several
      // services made in one test.
      environment.sampleMemory = [samples = samples] { return samples->next(); };
    }
    return PerformanceAndMaintenanceService((root / "home").string(), environment);
  }

  // Memory samples with 1 GB, 2 GB, ... free, one per call.
  struct Samples {
    // Mutable because next() is const, and atomic so that calls from different threads would still
    // get different figures.
    mutable std::atomic<int> taken{0};
    MemoryTelemetrySnapshot next() const {
      // The count goes up before it is used: of 16 GB the first call reports 1 GB free and the
      // second 2 GB, which lets a summary show which sample it was made from.
      const int64_t free = int64_t{1'000'000'000} * ++taken;
      return MemoryTelemetrySnapshot(16'000'000'000, 16'000'000'000 - free, 0, 0, 0, free, 0, 0,
                                     MemoryPressureLevel::warning, {});
    }
  };

  TemporaryFolder root;
  FakeTools tools;
  // Kept apart from the tool limit given to service(), so that a test can make one short and the
  // other long and see which of them ended a tool.
  std::chrono::milliseconds queryLimit = 60s;
  std::optional<CleanupOutcome> trash;
  std::shared_ptr<const MemoryOffloadSibling> sibling;
  std::shared_ptr<const Samples> samples;
};

// The name ends up in the generated test's name, here and in the other tables below, so it must be
// unique within its table and made of letters and digits.
struct ToolCase {
  std::string name;
  std::optional<std::string> body;  // nothing: no tool there
  bool succeeded;
  std::string summary;
  std::string detail;
  std::chrono::milliseconds limit = 60s;  // short only for the tool that hangs
};

// Adds the bare parameter interface, not TestWithParam: that one derives from ::testing::Test as
// well, and the class would then have this base twice.
class SimpleToolTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(SimpleToolTest, SucceedsOnlyOnExitZeroAndSaysWhy) {
  const ToolCase& testCase = GetParam();
  // With no body nothing is written, so the path handed over below leads to no file and the
  // message about a missing executable has to come back.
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

// The exit code alone decides success: a warning on standard error with exit 0 still gives the
// success text. After a failure the summary is the tool's own trimmed output, standard output
// before standard error whichever was written first, so "err" then "out" reads as out, err. A
// silent failure falls back to the exit code. The tool that hangs is ended at 200 ms, which the
// message gives as 0.2 seconds, and leaves no detail.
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

// A quit stops the chore's job: its tool ends at once, however long its
// own time limit, and the chore says it was cancelled.
TEST_F(MaintenanceTaskTest, AChoreOfAStoppedJobEndsItsToolAtOnce) {
  tools.write("resolvectl", "echo started; sleep 60");
  vorn::CancellationSource job;
  // Has to stay alive until the chore has returned, since it is what ties the chore run below to
  // the job's token.
  const vorn::toolStop::Scope scope(job.token());
  // Waits for the tool to appear in the log, so that the cancel meets a running tool and not a
  // chore that has yet to start one. The jthread joins when it is destroyed, which happens before
  // the job it uses goes away.
  std::jthread stopper([&] {
    while (tools.calls().empty()) {
      std::this_thread::sleep_for(5ms);
    }
    job.cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  const MaintenanceTaskResult result = service().runMaintenanceTask(MaintenanceTaskKind::flushDNSCache);
  // The script sleeps for 60 s and the tool limit is 60 s too, so an end within 30 s can come from
  // the cancel only. The bound is wide so that a slow machine does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(result.summary.english, "Operation cancelled.");
}

struct TaskCase {
  std::string name;
  MaintenanceTaskKind kind;
  std::string tool;  // empty: no tool is run
  // The expected log, one line for each run: the tool's name, a space, then its arguments. A run
  // without arguments therefore leaves a space at the end of the line, as in "fc-cache ".
  std::string calls;
  std::string summary;
};

class ToolTaskTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(ToolTaskTest, RunsTheLinuxToolOrSaysItIsNotAvailable) {
  const TaskCase& testCase = GetParam();
  // The tools of the other system are put in place as well, so "Not available on Linux." cannot be
  // the result of a missing file, and a run that should not happen would show in the log.
  for (const std::string name : {"resolvectl", "fc-cache", "tmutil", "mdutil", "xcrun"}) {
    tools.write(name, "exit 0");
  }
  const MaintenanceTaskResult result = service().runMaintenanceTask(testCase.kind);
  EXPECT_EQ(result.kind, testCase.kind);
  EXPECT_EQ(result.succeeded, !testCase.tool.empty());
  EXPECT_EQ(result.summary.english, testCase.summary);
  EXPECT_EQ(tools.calls(), testCase.calls);
  if (!testCase.tool.empty()) {
    // The same chore once more with its tool gone: it has to fail and name that tool in both
    // languages. The log is not read again, as it still holds the first run.
    std::filesystem::remove(tools.path(testCase.tool));
    const MaintenanceTaskResult missing = service().runMaintenanceTask(testCase.kind);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.summary, vorn::VornBilingualText("Required executable '" + testCase.tool + "' was not found.",
                                                       "Gerekli '" + testCase.tool + "' aracı bulunamadı."));
  }
}

// The font cache case has no cache folder at all, and fc-cache is run all the same after 0 files
// were deleted. The indexer case finds none because the test writes neither tracker3 nor balooctl.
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

// Each installed indexer adds a heading and its trimmed answer to the detail, tracker3 before
// balooctl. When balooctl refuses, the answer of tracker3 stays in the detail, but the check as a
// whole is no success and the summary gives the refusal. A failure without output is filled in
// with its exit code, so the heading does not stand alone. The hanging case has only 200 ms for
// its query while tools may take 60 s, so its message shows which limit applied.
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
  // The tool is there and would succeed, so the empty log at the end stands for a decision not to
  // run it.
  tools.write("fc-cache", "exit 0");
  // Built by hand and not through service(), because the user ID has to be changed before the
  // service receives its environment.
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

// Each tool is handed its folder through this process's descriptor of it
// (see RebuildFolderTest): what it is given leads to the folder.
TEST_F(MaintenanceTaskTest, RebuildsTheDesktopAndMimeDatabasesOfTheUsersOwnFolders) {
  // The script resolves its argument while it runs and writes down where it led; afterwards the
  // descriptor is closed and the path could no longer be followed.
  tools.write("update-desktop-database", "readlink -f \"$1\" > '" + (root / "desktop-folder").string() +
                                             "'; echo desktop done");
  tools.write("update-mime-database", "readlink -f \"$1\" > '" + (root / "mime-folder").string() + "'");
  const auto run = [&] { return service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices); };

  // Neither folder exists yet. Having nothing to rebuild counts as success, with a text that says
  // so.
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
  // Only the desktop script prints something, so the joined detail is that one line, without its
  // line break.
  EXPECT_EQ(both.detailOutput, "desktop done");
  const std::string data = (root / "home/.local/share").string();
  EXPECT_EQ(sorvik::testing::contentsOf(root / "desktop-folder"), data + "/applications\n");
  EXPECT_EQ(sorvik::testing::contentsOf(root / "mime-folder"), data + "/mime\n");
  // The tool is a process of its own, so the path has to name this process by number: /proc/self
  // would lead the tool to its own descriptors.
  const std::string proc = "/proc/" + std::to_string(::getpid()) + "/fd/";
  EXPECT_TRUE(tools.calls().starts_with("update-desktop-database " + proc)) << tools.calls();
  // The line break in front ties the match to the start of a later line, which also shows that the
  // desktop tool ran first.
  EXPECT_NE(tools.calls().find("\nupdate-mime-database " + proc), std::string::npos) << tools.calls();
}

TEST_F(MaintenanceTaskTest, ADatabaseToolThatIsMissingOrFailsEndsTheRebuild) {
  // Both folders are present, so the chore needs both tools; at first the one for the MIME
  // database is missing.
  root.makeFolder("home/.local/share/applications");
  root.makeFolder("home/.local/share/mime/packages");
  tools.write("update-desktop-database", "exit 0");
  const MaintenanceTaskResult missing =
      service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_FALSE(missing.succeeded);
  EXPECT_EQ(missing.summary.english, "Required executable 'update-mime-database' was not found.");
  EXPECT_EQ(tools.calls(), "");  // nothing runs when a tool is missing

  // Now both tools exist and the first one fails. Its error text becomes the summary, and the
  // single line in the log shows that the second tool was not started after it.
  tools.write("update-desktop-database", "echo 'cannot write cache' >&2; exit 2");
  tools.write("update-mime-database", "exit 0");
  const MaintenanceTaskResult failed =
      service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.summary.english, "cannot write cache");
  EXPECT_EQ(failed.kind, MaintenanceTaskKind::rebuildLaunchServices);
  const std::string calls = tools.calls();
  EXPECT_TRUE(calls.starts_with("update-desktop-database /proc/")) << calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 1) << calls;
}

// A tool that fails names the folder it was handed: by its path, not by the
// descriptor it was reached through (which names nothing once the chore has
// ended), also where that path is one the descriptor's starts with.
TEST_F(MaintenanceTaskTest, AFailedRebuildNamesItsFolderNotADescriptor) {
  root.makeFolder("home/.local/share/applications");
  // The script prints its argument in four settings. In brackets and before a slash it is the
  // folder itself and must become the folder's path. Followed directly by "1" or "x" it is another
  // name that merely begins the same: with a descriptor path ending in /fd/7, the texts /fd/71 and
  // /fd/7x have to stay as they are.
  tools.write("update-desktop-database",
              "echo \"The databases in [$1] could not be updated: $1/mimeinfo.cache, ${1}1 and $1x stand\" >&2; exit 1");
  const MaintenanceTaskResult failed = service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_FALSE(failed.succeeded);
  const std::string folder = (root / "home/.local/share/applications").string();
  // The descriptor's number is not known in advance, so its path is cut out of the log: what lies
  // between the tool's name with its space and the end of the first line.
  const std::string descriptor = tools.calls().substr(std::string("update-desktop-database ").size(),
                                                      tools.calls().find('\n') - std::string("update-desktop-database ").size());
  EXPECT_EQ(failed.summary.english, "The databases in [" + folder + "] could not be updated: " + folder +
                                        "/mimeinfo.cache, " + descriptor + "1 and " + descriptor + "x stand");
  EXPECT_EQ(failed.detailOutput, failed.summary.english);

  // fc-cache, handed the font cache through a private folder of links.
  tools.write("fc-cache", "echo \"$XDG_CACHE_HOME/fontconfig: not cleaned\" >&2; exit 1");
  // fc-cache is led to the cache by its environment and not by an argument. Its message must still
  // name the folder in the home, and since the chore puts words of its own in front, the text is
  // searched for and not compared whole.
  const MaintenanceTaskResult fonts = service().runMaintenanceTask(MaintenanceTaskKind::clearUserFontCache);
  EXPECT_FALSE(fonts.succeeded);
  EXPECT_NE(fonts.summary.english.find("; fc-cache: " + (root / "home/.cache/fontconfig").string() + ": not cleaned"),
            std::string::npos)
      << fonts.summary.english;
}

// A rebuild writes into the folder it is run on, and is handed the folder
// opened and checked, never its path: the folder swapped for a link to
// ~/Documents right before the tool writes (here by the tool itself, as it
// starts) leaves ~/Documents as it was, and what the tool writes lands in
// the folder that was checked, wherever that has been moved. Each runs
// once with a stand-in that writes where it is told and once with the real
// tool, where installed.
struct RebuildCase {
  std::string name;
  MaintenanceTaskKind kind;
  std::string tool;
  std::string folder;                 // below the home
  std::map<std::string, std::string> files;  // below the folder, before the run
  // Left for the script's shell to expand when it runs: the desktop tool gets its folder as $1,
  // fc-cache by the cache variable. It stays empty for a real tool, which finds its own place to
  // write.
  std::string writesInto;             // the folder the tool writes in, as sh names it
  std::vector<std::string> written;   // what the tool leaves in it
  bool realTool;
};

class RebuildFolderTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RebuildFolderTest, TheToolWritesIntoTheFolderThatWasChecked) {
  const RebuildCase& test = GetParam();
  const std::filesystem::path folder = root / "home" / test.folder;
  // Where the checked folder ends up after the swap, and so where the tool's files must be found.
  const std::filesystem::path moved = root / "moved";
  const std::filesystem::path documents = root.makeFolder("home/Documents");
  root.writeFile("home/Documents/work.txt", "work");
  root.makeFolder("home/" + test.folder);
  for (const auto& [name, contents] : test.files) {
    root.writeFile("home/" + test.folder + "/" + name, contents);
  }
  // Stands in front of either script: it moves the checked folder away and puts a link to
  // Documents in its place. Joined by &&, so a tool does not write anything when one of the two
  // steps has failed.
  const std::string swap = "mv '" + folder.string() + "' '" + moved.string() + "' && ln -s '" + documents.string() +
                           "' '" + folder.string() + "' && ";
  if (test.realTool) {
    const std::optional<std::filesystem::path> real = vorn::VornBinaryLocator::locateOnSearchPath(test.tool);
    if (!real) {
      GTEST_SKIP() << test.tool << " is not installed";
    }
    // exec passes the same arguments and environment on to the real tool, which therefore starts
    // after the swap and works with exactly what the chore handed over.
    tools.write(test.tool, swap + "exec '" + real->string() + "' \"$@\"");
  } else {
    tools.write(test.tool, swap + "echo written > \"" + test.writesInto + "/" + test.written.front() + "\"");
  }
  // Where fontconfig's cache lies by its variable, as the application's own
  // environment says; and for the real fc-cache, a font set of the test's
  // own whose one cache folder is that one.
  const sorvik::testing::ScopedEnvironment cacheHome("XDG_CACHE_HOME", (root / "home/.cache").string());
  root.makeFolder("fonts");
  // The font folder named here stays empty, so the real fc-cache reads none of the machine's fonts
  // and the result does not depend on what is installed.
  const std::filesystem::path fontConfiguration = root.writeFile(
      "fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                    "<fontconfig>\n  <dir>" + (root / "fonts").string() + "</dir>\n"
                    "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n</fontconfig>\n");
  const sorvik::testing::ScopedEnvironment fonts("FONTCONFIG_FILE", fontConfiguration.string());

  const MaintenanceTaskResult result = service().runMaintenanceTask(test.kind);
  EXPECT_TRUE(result.succeeded) << result.summary.english << "\n" << result.detailOutput;
  // Guards the test itself: if the swap had not taken place, the checks below would pass without
  // showing anything.
  EXPECT_TRUE(std::filesystem::is_symlink(folder)) << "the tool did not swap the folder";
  std::vector<std::string> inDocuments;
  for (const auto& entry : std::filesystem::directory_iterator(documents)) {
    inDocuments.push_back(entry.path().filename().string());
  }
  // A write through the link would have added a second name here, and a deletion through it would
  // have taken the one there is.
  EXPECT_EQ(inDocuments, std::vector<std::string>{"work.txt"});
  // An open descriptor follows the folder itself and not its path, so the files have to be in the
  // place it was moved to.
  for (const std::string& name : test.written) {
    EXPECT_TRUE(isPresent(moved / name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rebuilds, RebuildFolderTest,
    ::testing::Values(
        RebuildCase{"FontCache", MaintenanceTaskKind::clearUserFontCache, "fc-cache", ".cache/fontconfig",
                    {{"stale.cache-8", "old"}}, "$XDG_CACHE_HOME/fontconfig", {"CACHEDIR.TAG"}, false},
        RebuildCase{"DesktopDatabase", MaintenanceTaskKind::rebuildLaunchServices, "update-desktop-database",
                    ".local/share/applications",
                    {{"editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n"
                                        "MimeType=text/x-sorvik-test;\n"}},
                    "$1", {"mimeinfo.cache"}, false},
        RebuildCase{"FontCacheByFcCache", MaintenanceTaskKind::clearUserFontCache, "fc-cache", ".cache/fontconfig",
                    {{"stale.cache-8", "old"}}, "", {"CACHEDIR.TAG"}, true},
        RebuildCase{"DesktopDatabaseByItsTool", MaintenanceTaskKind::rebuildLaunchServices, "update-desktop-database",
                    ".local/share/applications",
                    {{"editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n"
                                        "MimeType=text/x-sorvik-test;\n"}},
                    "", {"mimeinfo.cache", "editor.desktop"}, true}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

// The MIME database, built from its "packages" folder: the same with both
// tools of the chore, the desktop database's folder left out.
TEST_F(MaintenanceTaskTest, TheMimeDatabaseIsWrittenIntoTheFolderThatWasChecked) {
  const std::filesystem::path mime = root / "home/.local/share/mime";
  const std::filesystem::path moved = root / "moved";
  const std::filesystem::path documents = root.makeFolder("home/Documents");
  // The "packages" folder is what makes the chore take up the MIME database, and as no
  // applications folder is made, the desktop tool is not needed. The XML has to be a valid
  // package, since the real tool may be the one to read it.
  root.writeFile("home/.local/share/mime/packages/sorvik-test.xml",
                 "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                 "  <mime-type type=\"text/x-sorvik-test\"><comment>Test</comment><glob pattern=\"*.sorvik-test\"/>"
                 "</mime-type>\n</mime-info>\n");
  const std::string swap =
      "mv '" + mime.string() + "' '" + moved.string() + "' && ln -s '" + documents.string() + "' '" + mime.string() + "' && ";
  const std::optional<std::filesystem::path> real = vorn::VornBinaryLocator::locateOnSearchPath("update-mime-database");
  tools.write("update-mime-database",
              swap + (real ? "exec '" + real->string() + "' \"$@\"" : std::string("echo written > \"$1/mime.cache\"")));

  const MaintenanceTaskResult result = service().runMaintenanceTask(MaintenanceTaskKind::rebuildLaunchServices);
  EXPECT_TRUE(result.succeeded) << result.summary.english << "\n" << result.detailOutput;
  // Nothing was put into Documents here, so a single file written through the link would be
  // noticed.
  EXPECT_TRUE(std::filesystem::is_empty(documents));
  EXPECT_TRUE(isPresent(moved / "mime.cache"));
  // The source package went along with the moved folder and is still there after the run.
  EXPECT_TRUE(isPresent(moved / "packages/sorvik-test.xml"));
}

// A cache folder that is a link before the chore starts is not the user's
// font cache: nothing is deleted through it, and fc-cache, which would write
// through it, is not run.
TEST_F(MaintenanceTaskTest, AFontCacheFolderThatIsALinkIsNotRebuiltThrough) {
  tools.write("fc-cache", "exit 0");
  const std::filesystem::path documents = root.makeFolder("home/Documents");
  root.writeFile("home/Documents/work.txt", "work");
  root.makeFolder("home/.cache");
  // The link leads to an existing folder, so simply opening the path would work. The chore has to
  // see that the last part of the path is itself a link.
  std::filesystem::create_symlink(documents, root / "home/.cache/fontconfig");
  const MaintenanceTaskResult result = service().runMaintenanceTask(MaintenanceTaskKind::clearUserFontCache);
  EXPECT_FALSE(result.succeeded);
  const std::string folder = (root / "home/.cache/fontconfig").string();
  // The message names the path in the home and not the folder the link leads to, so the user can
  // find the link.
  EXPECT_EQ(result.summary.english, "User font caches not rebuilt: the cache folder " + folder +
                                        " is a link or no folder; fc-cache was not run, so that it writes nowhere "
                                        "else.");
  EXPECT_EQ(result.summary.turkish, "Kullanıcı yazı tipi önbellekleri yeniden oluşturulmadı: önbellek klasörü " +
                                        folder + " bir bağlantı ya da klasör değil; fc-cache başka bir yere yazmasın "
                                                 "diye çalıştırılmadı.");
  EXPECT_EQ(tools.calls(), "");
  EXPECT_EQ(sorvik::testing::contentsOf(documents / "work.txt"), "work");
}

TEST_F(MaintenanceTaskTest, ResetsTheThumbnailFolderKeepingTheFolderItself) {
  root.writeFile("home/.cache/thumbnails/normal/a.png", std::string(5000, 'a'));
  root.writeFile("home/.cache/thumbnails/large/b.png", "b");
  root.writeFile("home/.cache/thumbnails/fail/gnome-thumbnail-factory/c.png", "c");
  const TemporaryFolder elsewhere;
  elsewhere.writeFile("keep.png", "k");
  // A link among the size folders. It must not be followed, and it is not counted either: the
  // summary says three files, although four entries go from the folder.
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
  // The folder is emptied but stays, together with the check above.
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
  // A linked folder counts here as nothing to delete, so the chore succeeds with 0 files. The font
  // cache chore fails on such a link, because there a tool would write through it afterwards.
  EXPECT_TRUE(result.succeeded);
  EXPECT_EQ(result.detailOutput, "Deleted 0 thumbnail file(s) for good, 0 B.");
  EXPECT_TRUE(isPresent(elsewhere / "normal/keep.png"));
}

// The thumbnail folder is an overlay whose upper layer lies in .ssh, while
// the mount table names that layer by a link since pointed at a look-alike,
// or by where it lay before it was moved there: the layers cannot be
// proved, so the chore deletes nothing and says why.
TEST_F(MaintenanceTaskTest, AThumbnailFolderOnAnOverlayWhoseLayersAreNamedStaleIsLeftAlone) {
  // Goes on only in a mount namespace of its own, so that the overlays mounted below are not seen
  // by the rest of the system.
  if (!sorvik::testing::inPrivateMountNamespace()) {
    return;
  }
  using sorvik::testing::MountedStaleOverlay;
  root.makeFolder("home/.cache/thumbnails");
  // One round for each way in which the mount table can be out of date, each with its own key
  // folder, so that the second does not find what the first has set up.
  for (const auto& [stale, tag] : {std::pair{MountedStaleOverlay::Stale::relinked, std::string("keys-a")},
                                   std::pair{MountedStaleOverlay::Stale::moved, std::string("keys-b")}}) {
    SCOPED_TRACE(tag);
    // Declared inside the loop, so it is destroyed before the next round puts its overlay on the
    // same thumbnail folder.
    const MountedStaleOverlay overlay(stale, root / ("home/.ssh/" + tag), {{"normal/id_rsa", "key"}},
                                      root / "home/.cache/thumbnails");
    ASSERT_TRUE(overlay.mounted()) << overlay.error();
    const MaintenanceTaskResult result = service().runMaintenanceTask(MaintenanceTaskKind::resetQuickLookCache);
    EXPECT_FALSE(result.succeeded);
    EXPECT_NE(result.detailOutput.find("The item lies on an overlay whose layers cannot be located"),
              std::string::npos)
        << result.detailOutput;
    // Read at its place in .ssh and not through the overlay, because a deletion that got through
    // would show there.
    EXPECT_EQ(sorvik::testing::contentsOf(root / ("home/.ssh/" + tag + "/normal/id_rsa")), "key");
  }
}

// The chores that clear a cache folder delete for good: what the ignore
// list names stays (and the summary says what was deleted and what was
// left), and the folder swapped for a link to ~/Documents while the chore
// runs cannot redirect it: it removes through the folder it listed.
struct CacheChoreCase {
  std::string name;
  MaintenanceTaskKind kind;
  std::string folder;  // below the home
  // Compared as a beginning only: it stops at the bracket, after which the freed size follows.
  std::string clearedSummary;  // how the summary begins
  std::string partlySummary;
  std::string calls;  // the tools run when the folder was emptied
};

class CacheChoreTest : public MaintenanceTaskTest, public ::testing::WithParamInterface<CacheChoreCase> {
 protected:
  // fc-cache exists for both chores, so the thumbnail case also shows that it leaves the tool
  // alone.
  void SetUp() override { tools.write("fc-cache", "exit 0"); }
  // Relative to the root, as writeFile takes it; a test puts `root /` in front where it needs the
  // full path.
  std::string cached(const std::string& relative) const { return "home/" + GetParam().folder + "/" + relative; }
  // The chore has to read this same file, so an entry must be stored before it starts. The ASSERT
  // catches a list that could not be saved, which would otherwise look like a chore ignoring it.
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
  // Of three files one is on the list, so two are deleted and counted. The one left in place is
  // enough to make the chore report no full success.
  EXPECT_FALSE(result.succeeded);
  EXPECT_TRUE(result.summary.english.starts_with(GetParam().partlySummary)) << result.summary.english;
  EXPECT_NE(result.detailOutput.find((root / cached("large/b.png")).string() +
                                     ": This item is on the ignore list; it was left in place."),
            std::string::npos)
      << result.detailOutput;
  EXPECT_TRUE(isPresent(root / cached("large/b.png")));
  // The neighbours of the kept file are gone: an entry protects its own path and does not stop the
  // rest of the run.
  EXPECT_FALSE(isPresent(root / cached("normal/a.png")));
  EXPECT_FALSE(isPresent(root / cached("fail/gnome/c.png")));
  EXPECT_EQ(tools.calls(), "");  // nothing is rebuilt over what was kept
}

TEST_P(CacheChoreTest, AFolderSwappedForALinkDuringTheRunCannotRedirectIt) {
  for (const std::string name : {"normal", "large", "fail"}) {
    // Documents gets the same three folder names as the cache, so a removal that went by path
    // after the swap would find matching folders there. The file names differ, which lets the
    // checks tell the two apart.
    root.writeFile(cached(name + "/thumb.png"), "thumb");
    root.writeFile("home/Documents/" + name + "/work.txt", "work");
    // The look-alike folders are on the ignore list as well. These entries must not keep the chore
    // from clearing the folder it had listed, so the full count of three is still expected.
    ignore(root / "home/Documents" / name);
  }
  const sorvik::testing::PathSwappingSystemCalls swapping("normal", root / ("home/" + GetParam().folder),
                                                          root / "home/Documents");
  // The lambda keeps the override to the chore alone; the checks that follow use the ordinary
  // system calls again.
  const MaintenanceTaskResult result = [&] {
    DirectorySystemCalls::Override override(swapping);
    return service().runMaintenanceTask(GetParam().kind);
  }();
  // Without a swap the test would show nothing, so it ends here if none took place.
  ASSERT_TRUE(swapping.swapped());
  for (const std::string name : {"normal", "large", "fail"}) {
    EXPECT_EQ(sorvik::testing::contentsOf(root / "home/Documents" / name / "work.txt"), "work") << name;
  }
  EXPECT_TRUE(result.succeeded) << result.summary.english << "\n" << result.detailOutput;
  EXPECT_TRUE(result.summary.english.starts_with(GetParam().clearedSummary)) << result.summary.english;
  // Looks in the place the folder was moved to: the chore worked on through the folder it had open
  // and emptied that one.
  EXPECT_TRUE(std::filesystem::is_empty(swapping.moved()));
  EXPECT_EQ(tools.calls(), GetParam().calls);
}

// The cache folder reached through a link into another process's view of
// the file system, where it is the credential folder bound: nothing is
// deleted, no tool is run on it, and the chore says it did not succeed.
TEST_P(CacheChoreTest, NothingIsClearedThroughAnotherMountNamespace) {
  // The key lies in a folder called "normal", as a thumbnail would, so a chore that got this far
  // would find something to delete.
  root.writeFile("home/.ssh/ka/normal/id_1", "key");
  // The last part of the cache path, "thumbnails" or "fontconfig". A folder of that name below
  // "spot" is where the other process has the keys bound, so that home/.cache, linked to "spot" in
  // that view, has the keys under the very name the chore looks for.
  const std::string leaf(std::filesystem::path(GetParam().folder).filename());
  root.makeFolder("spot/" + leaf);
  const sorvik::testing::ForeignMountView keys(root / "home/.ssh/ka", root / ("spot/" + leaf));
  ASSERT_TRUE(keys.ready()) << keys.error();
  // Joined as strings on purpose: the second path is absolute, and the / operator of
  // std::filesystem::path would drop everything before it.
  std::filesystem::create_symlink(keys.root().string() + (root / "spot").string(), root / "home/.cache");

  const MaintenanceTaskResult result = service().runMaintenanceTask(GetParam().kind);
  EXPECT_FALSE(result.succeeded) << result.summary.english;
  EXPECT_EQ(sorvik::testing::contentsOf(root / "home/.ssh/ka/normal/id_1"), "key");
  EXPECT_EQ(tools.calls(), "");
}

// Only the font cache chore starts a tool once its folder is empty, hence the single "fc-cache "
// line. For both, the summary counts three files after a full run and two when one of the three is
// on the ignore list.
INSTANTIATE_TEST_SUITE_P(
    Chores, CacheChoreTest,
    ::testing::Values(CacheChoreCase{"Thumbnails", MaintenanceTaskKind::resetQuickLookCache, ".cache/thumbnails",
                                     "File manager thumbnail cache reset: 3 file(s) deleted for good (",
                                     "File manager thumbnail cache partly reset: 2 file(s) deleted for good", ""},
                      CacheChoreCase{"FontCache", MaintenanceTaskKind::clearUserFontCache, ".cache/fontconfig",
                                     "User font caches erased and rebuilt: 3 file(s) deleted for good (",
                                     "User font caches not rebuilt: 2 file(s) deleted for good", "fc-cache \n"}),
    [](const ::testing::TestParamInfo<CacheChoreCase>& info) { return info.param.name; });

// Keeps the freed total in step with the items at 1000 bytes each, so three removed items read as
// "3.0 KB". The failures are numbered from "busy 0", which lets a test see both which reason comes
// first and in what order they are listed.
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
  // Stores the outcome in the fixture and builds a new service each time, since a service keeps
  // the outcome it was made with.
  const auto run = [&](CleanupOutcome outcome) {
    trash = std::move(outcome);
    return service().runMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
  };
  const MaintenanceTaskResult empty = run(trashOutcome(0, 0));
  EXPECT_TRUE(empty.succeeded);
  EXPECT_EQ(empty.summary.english, "Trash is already empty.");

  // Items left behind make it no success, however many went.
  const MaintenanceTaskResult partly = run(trashOutcome(3, 1));
  EXPECT_FALSE(partly.succeeded);
  EXPECT_EQ(partly.summary.english,
            "Emptied 3 item(s) from Trash — freed 3.0 KB. 1 item(s) could not be removed; first reason: busy 0");
  EXPECT_EQ(partly.detailOutput, "busy 0");

  const MaintenanceTaskResult failed = run(trashOutcome(0, 2));
  EXPECT_FALSE(failed.succeeded);
  // The summary gives the first reason only, while the detail lists them all, one to a line and in
  // their order.
  EXPECT_EQ(failed.detailOutput, "busy 0\nbusy 1");

  // A Trash that could not be read is not an empty one: the chore is no
  // success and says where and why.
  CleanupOutcome closed = trashOutcome(0, 0);
  // Nothing was removed and nothing failed, just as in the empty case above. The unreadable place
  // alone has to turn the result into a failure.
  closed.unreadablePlaces.push_back({"/h/.local/share/Trash/files", "Permission denied"});
  const MaintenanceTaskResult unread = run(closed);
  EXPECT_FALSE(unread.succeeded);
  EXPECT_EQ(unread.summary.english,
            "Could not empty the Trash: /h/.local/share/Trash/files cannot be read (Permission denied).");
  EXPECT_EQ(unread.detailOutput, "/h/.local/share/Trash/files: Permission denied");
}

// Stands for the memory application: it gives the answer it was made with and notes the time limit
// of each request, so a test can see whether and how it was asked.
class FakeSibling final : public MemoryOffloadSibling {
 public:
  FakeSibling(bool present, MemoryOffloadOutcome outcome) : present_(present), outcome_(std::move(outcome)) {}
  bool isPresent() const override { return present_; }
  MemoryOffloadOutcome requestSmartOffload(std::chrono::seconds timeout) const override {
    requests.push_back(timeout);
    return outcome_;
  }
  // Mutable because the request method is const, and public so that a test can read it after the
  // chore has run.
  mutable std::vector<std::chrono::seconds> requests;

 private:
  bool present_;
  MemoryOffloadOutcome outcome_;
};

TEST_F(MaintenanceTaskTest, WithoutTheMemoryApplicationTheFreshFiguresAreReported) {
  samples = std::make_shared<Samples>();
  // Its prepared answer is a success on purpose: if the chore asked although the application is
  // not present, that would show in the summary and in the noted requests. The test keeps its own
  // pointer, as the fixture's field has only the base type.
  auto absent = std::make_shared<FakeSibling>(false, MemoryOffloadOutcome{true, "", ""});
  sibling = absent;
  const MaintenanceTaskResult first = service().runMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  EXPECT_TRUE(first.succeeded);
  EXPECT_EQ(first.summary.english, "Memory telemetry refreshed — 1.00 GB available, pressure: Elevated.");
  const MaintenanceTaskResult second = service().runMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  // The second run draws the sampler's second figure, 2 GB, which shows that the figures are read
  // anew for each run. Turkish writes the decimal with a comma.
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
  // Exactly one request, with the 45 s that the chore itself sets. The "45 s" in the failed case's
  // text is part of the prepared answer and has no bearing on this.
  EXPECT_EQ(present->requests, std::vector<std::chrono::seconds>{45s});
}

// A summary from the application is used as it stands. Without one the chore words its own from a
// new sample: the first, 1 GB, was taken before the request, so the text says 2.00 GB. The detail
// is what the application returned, after a success and after a failure.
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
  // The count and both ends are fixed here, so a kind that is added or moved to an end has to be
  // entered in this test as well.
  ASSERT_EQ(allMaintenanceTaskKinds().size(), 9u);
  EXPECT_EQ(allMaintenanceTaskKinds().front(), MaintenanceTaskKind::flushDNSCache);
  EXPECT_EQ(allMaintenanceTaskKinds().back(), MaintenanceTaskKind::optimizeRAM);
  for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
    // Turning a kind into its raw value and back must give the same kind, so no two of them can
    // share a raw value.
    EXPECT_EQ(maintenanceTaskKindFromRawValue(rawValue(kind)), kind);
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
      // The names of some kinds still speak of the other system's features; the texts shown to the
      // user must not, in either language.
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
  // The comparison is exact: a capital O is enough for no match, and the answer is then empty and
  // not some default kind.
  EXPECT_EQ(maintenanceTaskKindFromRawValue("OptimizeRAM"), std::nullopt);
  EXPECT_EQ(title(MaintenanceTaskKind::emptyUserTrash, VornLanguage::tr), "Çöp Sepetini Boşalt");
}

}  // namespace
}  // namespace sorvik
