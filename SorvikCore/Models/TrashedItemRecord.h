#pragma once
// The receipt of one item moved to the Trash: where it was, where it went and
// how much space it freed. A receipt is all that a restore needs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct TrashedItemRecord {
  std::string originalURL;                       // the item's standardised path before the move
  std::optional<std::string> resultingTrashURL;  // its path inside the Trash, when known
  int64_t reclaimedBytes = 0;                    // measured before the move
  // For an entry removed from a Trash for good: the part of
  // `reclaimedBytes` its ".trashinfo" freed, which the move that brought
  // the entry into the Trash never counted.
  int64_t infoFileBytes = 0;

  friend bool operator==(const TrashedItemRecord&, const TrashedItemRecord&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::TrashedItemRecord> {
  size_t operator()(const sorvik::TrashedItemRecord& record) const noexcept;
};
