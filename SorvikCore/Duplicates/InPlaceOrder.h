#pragma once
// Keeps some items of a list, in a new order, where the list lies, with no
// second list beside it: the duplicate search's lists of candidates are its
// largest, and a copy of the kept ones in their order would hold them twice
// at the search's highest point.

#include <cstddef>
#include <utility>
#include <vector>

namespace sorvik::duplicates_detail {

// `kept` names, in their new order, the items that stay (each index of
// `items` once at most); the others go. The kept indices are completed by
// the others to a permutation, which is followed cycle by cycle (each entry
// set to its own place once that place is filled); the tail is cut off.
template <typename Item>
void keepInOrder(std::vector<Item>& items, std::vector<size_t> kept) {
  const size_t keptCount = kept.size();
  {
    std::vector<bool> stays(items.size(), false);
    for (const size_t index : kept) {
      stays[index] = true;
    }
    kept.reserve(items.size());
    for (size_t index = 0; index < items.size(); ++index) {
      if (!stays[index]) {
        kept.push_back(index);
      }
    }
  }
  std::vector<size_t>& order = kept;
  for (size_t first = 0; first < items.size(); ++first) {
    if (order[first] == first) {
      continue;
    }
    Item held = std::move(items[first]);
    size_t position = first;
    for (;;) {
      const size_t source = order[position];
      order[position] = position;
      if (source == first) {
        items[position] = std::move(held);
        break;
      }
      items[position] = std::move(items[source]);
      position = source;
    }
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(keptCount), items.end());
}

}  // namespace sorvik::duplicates_detail
