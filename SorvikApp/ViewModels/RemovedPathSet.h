#pragma once
// The paths that left the disk, and the rule every result is pruned by: a
// path is removed when the set holds it, or holds one of its "/" prefixes (so
// removing /a/b removes /a/b/c but neither /a/bc nor /a). Strings are compared
// as they stand; nothing is standardised here. A lookup looks at the path
// once per distinct length of the removed paths (usually a handful, however
// many paths) and probes the set only for the prefixes of those lengths that a
// "/" follows.

#include "VornKit/Utilities/PathText.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

class RemovedPathSet {
 public:
  explicit RemovedPathSet(std::unordered_set<std::string> paths) : paths_(std::move(paths)) {
    for (const std::string& path : paths_) {
      if (path.size() >= lengths_.size()) {
        lengths_.resize(path.size() + 1, false);
      }
      lengths_[path.size()] = true;
    }
    for (size_t length = 0; length < lengths_.size(); ++length) {
      if (lengths_[length]) {
        sortedLengths_.push_back(length);
      }
    }
  }

  bool empty() const { return paths_.empty(); }
  const std::unordered_set<std::string>& paths() const { return paths_; }

  bool removes(std::string_view path) const {
    if (paths_.empty()) {
      return false;
    }
    if (contains(path)) {
      return true;
    }
    // A removed ancestor is the prefix of one of the removed lengths that a
    // "/" follows.
    for (const size_t length : sortedLengths_) {
      if (length >= path.size()) {
        break;
      }
      if (path[length] == '/' && contains(path.substr(0, length))) {
        return true;
      }
    }
    return false;
  }

  // removes() of the path once standardised. Most paths are already
  // standard, and are tested without the standardised copy.
  bool removesStandardized(std::string_view path) const {
    return isStandardized(path) ? removes(path) : removes(vorn::standardizedPath(path));
  }

  // Whether standardising leaves the path as it is: absolute, without an
  // empty ("//", a trailing "/"), "." or ".." component.
  static bool isStandardized(std::string_view path) {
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
      if (component.empty() || component == "." || component == "..") {
        return false;
      }
      if (slash == std::string_view::npos) {
        return true;
      }
      start = slash + 1;
    }
  }

 private:
  bool contains(std::string_view path) const {
    if (path.size() >= lengths_.size() || !lengths_[path.size()]) {
      return false;
    }
    probe_.assign(path);
    return paths_.contains(probe_);
  }

  std::unordered_set<std::string> paths_;
  // lengths_[n]: whether a removed path is n bytes long.
  std::vector<bool> lengths_;
  // The lengths of the removed paths, shortest first.
  std::vector<size_t> sortedLengths_;
  // Reused for the lookups; the set is used on one thread at a time.
  mutable std::string probe_;
};

}  // namespace sorvik
