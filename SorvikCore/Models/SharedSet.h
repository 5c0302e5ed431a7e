#pragma once
// An ordered set its copies share, as SharedList is a list: copying one
// costs a reference, not its elements, and a change makes the set its own
// first, so no holder ever sees another's change. Reads like the std::set it
// holds. Copies may be made, read and dropped on different threads at once;
// a change needs the one copy it changes to be used by one thread only.
//
// The workspace's large selections are of this kind (100,000 chosen copies,
// 50,000 chosen junk items): the Trash button hands the selection to the
// worker that draws its request, and a move to the Trash hands it to its own
// worker, which prunes it after the move; neither copies a path on the GUI
// thread.
//
// A caller that changes the set through a `std::set&` (the published field's
// mutate, whose changes take the set itself) gets the set of this copy's own:
// the conversion copies a shared set first, as mutate() does.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>

namespace sorvik {

template <typename T>
class SharedSet {
 public:
  using value_type = T;
  using const_iterator = typename std::set<T>::const_iterator;
  using iterator = const_iterator;

  SharedSet() = default;
  // Implicit: a built set becomes the shared set without a copy.
  SharedSet(std::set<T> elements)  // NOLINT(google-explicit-constructor)
      : elements_(elements.empty() ? nullptr : std::make_shared<std::set<T>>(std::move(elements))) {}
  SharedSet(std::initializer_list<T> elements) : SharedSet(std::set<T>(elements)) {}

  const std::set<T>& elements() const { return elements_ ? *elements_ : none(); }
  // Readers that take a set read this one.
  operator const std::set<T>&() const { return elements(); }  // NOLINT(google-explicit-constructor)
  // The set to change: this copy's own (a shared one is copied first).
  operator std::set<T>&() { return own(); }  // NOLINT(google-explicit-constructor)

  size_t size() const { return elements_ ? elements_->size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return elements().begin(); }
  const_iterator end() const { return elements().end(); }
  template <typename Key>
  bool contains(const Key& key) const {
    return elements_ && elements_->contains(key);
  }
  template <typename Key>
  const_iterator find(const Key& key) const {
    return elements().find(key);
  }
  template <typename Key>
  size_t count(const Key& key) const {
    return elements_ ? elements_->count(key) : 0;
  }

  // Changes this copy's set: `change` gets a set that no other copy reads.
  template <typename Change>
  void mutate(Change&& change) {
    std::forward<Change>(change)(own());
  }

  // Whether both read one stored set (true for two empty sets).
  bool sharesElementsWith(const SharedSet& other) const { return elements_ == other.elements_; }

  friend bool operator==(const SharedSet& left, const SharedSet& right) {
    return left.elements_ == right.elements_ || left.elements() == right.elements();
  }
  friend bool operator==(const SharedSet& left, const std::set<T>& right) { return left.elements() == right; }

 private:
  static const std::set<T>& none() {
    static const std::set<T> empty;
    return empty;
  }
  std::set<T>& own() {
    if (!elements_) {
      elements_ = std::make_shared<std::set<T>>();
    } else if (elements_.use_count() > 1) {
      elements_ = std::make_shared<std::set<T>>(*elements_);
    }
    return *elements_;
  }

  // Nothing for an empty set.
  std::shared_ptr<std::set<T>> elements_;
};

}  // namespace sorvik
