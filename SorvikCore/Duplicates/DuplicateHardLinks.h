#pragma once
// Hard links of one file share its device and inode: removing one of them
// frees nothing, so of each such set only one path may stay a duplicate
// candidate. Internal to SorvikCore/Duplicates.

#include "SorvikCore/Duplicates/DuplicateFileEntry.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace sorvik::duplicates_detail {

// Leaves out, from `indices` (in order of precedence), every entry whose
// identity equals that of another one, keeping of each file the name
// `preferred` puts first (ties: the earlier), at the place of the first of
// its names. The walk that listed the names runs in parallel, so which name
// came first differs from run to run; the name kept, and with it what a keep
// decides and frees, must not. Entries without identity stay.
template <typename IdentityOf, typename Preferred>
void dropLaterHardLinks(std::vector<size_t>& indices, IdentityOf&& identityOf, Preferred&& preferred) {
  if (indices.size() < 2) {
    return;
  }
  // Most buckets are a handful of files: a quadratic look-back beats hashing.
  constexpr size_t smallBucket = 16;
  std::vector<size_t> kept;
  kept.reserve(indices.size());
  const auto keepOrPrefer = [&](size_t& holder, size_t index) {
    if (preferred(index, holder)) {
      holder = index;
    }
  };
  if (indices.size() <= smallBucket) {
    for (const size_t index : indices) {
      const std::optional<FileIdentity> identity = identityOf(index);
      const auto linked = identity ? std::find_if(kept.begin(), kept.end(), [&](size_t earlier) {
                                       const std::optional<FileIdentity> other = identityOf(earlier);
                                       return other && *other == *identity;
                                     })
                                   : kept.end();
      if (linked == kept.end()) {
        kept.push_back(index);
      } else {
        keepOrPrefer(*linked, index);
      }
    }
  } else {
    std::unordered_map<FileIdentity, size_t, FileIdentityHash> seen;  // → place in `kept`
    for (const size_t index : indices) {
      const std::optional<FileIdentity> identity = identityOf(index);
      if (!identity) {
        kept.push_back(index);
        continue;
      }
      const auto [place, added] = seen.emplace(*identity, kept.size());
      if (added) {
        kept.push_back(index);
      } else {
        keepOrPrefer(kept[place->second], index);
      }
    }
  }
  indices = std::move(kept);
}

}  // namespace sorvik::duplicates_detail
