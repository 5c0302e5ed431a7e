#pragma once
// A map that forgets its least recently used entries once it holds more than
// `countLimit` entries or their costs add up to more than `costLimit` (0: no
// cost limit). A lookup counts as a use. Not synchronised: the owner locks
// it, or keeps it on one thread.

#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace sorvik {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
 public:
  LruCache(size_t countLimit, int64_t costLimit) : countLimit_(countLimit), costLimit_(costLimit) {}

  std::optional<Value> find(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) {
      return std::nullopt;
    }
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->value;
  }

  bool contains(const Key& key) const { return index_.count(key) != 0; }

  // Stores `value` in place of any earlier entry for `key`. An entry that
  // alone costs more than the limit is not kept at all.
  void insert(const Key& key, Value value, int64_t cost = 0) {
    remove(key);
    if (costLimit_ > 0 && cost > costLimit_) {
      return;
    }
    entries_.push_front(Entry{key, std::move(value), cost});
    index_.emplace(key, entries_.begin());
    totalCost_ += cost;
    while (entries_.size() > countLimit_ || (costLimit_ > 0 && totalCost_ > costLimit_)) {
      remove(entries_.back().key);
    }
  }

  void remove(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) {
      return;
    }
    totalCost_ -= found->second->cost;
    entries_.erase(found->second);
    index_.erase(found);
  }

  size_t count() const { return entries_.size(); }
  int64_t totalCost() const { return totalCost_; }

 private:
  struct Entry {
    Key key;
    Value value;
    int64_t cost;
  };

  size_t countLimit_;
  int64_t costLimit_;
  int64_t totalCost_ = 0;
  std::list<Entry> entries_;
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};

}  // namespace sorvik
