#pragma once
// Hard links of one file share its device and inode: removing one of them
// frees nothing, so of each such set only the first path may stay a
// duplicate candidate. Internal to SorvikCore/Duplicates.

#include "SorvikCore/Duplicates/DuplicateFileEntry.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace sorvik::duplicates_detail {

// Leaves out, from `indices` (in order of precedence), every entry whose
// identity equals that of an earlier one. Entries without identity stay.
template <typename IdentityOf>
void dropLaterHardLinks(std::vector<size_t>& indices, IdentityOf&& identityOf) {
  if (indices.size() < 2) {
    return;
  }
  // Most buckets are a handful of files: a quadratic look-back beats hashing.
  constexpr size_t smallBucket = 16;
  std::vector<size_t> kept;
  kept.reserve(indices.size());
  if (indices.size() <= smallBucket) {
    for (const size_t index : indices) {
      const std::optional<FileIdentity> identity = identityOf(index);
      const bool linked = identity && std::any_of(kept.begin(), kept.end(), [&](size_t earlier) {
                            const std::optional<FileIdentity> other = identityOf(earlier);
                            return other && *other == *identity;
                          });
      if (!linked) {
        kept.push_back(index);
      }
    }
  } else {
    std::unordered_set<FileIdentity, FileIdentityHash> seen;
    for (const size_t index : indices) {
      const std::optional<FileIdentity> identity = identityOf(index);
      if (!identity || seen.insert(*identity).second) {
        kept.push_back(index);
      }
    }
  }
  indices = std::move(kept);
}

}  // namespace sorvik::duplicates_detail
