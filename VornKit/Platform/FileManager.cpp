#include "VornKit/Platform/FileManager.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/SessionBus.h"
#include "VornKit/System/VornBinaryLocator.h"

#include <string>

namespace vorn {
namespace {

std::string fileUri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    return {};
  }
  std::string text(uri);
  g_free(uri);
  return text;
}

class DesktopFileManager final : public FileManager {
 public:
  void showItem(const std::filesystem::path& item) override {
    const SessionBusReference reference;
    GDBusConnection* bus = reference.get();
    const std::string uri = fileUri(item);
    if (bus != nullptr && !uri.empty()) {
      GVariantBuilder uris;
      g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&uris, "s", uri.c_str());
      GError* failure = nullptr;
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
      if (reply != nullptr) {
        g_variant_unref(reply);
        return;
      }
      g_clear_error(&failure);
    }
    openFolder(item.parent_path());
  }

  void openFolder(const std::filesystem::path& folder) override {
    if (const auto opener = VornBinaryLocator::locate("xdg-open")) {
      ChildProcess::launchDetached(*opener, {folder.string()});
    }
  }
};

}  // namespace

std::shared_ptr<FileManager> FileManager::desktop() {
  static const auto manager = std::make_shared<DesktopFileManager>();
  return manager;
}

}  // namespace vorn
