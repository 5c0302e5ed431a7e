#pragma once
// The profiles of a Chromium-family browser. Its folder below
// $XDG_CONFIG_HOME, and its twin below $XDG_CACHE_HOME that holds the disk
// caches, hold one folder per profile: "Default" for the first and
// "Profile <n>" for each one added after it, beside folders of the browser's
// own ("Safe Browsing", "ShaderCache", "System Profile", ...) that are none.

#include <string>
#include <string_view>
#include <vector>

namespace sorvik::ChromiumProfiles {

// Whether a folder of this name is a profile.
bool isProfileFolder(std::string_view name);

// The names of the profile folders directly below `browserFolder` (folders,
// not links or mount points), "Default" first and the others by their
// number; none when it is missing or cannot be listed.
std::vector<std::string> profileFolders(const std::string& browserFolder);

}  // namespace sorvik::ChromiumProfiles
