#include "SorvikCore/Duplicates/DuplicateSizeBuckets.h"

#include "SorvikCore/Duplicates/InPlaceOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace sorvik::duplicates_detail {

std::vector<FileEntryMeta> DuplicateSizeBuckets::takeSurvivors() {
  // One stable sort of indices stands in for a map of size → list: it keeps
  // the order of adding within a size and allocates nothing per size.
  const size_t count = entries_.size();
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t left, size_t right) { return entries_[left].size > entries_[right].size; });

  // The survivors' indices, in their final order, gathered at the front of
  // `order`: a run's survivors are never more than its entries, so they land
  // on places already read.
  size_t kept = 0;
  std::vector<size_t> bucket;
  for (size_t start = 0; start < count;) {
    size_t end = start + 1;
    while (end < count && entries_[order[end]].size == entries_[order[start]].size) {
      ++end;
    }
    if (end - start >= 2) {
      bucket.assign(order.begin() + static_cast<std::ptrdiff_t>(start),
                    order.begin() + static_cast<std::ptrdiff_t>(end));
      dropLaterHardLinks(
          bucket, [&](size_t index) { return entries_[index].identity; },
          [&](size_t left, size_t right) { return entries_[left].path() < entries_[right].path(); });
      if (bucket.size() >= 2) {
        std::copy(bucket.begin(), bucket.end(), order.begin() + static_cast<std::ptrdiff_t>(kept));
        kept += bucket.size();
      }
    }
    start = end;
  }

  // The entries are put in that order where they lie, and the rest cut off:
  // on a large home they are hundreds of thousands.
  order.resize(kept);
  keepInOrder(entries_, std::move(order));
  return std::exchange(entries_, {});
}

}  // namespace sorvik::duplicates_detail
