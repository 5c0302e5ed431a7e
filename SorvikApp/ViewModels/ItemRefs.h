#pragma once
// A list of items that another published value holds: it stores where each
// item lies, not a copy, and reads like a list of the items themselves
// (iteration and indexing give `const Item&`; two lists are equal when their
// items are). The lists the panels filter at every keystroke run to hundreds
// of thousands of items, and copying each one's strings there cost more than
// the filtering.
//
// Lifetime: the items belong to the value the list was made from and must
// outlive it. The display caches made from a report are rebuilt by the
// report's own did-set hook, so they never outlive the items they name.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace sorvik {

template <typename Item>
class ItemRefs {
 public:
  using Pointers = std::vector<const Item*>;

  class const_iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = const Item*;
    using reference = const Item&;

    const_iterator() = default;
    explicit const_iterator(typename Pointers::const_iterator at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return *at_; }
    reference operator[](difference_type offset) const { return *at_[offset]; }

    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type offset) {
      at_ += offset;
      return *this;
    }
    const_iterator& operator-=(difference_type offset) {
      at_ -= offset;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
    friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
    friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const const_iterator& left, const const_iterator& right) {
      return left.at_ - right.at_;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;
    friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

   private:
    typename Pointers::const_iterator at_{};
  };
  using iterator = const_iterator;
  using value_type = Item;
  using size_type = size_t;

  ItemRefs() = default;
  explicit ItemRefs(Pointers items) : items_(std::move(items)) {}

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const Item& operator[](size_t index) const { return *items_[index]; }
  const Item& front() const { return *items_.front(); }
  const Item& back() const { return *items_.back(); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

  // Where the items lie; a rebuild fills this storage again in place.
  const Pointers& pointers() const { return items_; }
  Pointers& pointers() { return items_; }

  friend bool operator==(const ItemRefs& left, const ItemRefs& right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end());
  }

 private:
  Pointers items_;
};

}  // namespace sorvik
