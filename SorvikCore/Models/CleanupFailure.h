#pragma once
// One item that a destructive run did not remove, with the reason shown to
// the user (worded in the interface language of the moment it was recorded).

#include <cstddef>
#include <string>

namespace sorvik {

struct CleanupFailure {
  std::string url;
  std::string reason;
  // True only when the protected-path guard refused the item; false when it
  // was gone, an operation failed or the run was cancelled before it.
  bool wasBlockedByGuard = false;

  friend bool operator==(const CleanupFailure&, const CleanupFailure&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::CleanupFailure> {
  size_t operator()(const sorvik::CleanupFailure& failure) const noexcept;
};
