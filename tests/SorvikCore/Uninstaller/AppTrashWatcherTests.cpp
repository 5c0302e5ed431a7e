#include "SorvikCore/Uninstaller/AppTrashWatcher.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "AppFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using namespace std::chrono_literals;

// Alerts as the workspace would receive them: from any thread.
class AlertLog {
 public:
  AppTrashWatcher::AlertCallback callback() {
    return [this](const TrashedAppLeftoverAlert& alert) {
      const std::lock_guard lock(mutex_);
      alerts_.push_back(alert);
      changed_.notify_all();
    };
  }
  // Waits until `count` alerts have come (no assertion on how long).
  bool waitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return alerts_.size() >= count; });
  }
  std::vector<std::string> ids() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const TrashedAppLeftoverAlert& alert : alerts_) {
      ids.push_back(alert.id);
    }
    return ids;
  }
  std::vector<TrashedAppLeftoverAlert> alerts() const {
    const std::lock_guard lock(mutex_);
    return alerts_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TrashedAppLeftoverAlert> alerts_;
};

// A home whose XDG folders and Trash lie in a temporary folder, with
// applications ready to be moved into the Trash.
class TrashHome {
 public:
  TrashHome()
      : homeVariable_("HOME", home()),
        dataVariable_("XDG_DATA_HOME", home() + "/.local/share"),
        configVariable_("XDG_CONFIG_HOME", home() + "/.config"),
        cacheVariable_("XDG_CACHE_HOME", home() + "/.cache") {
    // Made here, but not kept: a Trash found holds its folders open, and a
    // folder held open is not gone for a watch when it is removed.
    std::error_code error;
    EXPECT_TRUE(FreedesktopTrash::homeTrash(trashRoot(), error).has_value()) << error.message();
  }

  std::string home() const { return (folder_ / "home").string(); }
  std::string trashRoot() const { return home() + "/.local/share/Trash"; }
  std::string trashFiles() const { return trashRoot() + "/files"; }
  const TemporaryFolder& folder() const { return folder_; }

  // A bundle in ~/Apps with a leftover in ~/.config named after its identifier.
  void bundle(const std::string& name, const std::string& identifier, bool leftover = true) const {
    writeBundle(folder_, "home/Apps/" + name, {{"CFBundleIdentifier", identifier}});
    if (leftover) {
      folder_.writeFile("home/.config/" + identifier + "/settings", "x");
    }
  }

