#pragma once
// Which icon an installed application has, as its desktop entries name it:
// the Icon key of the first entry that starts it and names one (a name of
// the icon theme, or an image file's path); for a Flatpak application the
// Icon of its own entry, found among the icons it exports where it exports
// one; for an AppImage that no entry gives an icon, the AppImage's own
// path, which stands for the icon inside its image (AppImageIcon). Shared by
// the catalogue and the leftover scanner; the views draw it. Files are read
// without marking them as accessed; safe from any thread.

#include "SorvikCore/Uninstaller/ApplicationIdentity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::ApplicationIcon {

// The icon of the application at `path` (of `kind`), which the desktop
// entries `desktopEntries` start; empty when none names one (a bundle, a
// program whose entries name none). Nothing is read from an AppImage here.
std::string find(const std::string& path, InstalledAppKind kind, const std::vector<std::string>& desktopEntries);

// Whether `icon`, as find gives it, is an AppImage's path (its name ends in
// ".AppImage", any case): the picture is then the one inside its image.
bool namesAppImage(std::string_view icon);

// The image of the icon `name` that the Flatpak application in `folder`
// exports ("<folder>/current/active/export/share/icons/hicolor/<size>/apps"):
// the scalable one, else the largest; nothing when it exports none.
std::optional<std::string> exportedFlatpakIcon(const std::string& folder, std::string_view name);

}  // namespace sorvik::ApplicationIcon
