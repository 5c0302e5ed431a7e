#pragma once
// Starts other applications for the user: one a desktop entry describes (as
// the desktop's application menu would start it), or the desktop's settings
// at one of its panels. The desktop implementation uses GIO: the entry's own
// Exec line, no shell, the child detached, a program it names bare started
// only from an absolute PATH entry; the settings are GNOME's
// ("gnome-control-center PANEL"), started by the absolute path the kit's
// program locator finds in the absolute PATH entries, and only then. Both answer
// whether a start was made; neither waits for the application.

#include <filesystem>
#include <memory>
#include <string_view>

namespace vorn {

class ApplicationLauncher {
 public:
  virtual ~ApplicationLauncher() = default;
  // False when the entry cannot be read, is hidden or not an application,
  // its program is found only through an empty or relative PATH entry (the
  // current folder), or it could not be started.
  virtual bool openDesktopEntry(const std::filesystem::path& entry) = 0;
  // `panel` is a settings panel's name ("camera", "microphone",
  // "privacy"); false without a settings application.
  virtual bool openSettingsPanel(std::string_view panel) = 0;
  // Whether the settings application is installed, so that a panel can be
  // offered at all; asked again at each call.
  virtual bool hasSettingsApplication() const = 0;

  static std::shared_ptr<ApplicationLauncher> desktop();
};

}  // namespace vorn
