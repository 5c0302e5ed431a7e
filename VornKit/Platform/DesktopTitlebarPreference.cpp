#include "VornKit/Platform/DesktopTitlebarPreference.h"

#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"

namespace vorn::desktopTitlebar {

std::string doubleClickPreferenceFrom(std::string_view desktopValue) {
  // As the settings tool prints it: quoted, with a line end.
  const auto first = desktopValue.find_first_not_of(" \t\r\n'\"");
  const auto last = desktopValue.find_last_not_of(" \t\r\n'\"");
  const std::string_view value =
      first == std::string_view::npos ? std::string_view() : desktopValue.substr(first, last - first + 1);
  if (value == "minimize") {
    return "Minimize";
  }
  if (value == "none") {
    return "None";
  }
  return "Maximize";
}

std::string readDoubleClickPreference() {
  // Through the settings tool, not the settings library in this process:
  // the library's connection to the session bus would end the application
  // when that bus goes away.
  const auto tool = VornBinaryLocator::locate("gsettings");
  if (!tool) {
    return "Maximize";
  }
  try {
    const VornProcessResult result =
        VornProcessRunner::run(*tool, {"get", "org.gnome.desktop.wm.preferences", "action-double-click-titlebar"});
    return result.exitCode == 0 ? doubleClickPreferenceFrom(result.stdoutString()) : "Maximize";
  } catch (const std::exception&) {
    return "Maximize";
  }
}

}  // namespace vorn::desktopTitlebar