  // The Trash is found for each move, as a run finds it: a Trash found is
  // used through the folders it had then.
  void moveToTrash(const std::string& name) const {
    std::error_code error;
    const std::optional<TrashFolder> trash = FreedesktopTrash::homeTrash(trashRoot(), error);
    ASSERT_TRUE(trash.has_value()) << error.message();
    const vorn::UniqueDescriptor apps(::open((home() + "/Apps").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto moved = FreedesktopTrash::moveIntoTrash(apps.get(), name, home() + "/Apps/" + name, *trash,
                                                       std::chrono::system_clock::now());
    ASSERT_TRUE(moved.trashedPath.has_value()) << moved.error.message();
    ASSERT_EQ(*moved.trashedPath, trashFiles() + "/" + name);
  }

  void restore(const std::string& name) const {
    ASSERT_EQ(::rename((trashFiles() + "/" + name).c_str(), (home() + "/Apps/" + name).c_str()), 0);
    std::filesystem::remove(trashRoot() + "/info/" + name + ".trashinfo");
  }

  std::unique_ptr<AppTrashWatcher> watcher(std::vector<std::chrono::milliseconds>* pauses = nullptr) const {
    return watcher([pauses](std::chrono::milliseconds pause) {
      if (pauses != nullptr) {
        pauses->push_back(pause);
      }
    });
  }
  std::unique_ptr<AppTrashWatcher> watcher(AppTrashWatcher::Sleep pause) const {
    return std::make_unique<AppTrashWatcher>(trashFiles(), AppLeftoverScanner::forThisSystem(home()),
                                             std::move(pause));
  }

 private:
  TemporaryFolder folder_;
  ScopedEnvironment homeVariable_;
  ScopedEnvironment dataVariable_;
  ScopedEnvironment configVariable_;
  ScopedEnvironment cacheVariable_;
};

// The live inotify calls, counting opens and closes.
class CountingWatch : public FolderEventWatch {
 public:
  int openWatch(const std::string& folder) const override {
    const int descriptor = refuse ? -1 : FolderEventWatch::openWatch(folder);
    if (descriptor >= 0) {
      const std::lock_guard lock(mutex_);
      opened.push_back(descriptor);
    }
    return descriptor;
  }
  int closeDescriptor(int descriptor) const override {
    {
      const std::lock_guard lock(mutex_);
      closed.push_back(descriptor);
    }
    return FolderEventWatch::closeDescriptor(descriptor);
  }

  bool refuse = false;
  mutable std::vector<int> opened;
  mutable std::vector<int> closed;

 private:
  mutable std::mutex mutex_;
};

// The live inotify calls, refusing to watch the Trash's folder of items
// once `refuseFolder` is set (as when the system's watch limit is reached).
class RefusingFolderWatch : public FolderEventWatch {
 public:
  explicit RefusingFolderWatch(std::string folder) : folder_(std::move(folder)) {}
  int addWatch(int descriptor, const std::string& folder) const override {
    if (refuseFolder && folder == folder_) {
      errno = ENOSPC;
      return -1;
    }
    return FolderEventWatch::addWatch(descriptor, folder);
  }

  std::atomic<bool> refuseFolder{false};

 private:
  std::string folder_;
};

// The live inotify calls, holding the first change back until opened.
class GatedWatch : public FolderEventWatch {
 public:
  bool drainEvents(int descriptor) const override {
    gate.wait();
    return FolderEventWatch::drainEvents(descriptor);
  }

  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
};

// The pause of a burst, held until the test lets it go: the test knows that
// the burst has begun, and whatever it does meanwhile happens in the pause.
class HeldPause {
 public:
  AppTrashWatcher::Sleep sleep() {
    return [this](std::chrono::milliseconds) {
      entered_.set_value();
      released_.wait();
    };
  }
  void awaitBurst() { entered_.get_future().wait(); }
  void release() { release_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

TEST(AppTrashWatcherTest, StartStopAndTheDescriptorClosedOnce) {
  TrashHome fixture;
  CountingWatch calls;
  const FolderEventWatch::Override installed(calls);
  {
    const auto watcher = fixture.watcher();
    EXPECT_FALSE(watcher->isWatching());
    watcher->start([](const TrashedAppLeftoverAlert&) {});
    EXPECT_TRUE(watcher->isWatching());
    watcher->start([](const TrashedAppLeftoverAlert&) {});  // restarts
    EXPECT_TRUE(watcher->isWatching());
    watcher->stop();
    EXPECT_FALSE(watcher->isWatching());
    ASSERT_EQ(calls.opened.size(), 2u);
    EXPECT_EQ(calls.closed, calls.opened);
    watcher->stop();
  }
  EXPECT_EQ(calls.closed, calls.opened);  // the end of life closed nothing twice

  {
    const auto watcher = fixture.watcher();
    watcher->start([](const TrashedAppLeftoverAlert&) {});
    EXPECT_TRUE(watcher->isWatching());
  }
  ASSERT_EQ(calls.opened.size(), 3u);
  EXPECT_EQ(calls.closed, calls.opened);  // closed by the end of life

  calls.refuse = true;
  const auto watcher = fixture.watcher();
  watcher->start([](const TrashedAppLeftoverAlert&) {});
  EXPECT_FALSE(watcher->isWatching());
  watcher->stop();
  EXPECT_EQ(calls.closed.size(), 3u);
}

// The live inotify calls, the queue held inside its first open of a watch
// until the test lets it go; counting opens and closes.
class HeldOpenWatch : public CountingWatch {
 public:
  int openWatch(const std::string& folder) const override {
    if (!held_.exchange(true)) {
      entered_.set_value();
      released_.wait();
    }
    return CountingWatch::openWatch(folder);
  }
  void awaitOpen() { entered_.get_future().wait(); }
  void release() { release_.set_value(); }

 private:
  mutable std::atomic<bool> held_{false};
  mutable std::promise<void> entered_;
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

// The GUI thread stops the watch and asks after it: neither waits for the
// queue, which may be busy with the Trash (listing it on a slow disk).
TEST(AppTrashWatcherTest, StopAndTheQuickAnswerNeverWaitForTheQueue) {
  TrashHome fixture;
  HeldOpenWatch calls;
  const FolderEventWatch::Override installed(calls);
  const auto watcher = fixture.watcher();
  std::atomic<int> alerts{0};
  watcher->start([&alerts](const TrashedAppLeftoverAlert&) { ++alerts; });
  calls.awaitOpen();
  EXPECT_TRUE(watcher->isWatchingOrStarting());

  std::promise<void> stopped;
  std::thread stopper([&] {
    watcher->stop();
    stopped.set_value();
  });
  const bool returned = stopped.get_future().wait_for(60s) == std::future_status::ready;
  EXPECT_TRUE(returned) << "stop waited for the queue";
  EXPECT_FALSE(watcher->isWatchingOrStarting());
  calls.release();
  stopper.join();

  // The watch the queue was opening is closed after it, once.
  EXPECT_FALSE(watcher->isWatching());
  ASSERT_EQ(calls.opened.size(), 1u);
  EXPECT_EQ(calls.closed, calls.opened);
  fixture.bundle("Late.app", "org.example.late");
  fixture.moveToTrash("Late.app");
  EXPECT_FALSE(watcher->isWatching());
  EXPECT_EQ(alerts.load(), 0);
}

TEST(AppTrashWatcherTest, AlertsOnlyForApplicationsNewToTheTrash) {
  TrashHome fixture;
  fixture.bundle("Old.app", "com.example.old");
  fixture.bundle("Older.app", "com.example.older");
  fixture.bundle("Tool.app", "com.example.Tool");
  fixture.moveToTrash("Old.app");
  fixture.moveToTrash("Older.app");

  AlertLog log;
  std::vector<std::chrono::milliseconds> pauses;
  {
    const auto watcher = fixture.watcher(&pauses);
    watcher->start(log.callback());
    ASSERT_TRUE(watcher->isWatching());  // the baseline is taken

    fixture.moveToTrash("Tool.app");
    ASSERT_TRUE(log.waitFor(1));
    // Handled already: a look now finds nothing new.
    EXPECT_TRUE(watcher->scanNewTrashedAppsNow().empty());

    // Out of the Trash and back in: new again.
    fixture.restore("Tool.app");
    ASSERT_TRUE(watcher->isWatching());  // the move out has been handled
    fixture.moveToTrash("Tool.app");
    ASSERT_TRUE(log.waitFor(2));
  }
  EXPECT_EQ(log.ids(), (std::vector<std::string>{"com.example.Tool:Tool.app", "com.example.Tool:Tool.app"}));
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{450ms, 450ms}));

  const TrashedAppLeftoverAlert alert = log.alerts().front();
  EXPECT_EQ(alert.bundleIdentifier, "com.example.Tool");
  EXPECT_EQ(alert.appName, "Tool");
  EXPECT_EQ(alert.trashedAppURL, fixture.trashFiles() + "/Tool.app");
  ASSERT_EQ(alert.leftovers.size(), 1u);
  EXPECT_EQ(alert.leftovers[0].url, fixture.home() + "/.config/com.example.Tool");
  EXPECT_EQ(alert.totalLeftoverBytes(), alert.leftovers[0].sizeBytes);
}

TEST(AppTrashWatcherTest, OneBurstScansItsApplicationsInNameOrder) {
  TrashHome fixture;
  fixture.bundle("Zed.app", "com.example.zed");
  fixture.bundle("Alpha.APP", "com.example.alpha");
  fixture.bundle("Clean.app", "com.example.clean", false);
  fixture.folder().writeFile("home/Apps/Broken.app/Contents/Info.plist", "not a list");
  fixture.folder().writeFile("home/Apps/Notes-2.0.AppImage", "an AppImage");
  fixture.folder().writeFile("home/.cache/Notes/blob", "x");
  fixture.folder().writeFile("home/Apps/fake.app", "a file");

  AlertLog log;
  {
    // No watch here: the burst comes from the look itself.
    const auto watcher = fixture.watcher();
    for (const char* name : {"Zed.app", "Alpha.APP", "Clean.app", "Broken.app", "Notes-2.0.AppImage", "fake.app"}) {
      fixture.moveToTrash(name);
    }
    const std::vector<TrashedAppLeftoverAlert> found = watcher->scanNewTrashedAppsNow();
    std::vector<std::string> ids;
    for (const TrashedAppLeftoverAlert& alert : found) {
      ids.push_back(alert.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"com.example.alpha:Alpha.APP", "Notes:Notes-2.0.AppImage",
                                             "com.example.zed:Zed.app"}));
    EXPECT_TRUE(watcher->scanNewTrashedAppsNow().empty());
  }

  // Two that arrive together while watching: one burst, in name order.
  TrashHome second;
  second.bundle("Beta.app", "com.example.beta");
  second.bundle("Able.app", "com.example.able");
  GatedWatch gated;
  const FolderEventWatch::Override installed(gated);
  std::vector<std::chrono::milliseconds> pauses;
  {
    const auto watcher = second.watcher(&pauses);
    watcher->start(log.callback());
    ASSERT_TRUE(watcher->isWatching());
    second.moveToTrash("Beta.app");  // the watcher wakes and waits at the gate
    second.moveToTrash("Able.app");
    gated.open.set_value();
    ASSERT_TRUE(log.waitFor(2));
  }
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_EQ(log.ids(), (std::vector<std::string>{"com.example.able:Able.app", "com.example.beta:Beta.app"}));
}

TEST(AppTrashWatcherTest, TheHomeTrashIsMadeAndWatched) {
  TrashHome fixture;
  std::filesystem::remove_all(fixture.home() + "/.local/share/Trash");
  fixture.bundle("Tool.app", "com.example.tool");
  AlertLog log;
  {
    const auto watcher = AppTrashWatcher::forHomeTrash(fixture.home());
    EXPECT_EQ(watcher->trashDirectoryURL(), fixture.home() + "/.local/share/Trash/files");
    watcher->start(log.callback());
    ASSERT_TRUE(watcher->isWatching());
    std::error_code error;
    ASSERT_TRUE(FreedesktopTrash::homeTrash(fixture.home() + "/.local/share/Trash", error).has_value());
    fixture.moveToTrash("Tool.app");
    ASSERT_TRUE(log.waitFor(1));
    watcher->stop();
  }
  EXPECT_EQ(log.ids(), (std::vector<std::string>{"com.example.tool:Tool.app"}));
}

TEST(AppTrashWatcherTest, WatchesTheTrashAgainWhenItsFolderIsMadeAgain) {
  struct Case {
    const char* label;
    std::function<void(const TrashHome&)> remake;
  } cases[] = {
      {"the folder of items removed and made again",
       [](const TrashHome& home) {
         std::filesystem::remove_all(home.trashFiles());
         std::filesystem::create_directory(home.trashFiles());
       }},
      {"the folder of items moved aside and made again",
       [](const TrashHome& home) {
         std::filesystem::rename(home.trashFiles(), home.trashRoot() + "/files.old");
         std::filesystem::create_directory(home.trashFiles());
       }},
      {"the whole Trash removed and made again",
       [](const TrashHome& home) {
         std::filesystem::remove_all(home.trashRoot());
         std::error_code error;
         ASSERT_TRUE(FreedesktopTrash::homeTrash(home.trashRoot(), error).has_value());
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TrashHome fixture;
    fixture.bundle("Tool.app", "com.example.tool");
    AlertLog log;
    const auto watcher = fixture.watcher();
    watcher->start(log.callback());
    ASSERT_TRUE(watcher->isWatching());
    test.remake(fixture);
    EXPECT_TRUE(watcher->isWatching());
    fixture.moveToTrash("Tool.app");
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.ids(), (std::vector<std::string>{"com.example.tool:Tool.app"}));
  }
}

TEST(AppTrashWatcherTest, WatchesWhereTheTrashWillAppearWhenItIsMissingAtStart) {
  TrashHome fixture;
  fixture.bundle("Tool.app", "com.example.tool");
  std::filesystem::remove_all(fixture.trashRoot());
  AlertLog log;
  const auto watcher = fixture.watcher();
  watcher->start(log.callback());
  EXPECT_TRUE(watcher->isWatching());
  std::error_code error;
  ASSERT_TRUE(FreedesktopTrash::homeTrash(fixture.trashRoot(), error).has_value());
  fixture.moveToTrash("Tool.app");
  ASSERT_TRUE(log.waitFor(1));
  EXPECT_EQ(log.ids(), (std::vector<std::string>{"com.example.tool:Tool.app"}));
}

TEST(AppTrashWatcherTest, AFolderThatCannotBeWatchedAgainEndsTheWatchingOpenly) {
  TrashHome fixture;
  RefusingFolderWatch calls(fixture.trashFiles());
  const FolderEventWatch::Override installed(calls);
  const auto watcher = fixture.watcher();
  watcher->start([](const TrashedAppLeftoverAlert&) {});
  ASSERT_TRUE(watcher->isWatching());
  calls.refuseFolder = true;
  std::filesystem::remove_all(fixture.trashFiles());
  std::filesystem::create_directory(fixture.trashFiles());
  EXPECT_FALSE(watcher->isWatching());  // never silent while saying it watches

  // Refused from the start: not watching either.
  const auto refused = fixture.watcher();
  refused->start([](const TrashedAppLeftoverAlert&) {});
  EXPECT_FALSE(refused->isWatching());
}

TEST(AppTrashWatcherTest, ARelativeHomeIsTakenFromTheCurrentFolder) {
  TrashHome fixture;
  fixture.bundle("Tool.app", "com.example.tool");
  AlertLog log;
  {
    const WorkingFolderScope inFixture(fixture.folder().path());
    const auto watcher = AppTrashWatcher::forHomeTrash("./home");
    EXPECT_EQ(watcher->trashDirectoryURL(), fixture.trashFiles());
    const AppTrashWatcher byPath("home/.local/share/Trash/files/", "home/Library");
    EXPECT_EQ(byPath.trashDirectoryURL(), fixture.trashFiles());
    watcher->start(log.callback());
    ASSERT_TRUE(watcher->isWatching());
    fixture.moveToTrash("Tool.app");
    ASSERT_TRUE(log.waitFor(1));
  }
  const TrashedAppLeftoverAlert alert = log.alerts().front();
  EXPECT_EQ(alert.trashedAppURL, fixture.trashFiles() + "/Tool.app");
  ASSERT_EQ(alert.leftovers.size(), 1u);
  EXPECT_EQ(alert.leftovers[0].url, fixture.home() + "/.config/com.example.tool");
}

// A burst hands each alert to the watch running when it hands it over:
// none after `stop` (not even for the next application of the same burst),
// and the new callback's after a restart.
TEST(AppTrashWatcherTest, ABurstHandsItsAlertsOnlyToTheWatchRunningThen) {
  {
    SCOPED_TRACE("stopped in the pause");
    TrashHome fixture;
    fixture.bundle("Tool.app", "com.example.tool");
    HeldPause pause;
    AlertLog log;
    {
      const auto watcher = fixture.watcher(pause.sleep());
      watcher->start(log.callback());
      ASSERT_TRUE(watcher->isWatching());
      fixture.moveToTrash("Tool.app");
      pause.awaitBurst();
      watcher->stop();
      pause.release();
    }  // the end of life waits for the burst
    EXPECT_TRUE(log.ids().empty());
  }
  {
    SCOPED_TRACE("restarted in the pause");
    TrashHome fixture;
    fixture.bundle("Tool.app", "com.example.tool");
    HeldPause pause;
    AlertLog before;
    AlertLog after;
    {
      const auto watcher = fixture.watcher(pause.sleep());
      watcher->start(before.callback());
      ASSERT_TRUE(watcher->isWatching());
      fixture.moveToTrash("Tool.app");
      pause.awaitBurst();
      watcher->start(after.callback());
      ASSERT_TRUE(watcher->isWatching());  // the restart is done
      pause.release();
      ASSERT_TRUE(after.waitFor(1));
    }
    EXPECT_TRUE(before.ids().empty());
    EXPECT_EQ(after.ids(), (std::vector<std::string>{"com.example.tool:Tool.app"}));
  }
  {
    SCOPED_TRACE("stopped between two applications of one burst");
    TrashHome fixture;
    fixture.bundle("Able.app", "com.example.able");
    fixture.bundle("Beta.app", "com.example.beta");
    GatedWatch gated;
    const FolderEventWatch::Override installed(gated);
    AlertLog log;
    const AppTrashWatcher::AlertCallback record = log.callback();
    std::atomic<bool> stopped{false};
    {
      const auto watcher = fixture.watcher();
      // The first alert switches the guard off, as a user might at once
      // (recorded once stopped: the watcher lives until then).
      watcher->start([&](const TrashedAppLeftoverAlert& alert) {
        if (!stopped.exchange(true)) {
          watcher->stop();
        }
        record(alert);
      });
      ASSERT_TRUE(watcher->isWatching());
      fixture.moveToTrash("Able.app");  // the watcher wakes and waits at the gate
      fixture.moveToTrash("Beta.app");
      gated.open.set_value();
      ASSERT_TRUE(log.waitFor(1));
    }
    EXPECT_EQ(log.ids(), (std::vector<std::string>{"com.example.able:Able.app"}));
  }
}

}  // namespace
}  // namespace sorvik
