#pragma once
// The paths that left the disk, and the rule every result is pruned by: a
// path is removed when the set holds it, or holds one of its "/" prefixes (so
// removing /a/b removes /a/b/c but neither /a/bc nor /a). Strings are compared
// as they stand; nothing is standardised here. A lookup looks at the path
// once per distinct length of the removed paths (usually a handful, however
// many paths) and probes the set only for the prefixes of those lengths that a
// "/" follows.

#include "VornKit/Utilities/PathText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

class RemovedPathSet {
 public:
  // Over the caller's paths, which must outlive the set: nothing is copied
  // but a view of each path.
  explicit RemovedPathSet(const std::unordered_set<std::string>& paths) : paths_(&paths) { index(); }
  explicit RemovedPathSet(std::unordered_set<std::string>&& paths) : owned_(std::move(paths)), paths_(&owned_) {
    index();
  }
  RemovedPathSet(const RemovedPathSet&) = delete;
  RemovedPathSet& operator=(const RemovedPathSet&) = delete;

  bool empty() const { return paths_->empty(); }
  const std::unordered_set<std::string>& paths() const { return *paths_; }

  // Safe to call from several threads at once.
  bool removes(std::string_view path) const {
    if (paths_->empty()) {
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

  // Whether standardising leaves the path as it is (see
  // vorn::isStandardizedPath).
  static bool isStandardized(std::string_view path) { return vorn::isStandardizedPath(path); }

 private:
  // The paths are found through one open-addressed table (linear probing,
  // at most half full): one allocation however many paths, and a lookup that
  // reads one run of slots instead of following a bucket's list.
  void index() {
    size_t slotCount = 16;
    while (slotCount < paths_->size() * 2) {
      slotCount *= 2;
    }
    table_.assign(slotCount, Slot{});
    entries_.reserve(paths_->size());
    for (const std::string& path : *paths_) {
      const size_t hash = std::hash<std::string_view>()(path);
      size_t slot = hash & (slotCount - 1);
      while (table_[slot].entry != 0) {
        slot = (slot + 1) & (slotCount - 1);
      }
      entries_.push_back(&path);
      table_[slot] = Slot{tagOf(hash), static_cast<uint32_t>(entries_.size())};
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

  bool contains(std::string_view path) const {
    if (path.size() >= lengths_.size() || !lengths_[path.size()]) {
      return false;
    }
    const size_t mask = table_.size() - 1;
    const size_t hash = std::hash<std::string_view>()(path);
    const uint32_t tag = tagOf(hash);
    for (size_t slot = hash & mask; table_[slot].entry != 0; slot = (slot + 1) & mask) {
      if (table_[slot].tag == tag && *entries_[table_[slot].entry - 1] == path) {
        return true;
      }
    }
    return false;
  }

  std::unordered_set<std::string> owned_;
  const std::unordered_set<std::string>* paths_;
  // A slot keeps the high half of its path's hash (the low bits chose the
  // slot), so that a probe reads the path itself only when they agree; and
  // it names the path by its place in `entries_`, so that a slot takes 8
  // bytes and a table of ten thousand paths stays within a few pages.
  struct Slot {
    uint32_t tag = 0;
    uint32_t entry = 0;  // 1 + the path's place in entries_; 0 in an empty slot
  };
  static uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(hash >> 32); }
  std::vector<Slot> table_;
  std::vector<const std::string*> entries_;
  // lengths_[n]: whether a removed path is n bytes long.
  std::vector<bool> lengths_;
  // The lengths of the removed paths, shortest first.
  std::vector<size_t> sortedLengths_;
};

}  // namespace sorvik
