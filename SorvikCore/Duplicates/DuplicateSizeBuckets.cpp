#include "SorvikCore/Duplicates/DuplicateSizeBuckets.h"

#include <algorithm>
#include <numeric>

namespace sorvik::duplicates_detail {

std::vector<FileEntryMeta> DuplicateSizeBuckets::takeSurvivors() {
  // One stable sort of indices stands in for a map of size → list: it keeps
  // the order of adding within a size and allocates nothing per size.
  std::vector<size_t> order(entries_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t left, size_t right) { return entries_[left].size > entries_[right].size; });

  // The survivors' indices first, so that their list is made at its size
  // (hundreds of thousands of entries on a large home).
  std::vector<size_t> kept;
  std::vector<size_t> bucket;
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    while (end < order.size() && entries_[order[end]].size == entries_[order[start]].size) {
      ++end;
    }
    if (end - start >= 2) {
      bucket.assign(order.begin() + static_cast<std::ptrdiff_t>(start),
                    order.begin() + static_cast<std::ptrdiff_t>(end));
      dropLaterHardLinks(bucket, [&](size_t index) { return entries_[index].identity; });
      if (bucket.size() >= 2) {
        kept.insert(kept.end(), bucket.begin(), bucket.end());
      }
    }
    start = end;
  }
  std::vector<size_t>().swap(order);
  std::vector<FileEntryMeta> survivors;
  survivors.reserve(kept.size());
  for (const size_t index : kept) {
    survivors.push_back(std::move(entries_[index]));
  }
  // The room goes too: the scan holds on to this instance while it hashes.
  std::vector<FileEntryMeta>().swap(entries_);
  return survivors;
}

}  // namespace sorvik::duplicates_detail
