/*
 * Full care scans run here against five fake engines, and the tests control when each one ends. A
 * test starts the run on another thread, waits until a given number of callbacks has been
 * recorded, then opens the next gate, which makes the order of completion repeatable. On that
 * basis they check progress steps, which failure is passed on, cancellation and the measured
 * duration. The remaining tests build finished reports by hand and check their totals: what a safe
 * clean takes, what could be reclaimed, and which apps count as unused.
 */
#include "SorvikCore/SmartCare/SmartCareEngine.h"

#include "SorvikCore/SmartCare/SmartCareFixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using namespace sorvik::testing;
using vorn::VornLanguage;

// What the callbacks saw, in the order they saw it, from whichever thread.
class Recorder {
 public:
  // The lock is released before the notification, so a woken waiter does not run straight into a
  // mutex that is still held.
  void add(std::string event) {
    {
      const std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  // Blocks until `count` events have arrived.
  void waitFor(size_t count) {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping, so events that arrived earlier count too. There is
    // no time limit: waiting for more events than a run sends blocks the test for good.
    changed_.wait(lock, [&] { return events_.size() >= count; });
  }
  // Returns a copy taken under the lock, so the caller can look through it while engines may still
  // be adding.
  std::vector<std::string> events() {
    const std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// A gate an engine waits at until the test opens it, or until the run's
// token is cancelled (then the engine ends as cancelled engines do).
class Gate {
 public:
  // A gate stays open once opened, so it can be opened before the run starts, and several runs can
  // pass through it.
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Being open is checked before the token, so an engine at an open gate gets through even when
  // its run has been cancelled.
  void pass(const vorn::CancellationToken& token) {
    std::unique_lock lock(mutex_);
    while (!open_) {
      if (token.isCancelled()) {
        throw vorn::CancellationError{};
      }
      // Cancelling a token does not signal this condition variable. The short timeout is what
      // makes the loop look at the token again; with a plain wait a cancelled engine would stay
      // here until its gate opened.
      changed_.wait_for(lock, 5ms);
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// These names appear in the recorded events and in the text of the thrown errors, so the
// expectations below depend on the exact spelling.
std::string pillarName(SmartCarePillar pillar) {
  switch (pillar) {
    case SmartCarePillar::protection: return "protection";
    case SmartCarePillar::performance: return "performance";
    case SmartCarePillar::applications: return "applications";
    case SmartCarePillar::systemJunk: return "systemJunk";
    case SmartCarePillar::devArtifacts: return "devArtifacts";
  }
  return "?";
}

// Five fake engines, each held at its own gate; the performance audit never
// looks at a token (it cannot be cancelled), the others end when theirs is.
struct FakeEngines {
  Gate protection, performance, applications, systemJunk, devArtifacts;
  // Read by the engine threads without a lock, so a test fills it before it starts the run.
  std::set<SmartCarePillar> failing;
  // Guards what the engines note about their arguments, because several of them write at the same
  // time.
  std::mutex seenLock;
  std::vector<std::string> devRoots;
  DevArtifactCacheSelection devCaches;
  std::vector<std::set<std::string>> runningSeen;
  int runningTaken = 0;
  // Half full, which costs no storage points, so only the reclaimable bytes show in the health
  // score.
  std::vector<VolumeTelemetry> volumes{volume(50)};

  void openAll() {
    for (Gate* gate : {&protection, &performance, &applications, &systemJunk, &devArtifacts}) {
      gate->open();
    }
  }

  // Called after the gate, so a failure happens at the moment the test chooses and not at launch.
  void fail(SmartCarePillar pillar) {
    if (failing.contains(pillar)) {
      throw std::runtime_error(pillarName(pillar) + " failed");
    }
  }

  void sawRunning(const std::set<std::string>& running) {
    const std::lock_guard lock(seenLock);
    runningSeen.push_back(running);
  }

  // The functions hold a pointer to this object, so it has to outlive any engine built from them
  // and must not be moved meanwhile.
  SmartCareEngines engines() {
    SmartCareEngines engines;
    engines.runningBundleIDs = [this] {
      ++runningTaken;
      return std::set<std::string>{"org.example.editor"};
    };
    engines.protection = [this](VornLanguage, const std::set<std::string>& running, const vorn::CancellationToken& token) {
      sawRunning(running);
      protection.pass(token);
      fail(SmartCarePillar::protection);
      // A security score of 80 gives 30 × 0.8 = 24 points in the health result.
      return protectionReport(80);
    };
    engines.performance = [this] {
      // A default token is not cancelled by anyone, so this engine leaves its gate only when the
      // test opens it.
      performance.pass({});
      return performanceReport();
    };
    engines.applications = [this](const std::set<std::string>& running, const vorn::CancellationToken& token) {
      sawRunning(running);
      applications.pass(token);
      fail(SmartCarePillar::applications);
      // One orphan of 1 GiB stays below the limits on number and size, so app hygiene keeps its 15
      // points.
      return SmartCareApplications{{}, {orphan(GiB)}};
    };
    engines.systemJunk = [this](const std::set<std::string>& running, const vorn::CancellationToken& token) {
      sawRunning(running);
      systemJunk.pass(token);
      fail(SmartCarePillar::systemJunk);
      // This 1 GiB and the 1 GiB from the artefact engine together reach exactly 2 GiB, which
      // costs 3 storage points. Changing either size would change the health values expected
      // below.
      return junkReport({junkItem(SystemJunkCategory::userCaches, GiB, JunkSafetyLevel::safe)});
    };
    engines.devArtifacts = [this](const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                                  const vorn::CancellationToken& token) {
      {
        const std::lock_guard lock(seenLock);
        devRoots = roots;
        devCaches = caches;
      }
      devArtifacts.pass(token);
      fail(SmartCarePillar::devArtifacts);
      return DevArtifactScanResult{{devItem(GiB)}, {}};
    };
    engines.currentVolumes = [this] { return volumes; };
    return engines;
  }
};

class SmartCareRunTest : public ::testing::Test {
 protected:
  // Starts a run on a thread of its own, recording every callback.
  std::future<SmartCareReport> start(std::optional<std::string> workspace = std::nullopt,
                                     const vorn::CancellationToken& cancellation = {}) {
    // Built on the test's thread before the new one starts, so the thread finds a finished engine.
    engine.emplace("/home/u", fakes.engines());
    // The launch policy matters: a deferred task would not begin until get() was called, and the
    // tests would wait for events that cannot come. Workspace and token are captured by value, as
    // the thread may outlast the arguments. The destructor of the returned future waits for the
    // thread, so a test has to open or cancel whatever the run still needs.
    return std::async(std::launch::async, [this, workspace, cancellation] {
      // Two flags on and two off, so neither a selection with everything on nor one with
      // everything off would satisfy the checks on what the engine received.
      return engine->runFullScan(
          workspace, DevArtifactCacheSelection{false, true, false, true}, VornLanguage::en,
          [this](int64_t completed, int64_t total, const std::string& label) {
            // One string holds the counts and the label, which lets a single comparison cover
            // numbers, wording and order.
            recorder.add(std::to_string(completed) + "/" + std::to_string(total) + " " + label);
          },
          [this](const SmartCarePillarUpdate& update) { recorder.add("update " + pillarName(update.pillar())); },
          cancellation);
    });
  }

  // Declared before the engine and so destroyed after it, because the engine's functions point
  // into this object.
  FakeEngines fakes;
  Recorder recorder;
  // Optional because each test builds its own engine from the fakes after setting them up.
  std::optional<SmartCareEngine> engine;
};

// The engines are let go in an order unlike that of the pillars. Each one that ends brings two
// events, its update and then its step, so the awaited count goes 1, 3, 5, 7, 9. Without these
// waits two engines could end close together and swap their events.
TEST_F(SmartCareRunTest, ReportsEachEngineAsItEndsInTheOrderTheyEnd) {
  auto run = start("/home/u/projects");
  recorder.waitFor(1);
  fakes.devArtifacts.open();
  recorder.waitFor(3);
  fakes.systemJunk.open();
  recorder.waitFor(5);
  fakes.performance.open();
  recorder.waitFor(7);
  fakes.applications.open();
  recorder.waitFor(9);
  fakes.protection.open();
  const SmartCareReport report = run.get();

  EXPECT_EQ(recorder.events(), (std::vector<std::string>{
                                   "0/5 Launching 5 parallel care engines…",
                                   "update devArtifacts",
                                   "1/5 VadUdara & Package Caches indexed",
                                   "update systemJunk",
                                   "2/5 System, Browser & AI Caches scanned",
                                   "update performance",
                                   "3/5 RAM, Startup Items & Snapshots measured",
                                   "update applications",
                                   "4/5 Applications & Ghost Leftovers cataloged",
                                   "update protection",
                                   "5/5 Security & Privacy audited",
                               }));
  // The running set is taken once and handed to the three engines that use it.
  EXPECT_EQ(fakes.runningTaken, 1);
  // Three entries with the same content: protection, applications and system junk each received
  // the set.
  EXPECT_EQ(fakes.runningSeen, std::vector<std::set<std::string>>(3, {"org.example.editor"}));
  EXPECT_EQ(fakes.devRoots, std::vector<std::string>{"/home/u/projects"});
  // The tool caches the caller chose, as the developer sweep takes them.
  EXPECT_FALSE(fakes.devCaches.includeXcodeDerivedData || fakes.devCaches.includeXcodeDeepCaches);
  EXPECT_TRUE(fakes.devCaches.includeHomebrewCache && fakes.devCaches.includePackageManagerCaches);

  EXPECT_EQ(report.protection.securityScore, 80);
  EXPECT_EQ(report.devArtifactsBytes(), GiB);
  EXPECT_EQ(report.orphanedLeftoversBytes(), GiB);
  // Has to hold before the next line dereferences the volume.
  ASSERT_TRUE(report.primaryVolume);
  EXPECT_EQ(report.primaryVolume->id, "/");
  // Storage 35 − 3 (2 GiB reclaimable), security 24, performance 20, hygiene 15.
  EXPECT_EQ(report.health, SmartCareHealthBreakdown(32, 24, 20, 15));
  EXPECT_GE(report.durationSeconds, 0.01);
}

// The system junk engine fails first, but the run must not end until the engines before it in
// pillar order are done, since one of them could still fail and take precedence.
TEST_F(SmartCareRunTest, AFailureIsPassedOnInPillarOrderOnceTheEarlierEnginesEnded) {
  fakes.failing = {SmartCarePillar::systemJunk};
  auto run = start();
  recorder.waitFor(1);
  fakes.systemJunk.open();  // fails while protection still runs
  fakes.performance.open();
  recorder.waitFor(3);
  // Opened after the junk engine has been released to fail, and still it delivers its result: a
  // failure does not stop the engines that come earlier in pillar order.
  fakes.applications.open();
  recorder.waitFor(5);
  // Waits a short while to show that the run is still pending. Protection is the only earlier
  // engine whose gate is still shut.
  EXPECT_EQ(run.wait_for(50ms), std::future_status::timeout);  // still waiting for protection
  fakes.protection.open();
  try {
    run.get();
    ADD_FAILURE() << "the run succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "systemJunk failed");
  }
  // The developer-artefact engine was cancelled, not waited for at its gate;
  // the failed one sent nothing.
  const std::vector<std::string> events = recorder.events();
  // The launch event plus two for each of the three engines that succeeded. The gate of the
  // artefact engine was not opened, so the run could end only because its token was cancelled.
  EXPECT_EQ(events.size(), 7u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "update systemJunk"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "update devArtifacts"), 0);
  // The step counts results, not finished engines: the failed one does not move the number, so
  // protection is the third.
  EXPECT_EQ(events.back(), "3/5 Security & Privacy audited");
}

TEST_F(SmartCareRunTest, TheFirstFailureInPillarOrderWinsOverAnEarlierOne) {
  fakes.failing = {SmartCarePillar::applications, SmartCarePillar::devArtifacts};
  // Opened before the start, so these two run straight through, one failing and the other
  // succeeding, while applications is held back.
  fakes.devArtifacts.open();
  fakes.systemJunk.open();
  auto run = start();
  // The failure of the artefact engine leaves no event to wait for, so the wait relies on system
  // junk alone.
  recorder.waitFor(3);  // launch, junk's update and step
  fakes.openAll();
  EXPECT_THROW(
      {
        try {
          // The inner block checks which failure arrived and throws it again. Without that the
          // outer check would see no exception and fail.
          run.get();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "applications failed");
          throw;
        }
      },
      std::runtime_error);
}

// Four gates stay shut to the end, so the run can finish only if cancelling the caller's token
// reaches the engines waiting there.
TEST_F(SmartCareRunTest, CancellingTheCallerReachesEveryEngineStillRunning) {
  vorn::CancellationSource caller;
  auto run = start(std::nullopt, caller.token());
  recorder.waitFor(1);
  fakes.performance.open();
  recorder.waitFor(3);
  caller.cancel();
  // The events are the launch and the two from the performance engine. Cancelled engines send
  // neither an update nor a step.
  EXPECT_THROW(run.get(), vorn::CancellationError);
  // Only the audit, which cannot be cancelled, ended with a result.
  EXPECT_EQ(recorder.events().size(), 3u);
}

TEST_F(SmartCareRunTest, WithoutAWorkspaceFolderOnlyTheToolCachesAreLookedAt) {
  // This run is called directly on the test's thread, so the gates must be open beforehand; nobody
  // could open them during the call.
  fakes.openAll();
  fakes.volumes.clear();
  engine.emplace("/home/u", fakes.engines());
  const SmartCareReport report = engine->runFullScan(std::nullopt, DevArtifactCacheSelection::all(), VornLanguage::tr);  // no callbacks
  EXPECT_TRUE(fakes.devRoots.empty());
  EXPECT_EQ(report.primaryVolume, std::nullopt);
  // With no volume there is nothing to deduct for fullness, but the 2 GiB to reclaim still cost 3
  // points.
  EXPECT_EQ(report.health.storageScore, 35 - 3);
}

TEST_F(SmartCareRunTest, TheLabelsAreInTheRunsLanguage) {
  fakes.openAll();
  engine.emplace("/home/u", fakes.engines());
  std::vector<std::string> labels;
  std::mutex lock;
  engine->runFullScan(std::nullopt, DevArtifactCacheSelection::all(), VornLanguage::tr, [&](int64_t, int64_t, const std::string& label) {
    // The callback may arrive on different threads, so the vector needs a lock of its own.
    const std::lock_guard guard(lock);
    labels.push_back(label);
  });
  // One label for the launch and one for each of the five engines. Only the launch label has a
  // fixed place; with the gates open the others come in whatever order the engines end, hence the
  // search.
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels.front(), "5 paralel bakım motoru başlatılıyor…");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "RAM, Başlangıç Öğeleri ve Anlık Görüntüler ölçüldü"),
            labels.end());
}

TEST_F(SmartCareRunTest, DurationIsTheMonotonicIntervalAndNeverBelowOneHundredth) {
  fakes.openAll();
  SmartCareEngines engines = fakes.engines();
  // A clock that stands still measures an interval of zero, which the report raises to 0.01
  // seconds.
  engines.clock = [] { return std::chrono::steady_clock::time_point(); };
  EXPECT_EQ(SmartCareEngine("/home/u", engines).runFullScan(std::nullopt, DevArtifactCacheSelection::all(), VornLanguage::en).durationSeconds, 0.01);
  auto ticks = std::make_shared<int>(0);
  // Each reading moves the clock on by 2.5 seconds, so the expected 2.5 holds only if a run reads
  // it exactly twice, at the start and at the end; one more reading in between would make it 5.
  // The counter sits behind a shared pointer so that copies of the function keep counting
  // together.
  engines.clock = [ticks] { return std::chrono::steady_clock::time_point(2500ms * (*ticks)++); };
  EXPECT_EQ(SmartCareEngine("/home/u", engines).runFullScan(std::nullopt, DevArtifactCacheSelection::all(), VornLanguage::en).durationSeconds, 2.5);
}

// A finished report with fixed parts around the given junk: one artefact of 500 bytes and one
// orphan of 70. The totals below include the 500, and the odd 70 would show up at once if orphans
// were added by mistake. The health values are fixed and not computed from the junk.
SmartCareReport reportWith(std::vector<SystemJunkItem> junk, std::vector<InstalledAppInfo> apps = {}) {
  return SmartCareReport{SmartCareHealthBreakdown(35, 30, 20, 15),
                         junkReport(std::move(junk)),
                         {devItem(500)},
                         protectionReport(),
                         performanceReport(),
                         std::move(apps),
                         {orphan(70)},
                         std::nullopt,
                         someDate(),
                         0.01};
}

// Powers of two times 100 make it possible to tell from a wrong sum which row was taken or left
// out. The trash is safe but is not part of the safe clean, and the model cache is left out
// because it is only marked for review.
TEST(SmartCareReportTest, SafeCleanTakesEachSafePathOnceAndLeavesTheTrash) {
  const SmartCareReport report = reportWith({
      junkItem(SystemJunkCategory::userCaches, 100, JunkSafetyLevel::safe, "/a"),
      junkItem(SystemJunkCategory::browserCaches, 200, JunkSafetyLevel::safe, "/a"),
      junkItem(SystemJunkCategory::trashBins, 400, JunkSafetyLevel::safe, "/trash"),
      junkItem(SystemJunkCategory::aiAndMLCaches, 800, JunkSafetyLevel::review, "/models"),
      junkItem(SystemJunkCategory::cloudLocalCaches, 1600, JunkSafetyLevel::safe, "/cloud"),
  });
  EXPECT_EQ(report.safeAutoCleanURLs(), (std::vector<std::string>{"/a", "/cloud"}));
  // The byte count adds up rows, so both entries for "/a" are in it, 1900 altogether, although the
  // list of paths names "/a" once.
  EXPECT_EQ(report.safeAutoCleanBytes(), 100 + 200 + 1600);
  // Every junk item, the cloud copy too, and the artefacts; the orphans are
  // not in it. Removing one place frees its blocks once, however many rows
  // name it: the first row's.
  EXPECT_EQ(report.totalReclaimablePotentialBytes(), 100 + 400 + 800 + 1600 + 500);
}

// A synchronised file's local copy is evicted, never moved to the Trash: the
// safe clean leaves it as the junk list's preselection does.
TEST(SmartCareReportTest, SafeCleanLeavesWhatIsEvictedRatherThanDeleted) {
  // The same kind of row that the test above expects in the clean. The flag set on the next line
  // is the only thing that keeps it out here.
  SystemJunkItem evictable = junkItem(SystemJunkCategory::cloudLocalCaches, 1600, JunkSafetyLevel::safe, "/cloud");
  evictable.isEvictableCloudItem = true;
  const SmartCareReport report =
      reportWith({junkItem(SystemJunkCategory::userCaches, 100, JunkSafetyLevel::safe, "/a"), evictable});
  EXPECT_EQ(report.safeAutoCleanURLs(), (std::vector<std::string>{"/a"}));
  EXPECT_EQ(report.safeAutoCleanBytes(), 100);
}

// The reclaimable total of the junk and the developer artefacts: a place
// both found, or one lying inside an item of the other, counts once (the
// outer item's size holds the inner one, and of two items at one place the
// junk item counts). The orphaned leftovers are not in it, wherever they lie.
TEST(SmartCareReportTest, APlaceFoundByTwoPillarsCountsOnce) {
  // One arrangement of paths over the three lists and the total expected from it. The label goes
  // into the failure message, since the cases share one loop.
  struct Case {
    const char* label;
    std::vector<SystemJunkItem> junk;
    std::vector<DevArtifactItem> artefacts;
    std::vector<OrphanedLeftoverItem> leftovers;
    int64_t expected;
  };
  const auto leftover = [](const std::string& path, int64_t bytes) {
    return OrphanedLeftoverItem("gone", AppLeftoverCategory::caches, path, bytes, std::nullopt);
  };
  // The first two cases nest in opposite directions: 400 bytes of junk inside an artefact of 500
  // give 500, and an artefact of 200 inside junk of 1000 gives 1000. The last case needs a
  // comparison by whole path components: "/h/.cache/app2" begins with the text "/h/.cache/app" but
  // does not lie inside it, so 10 + 20 = 30.
  const Case cases[] = {
      {"a model hub inside a tool cache",
       {junkItem(SystemJunkCategory::aiAndMLCaches, 400, JunkSafetyLevel::review, "/h/.cache/huggingface/hub")},
       {devItem(500, "/h/.cache/huggingface")},
       {},
       500},
      {"an artefact inside a cache",
       {junkItem(SystemJunkCategory::userCaches, 1000, JunkSafetyLevel::safe, "/h/.cache/app")},
       {devItem(200, "/h/.cache/app/build/node_modules")},
       {},
       1000},
      {"one place as junk and as an artefact",
       {junkItem(SystemJunkCategory::userCaches, 60, JunkSafetyLevel::safe, "/h/.cache/pip")},
       {devItem(60, "/h/.cache/pip")},
       {},
       60},
      {"a Flatpak cache inside the leftovers of its application",
       {junkItem(SystemJunkCategory::userCaches, 100, JunkSafetyLevel::safe, "/h/.var/app/org.gone.App/cache")},
       {},
       {leftover("/h/.var/app/org.gone.App", 300)},
       100},
      {"one cache as junk and as a leftover",
       {junkItem(SystemJunkCategory::userCaches, 50, JunkSafetyLevel::safe, "/h/.cache/gone-app")},
       {},
       {leftover("/h/.cache/gone-app", 50)},
       50},
      {"neighbours whose names share a beginning",
       {junkItem(SystemJunkCategory::userCaches, 10, JunkSafetyLevel::safe, "/h/.cache/app")},
       {devItem(20, "/h/.cache/app2")},
       {leftover("/h/.cache/app-old", 40)},
       30},
  };
  for (const Case& test : cases) {
    SmartCareReport report = reportWith(test.junk);
    // Replaces the artefact and the orphan that the helper puts into each report; its 500 bytes
    // would otherwise be added to the totals.
    report.devArtifacts = test.artefacts;
    report.orphanedLeftovers = test.leftovers;
    EXPECT_EQ(report.totalReclaimablePotentialBytes(), test.expected) << test.label;
  }
}

// An empty last-used date stands for an app whose use is unknown.
InstalledAppInfo app(const std::string& name, std::optional<vorn::Date> lastUsed) {
  return InstalledAppInfo("/opt/" + name, name, "org.example." + name, "1.0", AppBinaryArchitecture::unknown, 0, 10,
                          lastUsed, false, false);
}

TEST(SmartCareReportTest, UnusedAppsAreThoseNinetyOrMoreDaysWithoutUse) {
  // Taken once and used both for the dates and for the count, so "old" is exactly 90 days back.
  // Reading the clock a second time would push it slightly past the limit, and the boundary itself
  // would go untested.
  const vorn::Date now = std::chrono::system_clock::now();
  const auto daysAgo = [now](int days) { return now - std::chrono::hours(24 * days); };
  const SmartCareReport report =
      reportWith({}, {app("recent", daysAgo(89)), app("old", daysAgo(90)), app("older", daysAgo(400)),
                      app("unknown", std::nullopt)});
  // Counts "old" at exactly 90 days and "older" at 400. An app 89 days back is not counted, and
  // neither is one without a date: unknown use is not taken for no use.
  EXPECT_EQ(report.unusedAppsCount(now), 2);
}

}  // namespace
}  // namespace sorvik
