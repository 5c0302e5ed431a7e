#include "VornKit/Platform/ApplicationLauncher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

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
    gchar* program = g_find_program_in_path(settingsProgram);
    if (program == nullptr) {
      return false;
    }
    const std::string name(panel);
    gchar* argv[] = {program, const_cast<gchar*>(name.c_str()), nullptr};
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
    g_free(program);
    return started != FALSE;
  }

  bool hasSettingsApplication() const override {
    gchar* program = g_find_program_in_path(settingsProgram);
    g_free(program);
    return program != nullptr;
  }

 private:
  static constexpr const char* settingsProgram = "gnome-control-center";
};

}  // namespace

std::shared_ptr<ApplicationLauncher> ApplicationLauncher::desktop() {
  return std::make_shared<DesktopApplicationLauncher>();
}

}  // namespace vorn
