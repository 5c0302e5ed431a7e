#include "VornKit/Platform/FileManager.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/SessionBus.h"
#include "VornKit/System/VornBinaryLocator.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vorn {
namespace {

// How long the file manager may take to answer before its folder is opened
// instead.
constexpr int showItemsTimeoutMilliseconds = 5000;

std::string fileUri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    return {};
  }
  std::string text(uri);
  g_free(uri);
  return text;
}

// Whether the file manager took the item. Blocks up to the timeout.
bool askFileManagerToShow(const std::filesystem::path& item) {
  const SessionBusReference reference;
  GDBusConnection* bus = reference.get();
  const std::string uri = fileUri(item);
  if (bus == nullptr || uri.empty()) {
    return false;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, showItemsTimeoutMilliseconds,
      nullptr, &failure);
  if (reply == nullptr) {
    g_clear_error(&failure);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

void openWithXdgOpen(const std::filesystem::path& folder) {
  if (const auto opener = VornBinaryLocator::locate("xdg-open")) {
    ChildProcess::launchDetached(*opener, {folder.string()});
  }
}

// One worker, started with the first item, asks for the items in the order
// they came.
class DesktopFileManager final : public FileManager {
 public:
  explicit DesktopFileManager(FolderOpener openFolder) : openFolder_(std::move(openFolder)) {}

  ~DesktopFileManager() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
      worker_.join();
    }
  }

  void showItem(const std::filesystem::path& item) override {
    {
      const std::lock_guard lock(mutex_);
      pending_.push_back(item);
      if (!worker_.joinable()) {
        worker_ = std::thread([this] { work(); });
      }
    }
    wake_.notify_all();
  }

  void openFolder(const std::filesystem::path& folder) override { openFolder_(folder); }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) {
        return;  // stopping, and every item asked for
      }
      const std::filesystem::path item = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      if (!askFileManagerToShow(item)) {
        openFolder_(item.parent_path());
      }
      lock.lock();
    }
  }

  const FolderOpener openFolder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::filesystem::path> pending_;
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
