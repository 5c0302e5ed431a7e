#pragma once
// The App Trash Guard's watch on the Trash: notices applications (bundles
// and AppImages) that arrive in the Trash's folder of items, runs the
// leftover scanner on each after a short pause, and hands one alert per
// application with leftovers to the callback. Applications already in the
// Trash when watching starts, or at the last look, never raise one; one
// that leaves and comes back raises one again.
//
// The folder above the Trash's folder (or, while that is missing too, the
// nearest folder above that exists) is watched as well, so that a folder of
// items removed and made again (as some tools empty the Trash), or made only
// after watching started, is watched again as soon as it appears.
//
// All state lives on the watcher's own thread, its serial queue: `start`
// and `stop` are queued and return at once (the queue may be listing the
// Trash, which on a slow disk takes a while); `isWatching` and
// `scanNewTrashedAppsNow` wait for the queue, which handles every change
// of the folder that happened before them first, and `isWatchingOrStarting`
// does not wait. The slow part (the pause and the scans) runs on a thread
// of its own per burst of new applications, which calls the callback
// (never on the queue).
//
// A burst holds no callback of its own: it asks for the callback of the
// watch running at each alert it hands over, so an alert goes to the watch
// of its moment (the new one after a restart), and a burst of a stopped
// watch scans and hands over nothing more. `stop` never waits for a burst:
// an alert whose hand-over began before `stop` may still reach the callback
// while `stop` returns, so a receiver on another thread drops what comes
// back for a watch it has ended (by the run it started the watch with).
// Destroying the watcher stops it and waits for the bursts.

#include "SorvikCore/Platform/FolderEventWatch.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sorvik {

class AppTrashWatcher {
 public:
  using AlertCallback = std::function<void(const TrashedAppLeftoverAlert&)>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  static constexpr std::chrono::milliseconds pauseBeforeScanning{450};

  // Watches `trashDirectoryURL` and looks for leftovers in `userLibraryURL`.
  AppTrashWatcher(std::string trashDirectoryURL, std::string userLibraryURL);
  // `sleep` makes the pause before a burst is scanned.
  AppTrashWatcher(std::string trashDirectoryURL, AppLeftoverScanner scanner,
                  Sleep sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
  // The watcher of the user's home Trash ("$XDG_DATA_HOME/Trash/files" for
  // the current user's home), with the running system's leftover folders;
  // the Trash's folders are made when missing, as the first move into the
  // Trash would make them.
  static std::unique_ptr<AppTrashWatcher> forHomeTrash(const std::string& home);

  AppTrashWatcher(const AppTrashWatcher&) = delete;
  AppTrashWatcher& operator=(const AppTrashWatcher&) = delete;
  ~AppTrashWatcher();

  // Ends any watching, takes the Trash's applications as the baseline and
  // watches the folder (or where it will appear), handing alerts to
  // `onAlert`. When the folder cannot be watched the watcher keeps the
  // callback and the baseline but does not watch; a watch that cannot be
  // made again later ends watching the same way.
  void start(AlertCallback onAlert);
  // Ends watching (the descriptor is closed exactly once, on the queue) and
  // forgets the callback: from its return no burst begins to hand over an
  // alert. Never waits for the queue.
  void stop();
  // Waits for the queue: not on a thread that must stay responsive.
  bool isWatching() const;
  // Without waiting: true from a start until a stop, or until the queue
  // found that the folder cannot be watched.
  bool isWatchingOrStarting() const;
  // One look right away: the alerts for the applications new since the last
  // look, scanned on the calling thread without the pause; the callback is
  // not called.
  std::vector<TrashedAppLeftoverAlert> scanNewTrashedAppsNow();

  const std::string& trashDirectoryURL() const { return trashDirectoryURL_; }
  const AppLeftoverScanner& scanner() const { return scanner_; }

  // The Trash's applications: folders whose name ends in ".app" and regular
  // files whose name ends in ".AppImage" (any letter case), as listed.
  static std::set<std::string> trashedApplicationNames(const std::string& folder);

 private:
  struct Burst;
  class Delivery;

  void runQueue();
  void post(std::function<void()> job) const;
  void runOnQueueAndWait(const std::function<void()>& job) const;

  // On the queue.
  void startWatching(uint64_t watch, AlertCallback onAlert);
  // Closes the descriptor; the callback stays.
  void closeWatches();
  // Watches the Trash's folder, when it exists, and the nearest folder
  // above it; false when a folder that exists cannot be watched.
  bool armWatches();
  std::vector<std::string> takeNewApplications();
  void handleChange();

  // The alert for the application at `url`: none when it cannot be read as
  // one or left nothing behind that the alert may clean.
  static std::optional<TrashedAppLeftoverAlert> alertFor(const AppLeftoverScanner& scanner, const std::string& url);
  // A burst's work: the pause, then each application scanned and its alert
  // handed to the callback of the watch running then, while one runs.
  static void runBurst(const AppLeftoverScanner& scanner, const Sleep& sleep, const std::vector<std::string>& urls,
                       const Delivery& delivery);

  const std::string trashDirectoryURL_;
  const AppLeftoverScanner scanner_;
  const Sleep sleep_;
  const FolderEventWatch& events_;

  // Only on the queue.
  int fileDescriptor_ = -1;
  int folderWatch_ = -1;  // the Trash's folder, while it exists
  int anchorWatch_ = -1;  // the nearest folder above it
  std::set<std::string> knownAppNames_;
  bool ending_ = false;
  uint64_t queueWatch_ = 0;  // the watch (see Delivery) the descriptor serves

  // The callback of the running watch, set and cleared on the queue and
  // read by the bursts.
  const std::shared_ptr<Delivery> delivery_;

  // The queue itself.
  mutable std::mutex jobsLock_;
  mutable std::deque<std::function<void()>> jobs_;
  int wakeup_ = -1;  // eventfd
  std::thread::id queueThreadID_;
  std::thread queueThread_;

  std::mutex burstsLock_;
  std::vector<std::unique_ptr<Burst>> bursts_;
};

}  // namespace sorvik
