/*
 * Resolves an application's icon by trying sources in a fixed order and stopping at the first that
 * names one. find asks a Flatpak's own metadata first, then the desktop entries in the order
 * given, and at last falls back to an AppImage's own path. A source that cannot be read is not
 * reported as an error; the search goes on to the next one.
 */
#include "SorvikCore/Uninstaller/ApplicationIcon.h"

#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/FlatpakApplication.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <array>

namespace sorvik::ApplicationIcon {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to an image counts and a dangling one does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The Icon an entry names; empty when it cannot be read or names none.
std::string iconOfEntry(const std::string& entryPath) {
  const std::optional<std::string> text =
      QuietFileReader::readSmallFile(entryPath, vorn::DesktopEntry::largestFileBytes);
  const std::optional<DesktopEntry> entry = text ? DesktopEntry::parse(*text) : std::nullopt;
  return entry ? entry->icon : std::string();
}

}  // namespace

std::optional<std::string> exportedFlatpakIcon(const std::string& folder, std::string_view name) {
  // Names only: an Icon with a folder in it names no exported icon.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return std::nullopt;
  }
  const std::string icons = vorn::appendingPathComponent(folder, "current/active/export/share/icons/hicolor");
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> sizes{{
      {"scalable", ".svg"},
      {"512x512", ".png"},
      {"256x256", ".png"},
      {"192x192", ".png"},
      {"128x128", ".png"},
      {"96x96", ".png"},
      {"64x64", ".png"},
      {"48x48", ".png"},
      {"32x32", ".png"},
  }};
  // The order of the table is the preference: an application exporting 48x48 and 128x128 gets the
  // 128x128 file.
  for (const auto& [size, extension] : sizes) {
    const std::string candidate =
        icons + "/" + std::string(size) + "/apps/" + std::string(name) + std::string(extension);
    if (isRegularFile(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::string find(const std::string& path, InstalledAppKind kind, const std::vector<std::string>& desktopEntries) {
  if (kind == InstalledAppKind::flatpak) {
    if (const std::optional<FlatpakApplication> application = FlatpakApplication::read(path);
        application && !application->icon.empty()) {
      // An icon that is not among the exported files is returned as the metadata gives it, so an
      // Icon with a slash passes through unchanged.
      return exportedFlatpakIcon(path, application->icon).value_or(application->icon);
    }
  }
  for (const std::string& entry : desktopEntries) {
    if (std::string icon = iconOfEntry(entry); !icon.empty()) {
      return icon;
    }
  }
  // The suffix is checked with namesAppImage so that callers can recognise the returned path with
  // the same function.
  if (kind == InstalledAppKind::appImage && namesAppImage(path)) {
    return path;
  }
  return {};
}

bool namesAppImage(std::string_view icon) {
  const size_t slash = icon.rfind('/');
  return AppImageName::isAppImageFileName(slash == std::string_view::npos ? icon : icon.substr(slash + 1));
}

}  // namespace sorvik::ApplicationIcon
