#pragma once
// A list its copies share: copying one costs a reference, not its items. A
// change makes the list its own first, so no holder ever sees another's
// change. Reads like the vector it holds. Copies may be made, read and
// dropped on different threads at once; a change needs the one copy it
// changes to be used by one thread only.
//
// Large results are handed on and kept in several places at once (a scan's
// duplicate candidates, kept with its result while the duplicate pass hashes
// from them; a duplicate group's files, kept by the group and by the copies
// of the duplicate folder tree): each holds one stored list.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace sorvik {

template <typename T>
class SharedList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  SharedList() = default;
  // Implicit: a built vector becomes the shared list without a copy.
  SharedList(std::vector<T> items)  // NOLINT(google-explicit-constructor)
      : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))),
        size_(items_ ? items_->size() : 0) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return items_ ? *items_ : none(); }
  // Readers that take a vector read this one.
  operator const std::vector<T>&() const { return items(); }  // NOLINT(google-explicit-constructor)
  // The stored list itself, for a reader that keeps it beyond this copy
  // (nothing for an empty list). No change reaches it: a change to any copy
  // is made on a list of that copy's own.
  std::shared_ptr<const std::vector<T>> stored() const { return items_; }

  // Read without reaching the stored list: a pass over many lists that
  // only counts (a duplicate search's groups) stays in the holders' memory.
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  const T& operator[](size_t index) const { return items()[index]; }
  const T& front() const { return items().front(); }
  const T& back() const { return items().back(); }
  // Where the items lie: the same for every copy that shares them, and
  // for as long as the stored list lives (a change made on a list of its
  // own lays the items elsewhere).
  const T* data() const { return items().data(); }

  // Changes this copy's list: `change` gets a vector that no other copy
  // reads (the shared one is copied first when another holder has it).
  template <typename Change>
  void mutate(Change&& change) {
    if (!items_) {
      items_ = std::make_shared<std::vector<T>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<T>>(*items_);
    }
    std::forward<Change>(change)(*items_);
    size_ = items_->size();
  }

  // Whether this copy is the only holder of its list: a change then copies
  // nothing, and what it moves out of the items reaches no other reader.
  bool holdsAlone() const { return items_ && items_.use_count() == 1; }

  // Whether both read one stored list (true for two empty lists).
  bool sharesItemsWith(const SharedList& other) const { return items_ == other.items_; }

  friend bool operator==(const SharedList& left, const SharedList& right) {
    return left.items_ == right.items_ || left.items() == right.items();
  }
  friend bool operator==(const SharedList& left, const std::vector<T>& right) { return left.items() == right; }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> empty;
    return empty;
  }

  // Nothing for an empty list.
  std::shared_ptr<std::vector<T>> items_;
  size_t size_ = 0;
};

}  // namespace sorvik
