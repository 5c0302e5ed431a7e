#pragma once
// The item a path names, as the kernel reaches it. Text standardisation
// takes "a/link/../b" for "a/b", but the kernel takes ".." from the folder
// the link leads to: on the road of deletion a path with a ".." component
// is therefore resolved on the disk, never as text. Paths without ".." keep
// their links (the guard judges both forms of those). Raw bytes; touches the
// disk only for paths with "..".

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

// "~" expanded, "." and redundant slashes dropped. A path with a ".."
// component becomes the real path of the folder that holds its item plus the
// item's name (the item itself is not followed); a path ending in ".." or
// "." names that folder itself, resolved. Nothing when the folder of such a
// path cannot be reached (the kernel could not reach the item either).
// Relative paths are only standardised.
std::optional<std::string> physicalItemPath(std::string_view path, std::string_view home);

// True when one of the path's components is "..".
bool hasParentComponent(std::string_view path);

}  // namespace sorvik
