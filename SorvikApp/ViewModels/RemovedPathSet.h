#pragma once
// The paths that left the disk, and the rule every result is pruned by: a
// path is removed when the set holds it, or holds one of its "/" prefixes (so
// removing /a/b removes /a/b/c but neither /a/bc nor /a). Strings are compared
// as they stand; nothing is standardised here. A lookup costs at most one
// hash probe per "/" in the path, whatever the size of the set, and only
// the prefixes as long as some removed path are probed at all.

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
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      if (contains(path.substr(0, slash))) {
        return true;
      }
    }
    return false;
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
  // Reused for the lookups; the set is used on one thread at a time.
  mutable std::string probe_;
};

}  // namespace sorvik
