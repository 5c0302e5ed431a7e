#include "SorvikCore/Uninstaller/AppTrashWatcher.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/AppImageName.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <system_error>
#include <utility>

namespace sorvik {
namespace {

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The nearest folder above `path` that exists ("/" at the last).
std::string nearestExistingAncestor(const std::string& path) {
  std::string folder(vorn::deletingLastPathComponent(path));
  while (folder != "/" && !isFolder(folder)) {
    folder = std::string(vorn::deletingLastPathComponent(folder));
  }
  return folder;
}

}  // namespace

// One burst of new applications, scanned on a thread of its own.
struct AppTrashWatcher::Burst {
  std::atomic<bool> finished{false};
  std::thread thread;
};

// The callback of the running watch, and which watch was asked for last.
// Its lock is held only while the callback is handed out or replaced, never
// while it runs, so that the queue and the caller of `start` or `stop` never
// wait for a callback. Each start begins a new watch here at once, and a stop
// ends it at once, whatever the queue is doing: the queue's work for a
// watch asked for before the last start or stop is not done.
class AppTrashWatcher::Delivery {
 public:
  // A new watch, asked for now: the callback of the one before goes.
  uint64_t begin() {
    std::shared_ptr<const AlertCallback> replaced;
    const std::lock_guard guard(lock_);
    replaced.swap(callback_);
    watching_ = true;
    return ++watch_;
  }
  // No watch from now on.
  void end() {
    std::shared_ptr<const AlertCallback> replaced;
    const std::lock_guard guard(lock_);
    replaced.swap(callback_);
    watching_ = false;
    ++watch_;
  }
  // On the queue: the callback of `watch`, unless another was asked for since.
  bool set(uint64_t watch, AlertCallback onAlert) {
    auto callback = std::make_shared<const AlertCallback>(std::move(onAlert));
    const std::lock_guard guard(lock_);
    if (watch != watch_) {
      return false;
    }
    callback_.swap(callback);
    return true;
  }
  // On the queue: whether `watch` watches the folder, unless another was
  // asked for since.
  void setWatching(uint64_t watch, bool watching) {
    const std::lock_guard guard(lock_);
    if (watch == watch_) {
      watching_ = watching;
    }
  }
  bool isCurrent(uint64_t watch) const {
    const std::lock_guard guard(lock_);
    return watch == watch_;
  }
  bool isWatchingOrStarting() const {
    const std::lock_guard guard(lock_);
    return watching_;
  }
  // Nothing while no watch runs.
  std::shared_ptr<const AlertCallback> current() const {
    const std::lock_guard guard(lock_);
    return callback_;
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<const AlertCallback> callback_;
  uint64_t watch_ = 0;
  bool watching_ = false;
};

AppTrashWatcher::AppTrashWatcher(std::string trashDirectoryURL, std::string userLibraryURL)
    : AppTrashWatcher(std::move(trashDirectoryURL), AppLeftoverScanner(absoluteFolderPath(userLibraryURL))) {}

AppTrashWatcher::AppTrashWatcher(std::string trashDirectoryURL, AppLeftoverScanner scanner, Sleep sleep)
    : trashDirectoryURL_(absoluteFolderPath(trashDirectoryURL)),
      scanner_(std::move(scanner)),
      sleep_(std::move(sleep)),
      events_(FolderEventWatch::current()),
      delivery_(std::make_shared<Delivery>()) {
  wakeup_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeup_ < 0) {
    throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  queueThread_ = std::thread([this] { runQueue(); });
  queueThreadID_ = queueThread_.get_id();
}

std::unique_ptr<AppTrashWatcher> AppTrashWatcher::forHomeTrash(const std::string& home) {
  const std::string standardized = absoluteFolderPath(home);
  const std::string root = standardized == vorn::standardizedPath(vorn::homeDirectory().native())
                               ? FreedesktopTrash::defaultHomeTrashDirectory()
                               : vorn::appendingPathComponent(standardized, ".local/share/Trash");
  std::error_code ignored;
  FreedesktopTrash::homeTrash(root, ignored);
  return std::make_unique<AppTrashWatcher>(vorn::appendingPathComponent(root, "files"),
                                           AppLeftoverScanner::forThisSystem(standardized));
}

AppTrashWatcher::~AppTrashWatcher() {
  delivery_->end();
  runOnQueueAndWait([this] {
    closeWatches();
    ending_ = true;
  });
  queueThread_.join();
  ::close(wakeup_);
  const std::lock_guard lock(burstsLock_);
  for (const std::unique_ptr<Burst>& burst : bursts_) {
    burst->thread.join();
  }
}

void AppTrashWatcher::post(std::function<void()> job) const {
  {
    const std::lock_guard lock(jobsLock_);
    jobs_.push_back(std::move(job));
  }
  const uint64_t one = 1;
  while (::write(wakeup_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void AppTrashWatcher::runOnQueueAndWait(const std::function<void()>& job) const {
  if (std::this_thread::get_id() == queueThreadID_) {
    job();  // already on the queue: waiting for it would never end
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  post([&] {
    job();
    done.set_value();
  });
  finished.wait();
}

void AppTrashWatcher::runQueue() {
  while (!ending_) {
    pollfd watched[2] = {{wakeup_, POLLIN, 0}, {fileDescriptor_, POLLIN, 0}};
    if (::poll(watched, fileDescriptor_ >= 0 ? 2 : 1, -1) < 0) {
      continue;  // EINTR
    }
    // Changes first: a job posted after a change was made sees it handled.
    if (fileDescriptor_ >= 0 && (watched[1].revents & POLLIN) != 0 && events_.drainEvents(fileDescriptor_)) {
      // Watches first, then the look: whatever arrived in a folder made
      // before its watch is found by the look.
      if (!armWatches()) {
        closeWatches();
        delivery_->setWatching(queueWatch_, false);
      }
      handleChange();
    }
    if ((watched[0].revents & POLLIN) != 0) {
      uint64_t count = 0;
      while (::read(wakeup_, &count, sizeof count) < 0 && errno == EINTR) {
      }
      std::deque<std::function<void()>> due;
      {
        const std::lock_guard lock(jobsLock_);
        due.swap(jobs_);
      }
      for (const std::function<void()>& job : due) {
        job();
      }
    }
  }
}

std::set<std::string> AppTrashWatcher::trashedApplicationNames(const std::string& folder) {
  std::set<std::string> names;
  int64_t skipped = 0;
  for (const BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(folder, std::nullopt, skipped)) {
    if ((entry.isDirectory && vorn::ascii::lowercased(entry.name).ends_with(".app")) ||
        (entry.isRegularFile && AppImageName::isAppImageFileName(entry.name))) {
      names.insert(entry.name);
    }
  }
  return names;
}

void AppTrashWatcher::start(AlertCallback onAlert) {
  const uint64_t watch = delivery_->begin();
  post([this, watch, callback = std::move(onAlert)]() mutable { startWatching(watch, std::move(callback)); });
}

void AppTrashWatcher::stop() {
  delivery_->end();
  post([this] { closeWatches(); });
}

bool AppTrashWatcher::isWatchingOrStarting() const { return delivery_->isWatchingOrStarting(); }

bool AppTrashWatcher::isWatching() const {
  bool watching = false;
  runOnQueueAndWait([&] { watching = fileDescriptor_ >= 0; });
  return watching;
}

void AppTrashWatcher::startWatching(uint64_t watch, AlertCallback onAlert) {
  // A start or a stop asked for since: that one's work follows on the queue.
  if (!delivery_->isCurrent(watch)) {
    return;
  }
  closeWatches();
  queueWatch_ = watch;
  if (!delivery_->set(watch, std::move(onAlert))) {
    return;
  }
  // The watch is opened before the baseline is taken, so that nothing
  // arriving in between goes unnoticed.
  fileDescriptor_ = events_.openWatch(nearestExistingAncestor(trashDirectoryURL_));
  if (fileDescriptor_ >= 0 && !armWatches()) {
    closeWatches();
  }
  delivery_->setWatching(watch, fileDescriptor_ >= 0);
  knownAppNames_ = trashedApplicationNames(trashDirectoryURL_);
}

void AppTrashWatcher::closeWatches() {
  if (fileDescriptor_ >= 0) {
    events_.closeDescriptor(fileDescriptor_);
    fileDescriptor_ = -1;
  }
  folderWatch_ = -1;
  anchorWatch_ = -1;
}

bool AppTrashWatcher::armWatches() {
  // Ends a watch no longer wanted: its folder was moved away, or a nearer
  // folder took its place (one whose folder is gone has ended already).
  const auto retire = [this](int watch) {
    if (watch >= 0 && watch != folderWatch_ && watch != anchorWatch_) {
      events_.removeWatch(fileDescriptor_, watch);
    }
  };
  // Folders may appear or go while they are being watched: until the
  // nearest one above stays the same, the watching starts again from it.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string anchor = nearestExistingAncestor(trashDirectoryURL_);
    const int anchorWatch = events_.addWatch(fileDescriptor_, anchor);
    if (anchorWatch < 0) {
      if (isFolder(anchor)) {
        return false;
      }
      continue;  // gone meanwhile
    }
    retire(std::exchange(anchorWatch_, anchorWatch));
    int folderWatch = -1;
    if (isFolder(trashDirectoryURL_)) {
      folderWatch = events_.addWatch(fileDescriptor_, trashDirectoryURL_);
      if (folderWatch < 0 && isFolder(trashDirectoryURL_)) {
        return false;
      }
    }
    retire(std::exchange(folderWatch_, folderWatch));
    if (nearestExistingAncestor(trashDirectoryURL_) == anchor) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> AppTrashWatcher::takeNewApplications() {
  std::set<std::string> current = trashedApplicationNames(trashDirectoryURL_);
  std::vector<std::string> urls;
  for (const std::string& name : current) {  // ascending
    if (!knownAppNames_.contains(name)) {
      urls.push_back(vorn::appendingPathComponent(trashDirectoryURL_, name));
    }
  }
  knownAppNames_ = std::move(current);
  return urls;
}

void AppTrashWatcher::handleChange() {
  std::vector<std::string> urls = takeNewApplications();
  if (urls.empty()) {
    return;
  }
  const std::lock_guard lock(burstsLock_);
  // Bursts that have ended are joined here, so that they do not pile up.
  std::erase_if(bursts_, [](const std::unique_ptr<Burst>& burst) {
    if (!burst->finished.load(std::memory_order_acquire)) {
      return false;
    }
    burst->thread.join();
    return true;
  });
  auto burst = std::make_unique<Burst>();
  // The burst holds copies and the delivery, never the watcher.
  burst->thread = std::thread([scanner = scanner_, sleep = sleep_, delivery = delivery_, urls = std::move(urls),
                               finished = &burst->finished] {
    runBurst(scanner, sleep, urls, *delivery);
    finished->store(true, std::memory_order_release);
  });
  bursts_.push_back(std::move(burst));
}

void AppTrashWatcher::runBurst(const AppLeftoverScanner& scanner, const Sleep& sleep,
                               const std::vector<std::string>& urls, const Delivery& delivery) {
  if (sleep) {
    sleep(pauseBeforeScanning);
  }
  for (const std::string& url : urls) {
    // The watch is asked for again at each step: one stopped during the
    // pause or a scan gets nothing more, not even the scan.
    if (!delivery.current()) {
      return;
    }
    std::optional<TrashedAppLeftoverAlert> alert = alertFor(scanner, url);
    if (!alert) {
      continue;
    }
    if (const std::shared_ptr<const AlertCallback> onAlert = delivery.current()) {
      (*onAlert)(*alert);
    }
  }
}

std::optional<TrashedAppLeftoverAlert> AppTrashWatcher::alertFor(const AppLeftoverScanner& scanner,
                                                                 const std::string& url) {
  AppBundleReport report;
  try {
    report = scanner.scanLeftovers(url);
  } catch (const AppLeftoverScannerError&) {
    return std::nullopt;
  } catch (const vorn::CancellationError&) {
    return std::nullopt;
  }
  // The alert cleans everything it names at one click: a place another
  // application or a package uses too is for the inspector's review.
  std::erase_if(report.leftovers, [](const AppLeftoverItem& leftover) { return leftover.sharedWith.has_value(); });
  if (report.leftovers.empty()) {
    return std::nullopt;
  }
  return TrashedAppLeftoverAlert(report.appName, report.bundleIdentifier, url, std::move(report.leftovers),
                                 std::chrono::system_clock::now());
}

std::vector<TrashedAppLeftoverAlert> AppTrashWatcher::scanNewTrashedAppsNow() {
  std::vector<std::string> urls;
  runOnQueueAndWait([&] { urls = takeNewApplications(); });
  std::vector<TrashedAppLeftoverAlert> alerts;
  for (const std::string& url : urls) {
    if (std::optional<TrashedAppLeftoverAlert> alert = alertFor(scanner_, url)) {
      alerts.push_back(std::move(*alert));
    }
  }
  return alerts;
}

}  // namespace sorvik
