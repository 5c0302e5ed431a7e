#include "VornKit/Platform/FileManager.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/SessionBus.h"
#include "VornKit/System/VornBinaryLocator.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

namespace vorn {
namespace {

// How long the file manager may take to answer before its folder is opened
// instead.
constexpr int showItemsTimeoutMilliseconds = 5000;
// How long, in all, going away waits for the questions still to be asked.
constexpr std::chrono::milliseconds stoppingGrace{2000};

enum class ShowOutcome { shown, refused, givenUp };

std::string fileUri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    return {};
  }
  std::string text(uri);
  g_free(uri);
  return text;
}

// Whether the file manager took the item. Blocks up to the timeout, or
// until `cancellable` is cancelled.
ShowOutcome askFileManagerToShow(const std::filesystem::path& item, GCancellable* cancellable) {
  const SessionBusReference reference(cancellable);
  GDBusConnection* bus = reference.get();
  const std::string uri = fileUri(item);
  if (bus == nullptr || uri.empty()) {
    return ShowOutcome::refused;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, showItemsTimeoutMilliseconds,
      cancellable, &failure);
  if (reply == nullptr) {
    const bool givenUp = g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&failure);
    return givenUp ? ShowOutcome::givenUp : ShowOutcome::refused;
  }
  g_variant_unref(reply);
  return ShowOutcome::shown;
}

bool openWithXdgOpen(const std::filesystem::path& folder) {
  const auto opener = VornBinaryLocator::locate("xdg-open");
  return opener && ChildProcess::launchDetached(*opener, {folder.string()});
}

// One worker, started with the manager and kept, asks for the items in the
// order they came: started with the first item, it was a thread started on
// the thread that asked, the window's, under the lock. Going away (the application quitting) gives the questions still
// to be asked `stoppingGrace` in all, not a timeout each: after it the
// question asked is given up and the rest dropped, no folder opened for them.
class DesktopFileManager final : public FileManager {
 public:
  explicit DesktopFileManager(FolderOpener openFolder)
      : openFolder_(std::move(openFolder)), cancellable_(g_cancellable_new()) {
    worker_ = std::thread([this] { work(); });
    (void)::pthread_setname_np(worker_.native_handle(), "File manager");
  }

  ~DesktopFileManager() override {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      wake_.notify_all();
      if (!idle_.wait_for(lock, stoppingGrace, [this] { return pending_.empty() && !asking_; })) {
        pending_.clear();
        g_cancellable_cancel(cancellable_);
      }
    }
    worker_.join();
    g_object_unref(cancellable_);
  }

  void showItem(const std::filesystem::path& item, Outcome outcome) override {
    {
      const std::lock_guard lock(mutex_);
      pending_.push_back({item, std::move(outcome)});
    }
    wake_.notify_all();
  }

  void openFolder(const std::filesystem::path& folder, Outcome outcome) override {
    const bool opened = openFolder_(folder);
    if (outcome) {
      outcome(opened);
    }
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) {
        return;  // stopping, and every item asked for
      }
      const Request request = std::move(pending_.front());
      pending_.pop_front();
      asking_ = true;
      lock.unlock();
      const ShowOutcome asked = askFileManagerToShow(request.item, cancellable_);
      const bool shown =
          asked == ShowOutcome::shown || (asked == ShowOutcome::refused && openFolder_(request.item.parent_path()));
      if (request.outcome && asked != ShowOutcome::givenUp) {
        request.outcome(shown);
      }
      lock.lock();
      asking_ = false;
      idle_.notify_all();
    }
  }

  const FolderOpener openFolder_;
  GCancellable* const cancellable_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;  // the worker has nothing in hand
  struct Request {
    std::filesystem::path item;
    Outcome outcome;
  };
  std::deque<Request> pending_;
  bool asking_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace

std::shared_ptr<FileManager> FileManager::desktop() {
  static const std::shared_ptr<FileManager> manager = makeDesktop(openWithXdgOpen);
  return manager;
}

std::unique_ptr<FileManager> FileManager::makeDesktop(FolderOpener openFolder) {
  return std::make_unique<DesktopFileManager>(std::move(openFolder));
}

}  // namespace vorn
