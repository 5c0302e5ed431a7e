#pragma once
// A file the disk scan noted for the later duplicate pass, so that the
// duplicate finder need not walk the folder again.

#include "SorvikCore/Models/ValueHashing.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

// Whether a file of `logicalSize` bytes that takes `allocatedBytes` of
// blocks lies in no block (sparse, never written): it frees nothing, so it
// is no duplicate candidate, and reading it to compare it would read its
// whole length of zeros. Every road to the duplicate finder asks this.
inline bool liesInNoBlock(int64_t logicalSize, int64_t allocatedBytes) {
  return logicalSize > 0 && allocatedBytes <= 0;
}

struct IndexedDuplicateCandidate {
  std::string path;
  int64_t logicalSize = 0;
  std::optional<double> modificationTimeInterval;  // seconds since 1970, when known

  friend bool operator==(const IndexedDuplicateCandidate&, const IndexedDuplicateCandidate&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::IndexedDuplicateCandidate> {
  size_t operator()(const sorvik::IndexedDuplicateCandidate& candidate) const noexcept {
    sorvik::ValueHasher hasher;
    hasher.combine(candidate.path, candidate.logicalSize, candidate.modificationTimeInterval);
    return hasher.value();
  }
};
