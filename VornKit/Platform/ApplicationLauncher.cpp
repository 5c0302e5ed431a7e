#include "VornKit/Platform/ApplicationLauncher.h"

#include "VornKit/System/VornBinaryLocator.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <optional>
#include <string>

namespace vorn {
namespace {

class DesktopApplicationLauncher final : public ApplicationLauncher {
 public:
  bool openDesktopEntry(const std::filesystem::path& entry) override {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (info == nullptr) {
      return false;
    }
    bool started = false;
    if (!g_desktop_app_info_get_is_hidden(info)) {
      GError* error = nullptr;
      started = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error) != FALSE;
      if (error != nullptr) {
        g_error_free(error);
      }
    }
    g_object_unref(info);
    return started;
  }

  bool openSettingsPanel(std::string_view panel) override {
    // By its absolute path: an empty or relative PATH entry would make the
    // current folder's program the settings.
    const std::optional<std::filesystem::path> program = VornBinaryLocator::locateOnSearchPath(settingsProgram);
    if (!program) {
      return false;
    }
    std::string path = program->string();
    std::string name(panel);
    gchar* argv[] = {path.data(), name.data(), nullptr};
    GError* error = nullptr;
    // An argument array, no shell; the child is reaped by GLib's
    // intermediate process, so nothing waits for it here.
    const gboolean started =
        g_spawn_async(nullptr, argv, nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                               G_SPAWN_STDIN_FROM_DEV_NULL),
                      nullptr, nullptr, nullptr, &error);
    if (error != nullptr) {
      g_error_free(error);
    }
    return started != FALSE;
  }

  bool hasSettingsApplication() const override {
    return VornBinaryLocator::locateOnSearchPath(settingsProgram).has_value();
  }

 private:
  static constexpr const char* settingsProgram = "gnome-control-center";
};

}  // namespace

std::shared_ptr<ApplicationLauncher> ApplicationLauncher::desktop() {
  return std::make_shared<DesktopApplicationLauncher>();
}

}  // namespace vorn
