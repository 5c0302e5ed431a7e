#pragma once
// Path texts as the whole system compares them: standardised (tilde expanded,
// "." and ".." removed, redundant and trailing slashes dropped) and tested for
// "lies under" by whole components. Paths are raw bytes; nothing here touches
// the disk.

#include <string>
#include <string_view>

namespace vorn {

// Standardises a path lexically. A leading "~" or "~/" expands to `home`; a
// relative path stays relative; ".." at the root stays at the root. The result
// has no trailing slash unless it is "/" itself; an empty path stays empty.
std::string standardizedPath(std::string_view path, std::string_view home);

// As above, with the current user's home folder.
std::string standardizedPath(std::string_view path);

// Whether standardising leaves the path as it is: absolute, without an
// empty ("//", a trailing "/"), "." or ".." component. Most paths are, and
// are then taken as they stand.
bool isStandardizedPath(std::string_view path);

// True when `path` equals `ancestor` or begins with `ancestor` followed by "/".
// Both are expected standardised; the root "/" contains every absolute path.
bool pathLiesUnder(std::string_view path, std::string_view ancestor);

// `folder` + "/" + `name`, without a doubled slash when `folder` is the root.
std::string appendingPathComponent(std::string_view folder, std::string_view name);

// The last component ("c" of "/a/b/c"); "/" for the root.
std::string_view lastPathComponent(std::string_view path);

// Everything before the last component ("/a/b" of "/a/b/c", "/" of "/a").
std::string_view deletingLastPathComponent(std::string_view path);

}  // namespace vorn
