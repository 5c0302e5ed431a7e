#include "VornKit/Platform/ApplicationLauncher.h"

#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/CommandProgram.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

// Whether the program GLib will look up for `word` of an entry's Exec is one
// of an absolute PATH entry: GLib, as the shell, takes an empty or relative
// entry for the current folder, so a bare name is accepted only where its
// first match is the one the kit's locator finds. A path is taken as it is
// when absolute, never when relative.
bool isFoundInAbsolutePathEntry(const std::string& word) {
  if (word.find('/') != std::string::npos) {
    return word.front() == '/';
  }
  const std::optional<std::filesystem::path> ours = VornBinaryLocator::locateOnSearchPath(word);
  gchar* theirs = g_find_program_in_path(word.c_str());
  std::error_code error;
  const bool same = ours && theirs != nullptr && std::filesystem::equivalent(*ours, theirs, error) && !error;
  g_free(theirs);
  return same;
}

// The programs an entry's Exec has looked up: the first word and, behind
// env, the program env starts past its options and variables
// (commandProgram). An env whose program cannot be told starts nothing.
bool startsOnlyProgramsOfAbsolutePathEntries(GDesktopAppInfo* info) {
  const char* commandLine = g_app_info_get_commandline(G_APP_INFO(info));
  gchar** words = nullptr;
  if (commandLine == nullptr || !g_shell_parse_argv(commandLine, nullptr, &words, nullptr)) {
    return false;
  }
  const std::vector<std::string> arguments(words, words + g_strv_length(words));
  g_strfreev(words);
  if (arguments.empty() || arguments.front().empty() || !isFoundInAbsolutePathEntry(arguments.front())) {
    return false;
  }
  if (!isEnvProgram(arguments.front())) {
    return true;
  }
  const std::optional<CommandProgram> program = commandProgram(arguments);
  return program && isFoundInAbsolutePathEntry(program->name);
}

class DesktopApplicationLauncher final : public ApplicationLauncher {
 public:
  bool openDesktopEntry(const std::filesystem::path& entry) override {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (info == nullptr) {
      return false;
    }
    bool started = false;
    if (!g_desktop_app_info_get_is_hidden(info) && startsOnlyProgramsOfAbsolutePathEntries(info)) {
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
