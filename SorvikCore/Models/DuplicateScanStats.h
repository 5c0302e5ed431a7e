#pragma once
// The counts of one exact-duplicate scan, stage by stage: files looked at,
// files sharing a size, files sharing a partial fingerprint, groups found and
// the bytes those groups could free.

#include <cstdint>

namespace sorvik {

struct DuplicateScanStats {
  int64_t totalFilesScanned = 0;
  int64_t stage1SizeCandidates = 0;
  int64_t stage2PartialCandidates = 0;
  int64_t duplicateGroupCount = 0;
  int64_t totalReclaimableBytes = 0;

  friend bool operator==(const DuplicateScanStats&, const DuplicateScanStats&) = default;
};

}  // namespace sorvik
