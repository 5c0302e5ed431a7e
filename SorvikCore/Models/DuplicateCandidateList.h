#pragma once
// The duplicate candidates of one disk scan, as one list its copies share. A
// scan of a large home notes a few hundred thousand of them (tens of MiB);
// the scan's result is kept for a later duplicate scan while the background
// pass hashes from the same list, and copies of the result are made on the
// way (the hand-over, a duplicate scan that reuses it). A copy shares the
// list; a change makes the list its own first, so no holder ever sees
// another's change. Reads like the vector it holds. Copies may be made, read
// and dropped on different threads at once; a change needs the one copy it
// changes to be used by one thread only.

#include "SorvikCore/Models/IndexedDuplicateCandidate.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace sorvik {

class DuplicateCandidateList {
 public:
  using value_type = IndexedDuplicateCandidate;
  using const_iterator = std::vector<IndexedDuplicateCandidate>::const_iterator;

  DuplicateCandidateList() = default;
  // Implicit: a scan's list becomes the shared list without a copy.
  DuplicateCandidateList(std::vector<IndexedDuplicateCandidate> candidates)  // NOLINT(google-explicit-constructor)
      : items_(candidates.empty() ? nullptr
                                  : std::make_shared<std::vector<IndexedDuplicateCandidate>>(std::move(candidates))) {}
  DuplicateCandidateList(std::initializer_list<IndexedDuplicateCandidate> candidates)
      : DuplicateCandidateList(std::vector<IndexedDuplicateCandidate>(candidates)) {}

  const std::vector<IndexedDuplicateCandidate>& items() const { return items_ ? *items_ : none(); }
  // The finders read a vector.
  operator const std::vector<IndexedDuplicateCandidate>&() const { return items(); }  // NOLINT

  size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  const IndexedDuplicateCandidate& operator[](size_t index) const { return items()[index]; }

  // Changes this copy's list: `change` gets a vector that no other copy
  // reads (the shared one is copied first when another copy holds it).
  template <typename Change>
  void mutate(Change&& change) {
    if (!items_) {
      items_ = std::make_shared<std::vector<IndexedDuplicateCandidate>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<IndexedDuplicateCandidate>>(*items_);
    }
    std::forward<Change>(change)(*items_);
  }

  // Whether both read one stored list (true for two empty lists).
  bool sharesItemsWith(const DuplicateCandidateList& other) const { return items_ == other.items_; }

  friend bool operator==(const DuplicateCandidateList& left, const DuplicateCandidateList& right) {
    return left.items_ == right.items_ || left.items() == right.items();
  }

 private:
  static const std::vector<IndexedDuplicateCandidate>& none() {
    static const std::vector<IndexedDuplicateCandidate> empty;
    return empty;
  }

  // Nothing for an empty list.
  std::shared_ptr<std::vector<IndexedDuplicateCandidate>> items_;
};

}  // namespace sorvik
