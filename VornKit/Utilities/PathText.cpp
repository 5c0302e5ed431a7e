/*
 * Works on path texts alone, splitting and joining them at "/" without asking the disk whether
 * anything exists. Standardising first tests whether the text is already in final form and
 * otherwise rebuilds it from a stack of components. The two functions that return a string_view
 * point into the caller's text, which must outlive the result.
 */
#include "VornKit/Utilities/PathText.h"

#include "VornKit/Platform/XdgDirectories.h"

#include <vector>

namespace vorn {

std::string standardizedPath(std::string_view path, std::string_view home) {
  if (path.empty()) {
    return {};
  }
  if (isStandardizedPath(path)) {
    return std::string(path);
  }
  std::string expanded;
  if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
    expanded.assign(home);
    expanded.append(path.substr(1));
  } else {
    expanded.assign(path);
  }

  // Judged after the tilde is expanded, because `home` then decides whether the path is absolute.
  const bool absolute = !expanded.empty() && expanded[0] == '/';
  // These views point into `expanded`, which must stay unchanged until the result is joined.
  std::vector<std::string_view> components;
  std::string_view rest = expanded;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (component.empty() || component == ".") {
      continue;
    }
    if (component == "..") {
      // A ".." removes the name before it. With none left, an absolute path drops it ("/../b"
      // gives "/b") while a relative one must keep it: "a/../../b" gives "../b".
      if (!components.empty() && components.back() != "..") {
        components.pop_back();
      } else if (!absolute) {
        components.push_back(component);
      }
      continue;
    }
    components.push_back(component);
  }

  std::string result;
  result.reserve(expanded.size());
  if (absolute) {
    result.push_back('/');
  }
  for (size_t index = 0; index < components.size(); ++index) {
    if (index > 0) {
      result.push_back('/');
    }
    result.append(components[index]);
  }
  // Only a path that isn't absolute can end up empty here, as "a/.." does; "." keeps it distinct
  // from an empty input.
  if (result.empty()) {
    result = ".";
  }
  return result;
}

std::string standardizedPath(std::string_view path) {
  return standardizedPath(path, homeDirectory().native());
}

bool isStandardizedPath(std::string_view path) {
  if (path.empty() || path[0] != '/') {
    return false;
  }
  if (path.size() == 1) {
    return true;
  }
  for (size_t start = 1;;) {
    const size_t slash = path.find('/', start);
    const std::string_view component =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // A trailing slash shows up as an empty last component: in "/a/" the final round starts at the
    // end of the text.
    if (component.empty() || component == "." || component == "..") {
      return false;
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    start = slash + 1;
  }
}

bool pathLiesUnder(std::string_view path, std::string_view ancestor) {
  // The root already ends in the slash that the test at the end looks for after the ancestor, so
  // "/a" would fail there.
  if (ancestor == "/") {
    return !path.empty() && path[0] == '/';
  }
  if (path.size() < ancestor.size() || path.substr(0, ancestor.size()) != ancestor) {
    return false;
  }
  // Requires a component boundary: "/a/b" lies under "/a", but "/ab" doesn't.
  return path.size() == ancestor.size() || path[ancestor.size()] == '/';
}

std::string appendingPathComponent(std::string_view folder, std::string_view name) {
  std::string result;
  result.reserve(folder.size() + 1 + name.size());
  result.append(folder);
  if (result.empty() || result.back() != '/') {
    result.push_back('/');
  }
  result.append(name);
  return result;
}

std::string_view lastPathComponent(std::string_view path) {
  // Stops at one character so that the root keeps its slash.
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  if (path == "/") {
    return path;
  }
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view deletingLastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return {};
  }
  // For "/a" the slash found is the root itself and has to be kept; a cut before it would give an
  // empty path.
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace vorn
